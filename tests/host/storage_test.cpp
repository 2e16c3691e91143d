/*
 * Checks the stores that keep settings and files for the host and its scripts, and the lookup of
 * request values. Some tests swap the implementation behind a store, from Lua or from C++, and
 * then check who serves the next call. Others compare what a store answers with what its file on
 * disk holds, since the two may differ.
 */
#include "base/files.h"
#include "engine/device/preferences.h"
#include "host/file_data_prefs.h"
#include "host/file_utils.h"
#include "host/http_request.h"
#include "host/pref_store.h"
#include "kit/launcher_test.h"

namespace ostrel::host {
namespace {

using StorageTest = kit::LauncherTest;

TEST_F(StorageTest, AScriptsStoreServesEveryoneUntilItsInterpreterGoes) {
  // The engine's store is saved in a local before it is replaced, so the new GetInt can still ask
  // it: the stored 1 comes back as 101, in C++ too.
  RunLua(R"(
    local Prefs = Host.OstrelLua.PrefStore
    Prefs.SetInt("level", 1)
    assertEqual(Prefs.GetString("absent", "fallback"), "fallback")
    local engine = Prefs.prefStoreImp
    Prefs.prefStoreImp = {
      GetInt = function(_, key, default) return engine:GetInt(key, default) + 100 end,
    })");
  EXPECT_EQ(PrefStore::GetInt("level"), 101);

  // The Lua table goes with its interpreter, and the next write must land in the engine's
  // preferences again.
  Lua()->Dispose();
  PrefStore::SetInt("level", 2);
  EXPECT_EQ(Preferences::GetInt("level"), 2);
}

TEST_F(StorageTest, FileErrorsAreLoggedAndNeverRaised) {
  // A missing file reads as "", but with no implementation set the result is nil. The empty table
  // set last has no methods, and Exists must work again once the interpreter is disposed.
  RunLua(R"(
    local Files = Host.OstrelLua.FileUtils
    Files.WriteAllText("save.txt", "进度")
    assertEqual(Files.ReadAllText("save.txt"), "进度")
    Files.WriteAllText("no/folder.txt", "x")
    assert(Files.Exists("save.txt") and not Files.Exists("no/folder.txt"))
    assertEqual(Files.ReadAllText("missing.txt"), "")
    Files.fileUtils = nil
    assertEqual(Files.ReadAllText("save.txt"), nil)
    Files.fileUtils = {})");
  ExpectError("写入文件" + dataFolder.Path("no/folder.txt") + "异常,");
  ExpectError("读取文件" + dataFolder.Path("missing.txt") + "异常,");

  Lua()->Dispose();
  EXPECT_TRUE(FileUtils::Exists("save.txt"));
}

TEST_F(StorageTest, TheFileStoreConvertsWhatItCanAndDefaultsTheRest) {
  dataFolder.Write("p.json", R"({"yes": true, "half": 2.5, "digits": "42", "word": "True",
                                 "null": null, "huge": 1e300, "list": [1]})");
  const FileDataPrefs prefs(dataFolder.Path(), "p.json");
  struct Case {
    const char* key;
    bool boolean;
    int integer;
    float real;
    const char* text;
  };
  // The defaults -1 and "?" tell a failed conversion from a real value. "True" converts to a
  // boolean but not to a number, and 1e300 fits neither int nor float, so both give -1. A null
  // counts as 0 for numbers, yet its text is the default.
  for (const Case& c : {Case{"yes", true, 1, 1, "True"},
                        {"half", true, 2, 2.5f, "2.5"},
                        {"digits", true, 42, 42, "42"},
                        {"word", true, -1, -1, "True"},
                        {"null", false, 0, 0, "?"},
                        {"huge", true, -1, -1, "1E+300"},
                        {"list", false, -1, -1, "[1]"},
                        {"absent", false, -1, -1, "?"}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(prefs.GetBoolean(c.key), c.boolean);
    EXPECT_EQ(prefs.GetInt(c.key, -1), c.integer);
    EXPECT_EQ(prefs.GetFloat(c.key, -1), c.real);
    EXPECT_EQ(prefs.GetString(c.key, "?"), c.text);
  }
}

TEST_F(StorageTest, TheFileStoreReplacesItsFileAtEverySetButNotAtADelete) {
  const std::string folder = dataFolder.Path("new"), file = folder + "/p.json";
  FileDataPrefs prefs(folder, "p.json");
  prefs.SetInt("a", 1);
  // This handle stays on the first file. If the store wrote in place, the handle would see the new
  // text; a replaced file leaves it the old one.
  const File before(file, File::Mode::Read);
  prefs.SetFloat("b", 0.1f);
  EXPECT_EQ(before.ReadAt(0, before.Length()), R"({"a":1})") << "It was rewritten in place.";

  // The deletion stays in memory until the next set, so the file still holds "a". DeleteAll, in
  // contrast, removes the file at once.
  prefs.DeleteKey("a");
  EXPECT_EQ(files::ReadText(file), R"({"a":1,"b":0.1})");
  prefs.DeleteAll();
  EXPECT_FALSE(files::Exists(file));

  // A file that does not parse counts as empty, and the next set replaces it.
  files::Write(file, "[1, 2");
  FileDataPrefs(folder, "p.json").SetBoolean("c", true);
  EXPECT_EQ(files::ReadText(file), R"({"c":true})");
}

TEST_F(StorageTest, OnlyRuntimePrefsFallBackOnTheEngine) {
  RuntimePrefs::SetInt("two", 2);
  RuntimePrefs::SetBoolean("on", true);
  RunEditorPrefs::SetInt("lost", 1);
  // The key exists, so the default is not used, and a stored 2 does not count as true; SetBoolean
  // stores true as 1.
  EXPECT_FALSE(RuntimePrefs::GetBoolean("two", true));
  EXPECT_TRUE(RuntimePrefs::GetBoolean("absent", true));
  EXPECT_EQ(Preferences::GetInt("on"), 1);
  EXPECT_FALSE(Preferences::HasKey("lost") || RunEditorPrefs::HasKey("lost"));

  // Once a store is set, the engine is no longer asked, so "on" is not found although the engine
  // still holds it.
  RuntimePrefs::Use(std::make_unique<FileDataPrefs>(dataFolder.Path(), "p.json"));
  EXPECT_FALSE(RuntimePrefs::HasKey("on"));
}

TEST(HttpRequestTest, GivesTextsAndNothingForAMissingKey) {
  http::HttpRequest request{"login", 5, {}};
  request.values.Set("user", Value(std::string("ann")));
  request.values.Set("tries", Value(3));
  EXPECT_EQ(request.GetString("user"), "ann");
  EXPECT_EQ(request.GetString("absent"), std::nullopt);
  // A number is not turned into text; asking for it as a string raises an error.
  EXPECT_THROW(request.GetString("tries"), Error);
}

}  // namespace
}  // namespace ostrel::host
