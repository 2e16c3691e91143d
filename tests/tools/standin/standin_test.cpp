#include "base/files.h"
#include "base/json.h"
#include "engine/device/web_request.h"
#include "kit/engine_test.h"
#include "standin/servers.h"

namespace ostrel {
namespace {

class StandInTest : public kit::EngineTest {
 protected:
  void Put(const std::string& name, const std::string& bytes) {
    const std::string file = path::Combine(settings.gameFolder, name);
    files::CreateFolderOf(file);
    files::Write(file, bytes);
  }

  Ref<WebRequest> Get(const std::string& target, HttpHeaders headers = {}) {
    if (!servers) servers.emplace(settings.gameFolder);
    const auto request = New<WebRequest>(servers->Domain() + target);
    request->headers = std::move(headers);
    request->Send();
    // The request completes while the engine steps, so the helper steps until it has a result. If
    // none comes, the test is marked as failed but the unfinished request is still returned.
    EXPECT_TRUE(StepUntil([&] { return request->GetResult() != WebRequest::Result::InProgress; }));
    return request;
  }
  Json GetJson(const std::string& target) { return Json::Parse(Get(target)->GetText()); }

  std::optional<standin::Servers> servers;
};

TEST_F(StandInTest, ServesRangesOfTheContentAndNothingBesideIt) {
  Put("cdn/a b.txt", "hello");
  Put("secret.txt", "secret");

  EXPECT_EQ(Get("/cdn/a%20b.txt")->GetText(), "hello");
  // The file has five bytes, so its last index is 4: a range of 2-5 is cut to 2-4 and yields
  // "llo".
  const auto rest = Get("/cdn/a%20b.txt", {{"Range", "bytes=2-5"}});
  EXPECT_EQ(rest->GetStatus(), 206);
  EXPECT_EQ(rest->GetResponseHeader("Content-Range"), "bytes 2-4/5");
  EXPECT_EQ(rest->GetText(), "llo");
  // "%2F" is an encoded slash, so the second target spells a path to the secret file that was put
  // beside the cdn folder. It must get the same 404 as a missing file or a bare folder.
  for (const char* target : {"/cdn/missing", "/cdn/..%2Fsecret.txt", "/cdn/", "/other"}) {
    EXPECT_EQ(Get(target)->GetStatus(), 404) << target;
  }
}

TEST_F(StandInTest, OffersTheNewestPatchAndTakesChangesFromTheSettings) {
  // Versions 9 and 10 tell number order from text order: compared as text, "9" would come out as
  // the newest.
  Put("cdn/listsetting/9/listsetting.zip", "");
  Put("cdn/listsetting/10/listsetting.zip", "");
  Put("settings.json", R"({"dynamic_update": {"force_update_version": "2.0.0"}})");

  const Json data = GetJson("/dynamic_update?version=1.0.0").At("data");
  EXPECT_EQ(data.At("hot_update_list").Dump(), R"([{"main":"1.0.0","sub":"10"}])");
  EXPECT_EQ(data.At("force_update_version"), Json("2.0.0"));
}

TEST_F(StandInTest, AnAccountKeepsThePasswordOfItsFirstLoginUntilAReset) {
  // The steps share one server and must keep this order. The first login sets the password to "a",
  // so "b" fails until the reset; code 0000 is refused and leaves "a" in force, and 1234 lets "b"
  // in.
  const std::pair<const char*, int> steps[] = {{"regbyacc?account=1", 1},
                                               {"regbyacc?account=1", 0},
                                               {"login?acc=1&pwd=a", 1},
                                               {"login?acc=1&pwd=b", 0},
                                               {"getpwdbyphone?phone=1&pwd=b&code=0000", 0},
                                               {"getpwdbyphone?phone=1&pwd=b&code=1234", 1},
                                               {"login?acc=1&pwd=b", 1}};
  for (const auto& [target, status] : steps) {
    EXPECT_EQ(GetJson(std::string("/index.php/KvAccount/") + target).At("s"), Json(status))
        << target;
  }
}

}  // namespace
}  // namespace ostrel
