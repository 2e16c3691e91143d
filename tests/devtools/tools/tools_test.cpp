/*
 * Exercises the log and text dumps, the quality buttons, the tool attributes and the two download
 * consoles. ToolsTest names a log file in SetUp and deletes it in TearDown. DownloadConsoleTest
 * launches with remote packages and records the downloader's pause and resume hooks in a list.
 * Both work on static state of the tested classes, so the order of steps in SetUp and TearDown
 * matters.
 */
#include "base/deflate.h"
#include "base/files.h"
#include "devtools/tools/editor_attributes.h"
#include "devtools/tools/perform_debug_tool.h"
#include "devtools/tools/simple_console.h"
#include "devtools/tools/write_log.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/canvas/widgets/selectable.h"
#include "engine/device/application.h"
#include "engine/device/screen.h"
#include "engine/input/event_data.h"
#include "kit/engine_test.h"
#include "kit/launcher_test.h"
#include "packages/silent/silent_downloader.h"
#include "presentation/quality/game_perform_switch.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"
#include "resources/resource_manager.h"

namespace ostrel::devtools {
namespace {

using namespace CommonSerializeObjectGUI;

/// Data that an editor tool would show.
class PathRecord : public Object {
  OSTREL_CLASS(PathRecord, Object, "")

 public:
  std::string path;
  int count = 0;
};

// An attribute given before the first field belongs to the type, and one given after a field
// belongs to that field. Hence the label sits on PathRecord, the path picker on "path", and
// "count" has none, which the attribute test relies on.
void PathRecord::Describe(TypeBuilder<PathRecord>& type) {
  type.Attribute(New<CSOFieldLabelAttribute>("Paths"))
      .Field("path", &Self::path)
      .Attribute(New<CSOFilePathSelectToolAttribute>(COSPathTag::ResourcesPath))
      .Field("count", &Self::count);
}

class ToolsTest : public kit::EngineTest {
 protected:
  // The log file lies beside the data folder, where other tests may run at the same time.
  void SetUp() override {
    EngineTest::SetUp();
    // The name is the data folder's own, so tests with different data folders get different logs.
    // For a data folder /tmp/x7, LogFile gives /tmp/x7.txt.
    WriteLog::LogFileName = std::string(base::path::FileName(Application::GetPersistentDataPath()));
  }
  void TearDown() override {
    if (base::files::Exists(LogFile())) base::files::Delete(LogFile());
    EngineTest::TearDown();
  }

  std::string LogFile() const {
    return base::path::Combine(base::path::Folder(Application::GetPersistentDataPath()),
                               WriteLog::LogFileName + ".txt");
  }
};

TEST_F(ToolsTest, TheLogDumpHoldsOnlyTheLastStreamAndTextLinesFollowIt) {
  WriteLog::write("first dump");
  // The length is explicit because the text holds a zero byte: 6 + 1 + 4 = 11. Without it the
  // string would end at "second", and the test would not show that binary data survives.
  WriteLog::write(std::string("second\0dump", 11));
  const std::string stream = base::files::ReadBytes(LogFile());
  EXPECT_EQ(base::Inflater().Decompress(stream), std::string("second\0dump", 11));
  EXPECT_EQ(WriteLog::unzipData(stream), std::string("second\0dump", 11));

  WriteLog::writeStr("line one");
  WriteLog::writeStr("行二");
  EXPECT_EQ(base::files::ReadBytes(LogFile()), stream + "line one\n行二\n");
}

TEST_F(ToolsTest, CompressionRoundTripsWholeAndInPartsAndRefusesBadInput) {
  for (const bool isBuffer : {false, true}) {
    SCOPED_TRACE(isBuffer);
    const std::string bytes = "0123456789abcdef";
    EXPECT_EQ(WriteLog::Decompress(WriteLog::Compress(bytes, isBuffer), isBuffer), bytes);
    EXPECT_EQ(WriteLog::Decompress(WriteLog::Compress(bytes, 4, 6, isBuffer), isBuffer), "456789");
    const std::string empty = WriteLog::Compress("", isBuffer);
    EXPECT_FALSE(empty.empty());
    EXPECT_EQ(WriteLog::Decompress(empty, isBuffer), "");
    const std::string stream = WriteLog::Compress(bytes, isBuffer);
    // A stream that lacks its last three bytes must throw, not return the part that could be read.
    EXPECT_THROW(WriteLog::Decompress(stream.substr(0, stream.size() - 3), isBuffer), Error);
    EXPECT_THROW(WriteLog::Decompress("not zlib at all", isBuffer), Error);
    // The range must lie within the 16 bytes: 10 + 7 = 17 is one too many, and a negative offset
    // is refused as well.
    EXPECT_THROW(WriteLog::Compress(bytes, 10, 7, isBuffer), Error);
    EXPECT_THROW(WriteLog::Compress(bytes, -1, 2, isBuffer), Error);
    // The shared writer is usable again after a failure.
    EXPECT_EQ(WriteLog::Decompress(stream, isBuffer), bytes);
  }
}

TEST_F(ToolsTest, TextDumpsAppendAndSqueezeMessages) {
  WriteText::wirte("dump", "plain [text]", false);
  WriteText::wirte("dump", "[1]={a=1, b=2,\n hp2=5}\n", true);
  const std::string file = Application::GetPersistentDataPath() + "/dump.txt";
  // The first call adds one newline to its text. The second text loses its spaces and line breaks,
  // is wrapped in a newline on each side by the squeezing, and then gets the writer's newline too.
  // That makes the blank line between the two and the one at the end.
  EXPECT_EQ(base::files::ReadText(file), "plain [text]\n\n{a=1,b=2,hp5}\n\n");
  EXPECT_EQ(WriteText::SqueezeMessage("x=1{y=2}"), "\nx={y=2}\n");
}

TEST_F(ToolsTest, ScriptsWriteDumpsAndSeeFileErrors) {
  RunLua(R"(
    Host.WriteLog.writeStr("from Lua")
    assertEqual(Host.WriteLog.unzipData(Host.WriteLog.zipData("abc")), "abc")
    assertError(function() Host.WriteText.wirte("no/such/folder/x", "t", false) end, "")
  )");
  // The log holds this line alone: zipData and unzipData work in memory, and the failed wirte
  // leaves nothing here.
  EXPECT_EQ(base::files::ReadText(LogFile()), "from Lua\n");
}

TEST_F(ToolsTest, TheQualityButtonsFollowTheScreenHeight) {
  // The expected places fit half the height, rounded down, less 200, 100 and 1: 540 gives 340, 440
  // and 539. The odd height 721 shows the rounding, with 360 - 1 = 359.
  const auto buttons = PerformDebugTool::Layout(1080);
  EXPECT_EQ(buttons[0].y, 340);
  EXPECT_EQ(buttons[1].y, 440);
  EXPECT_EQ(buttons[2].y, 539);
  EXPECT_EQ(buttons[2].level, 3);
  EXPECT_EQ(PerformDebugTool::Layout(721)[2].y, 359);
}

TEST_F(ToolsTest, AQualityButtonPressedBeforeAnyLevelWasAppliedKeepsTheScreenSize) {
  StageNode::Create("Quality")->AddComponent<PerformDebugTool>();
  // Replay counts y from the bottom: 720 - 530 = 190 from the top. By the layout above, the first
  // button starts at 360 - 200 = 160 on this screen, so the click lands 30 pixels into it.
  Replay("click 175,530");  // the middle of the high button, 190 pixels from the top
  EXPECT_EQ(presentation::GamePerformSwitch::GetPerformLevel(), 1);
  EXPECT_EQ(Screen::GetWidth(), 1280);
  EXPECT_EQ(Screen::GetHeight(), 720);
}

TEST_F(ToolsTest, AttributesAreFoundByClassOnTypesAndMembers) {
  Register<PathRecord>();
  const Type& type = TypeOf<PathRecord>();
  CSOFieldLabelAttribute* label = nullptr;
  ASSERT_TRUE(AttributeUtility::HasAttribute(type, label));
  EXPECT_EQ(label->Label, "Paths");
  CSOFilePathSelectToolAttribute* picker = nullptr;
  ASSERT_TRUE(AttributeUtility::HasAttribute(*type.FindProperty("path"), picker));
  EXPECT_EQ(picker->PathTag, COSPathTag::ResourcesPath);
  // The pointer still holds the attribute of "path" here, so the null check below proves that a
  // miss clears it.
  EXPECT_FALSE(AttributeUtility::HasAttribute(*type.FindProperty("count"), picker));
  EXPECT_EQ(picker, nullptr);
  EXPECT_EQ(New<COSScrollAttribute>()->MinSize, -1);
  EXPECT_EQ(New<COSScrollAttribute>(5.0f, true)->MaxSize, 5);
  EXPECT_EQ(New<CSODirPathSelectToolAttribute>()->PathTag, COSPathTag::AssetPath);
}

TEST_F(ToolsTest, TheSimpleConsoleOpensItsWindowAndDrivesTheBackgroundDownload) {
  const auto blueprint = Resources::Load<StageNode>("Launcher/DebugUi/SimpleConsole");
  const auto console = Instantiate(*blueprint)->GetComponentInChildren<SimpleConsole>();
  Step();
  const auto event = New<PointerEventData>();
  console->OnPointerClick(*event);
  EXPECT_TRUE(console->window->GetActiveSelf());
  // Without remote packages the download itself stays as it is.
  console->StartDown();
  console->PauseDown();
  // The two words on adjacent lines show that the downloader printed nothing between them; in
  // DownloadConsoleTest its messages stand there.
  EXPECT_THAT(ConsoleText(), ::testing::HasSubstr("开始\n暂停"));
  console->OnEndDrag(*event);
  EXPECT_FALSE(console->window->GetActiveSelf());
  console->OnPointerClick(*event);
  console->OnPointerClick(*event);
  EXPECT_FALSE(console->window->GetActiveSelf());
}

/// A launch whose remote packages are active, so that the background download answers.
class DownloadConsoleTest : public kit::LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    resources::ResourceManager::IS_BUNDLE = true;
    Launch(R"({"type": "RemotePackageConfigration", "name": "remote", "Enable": true})");
    // Without a catalogue it finds nothing to fetch, but it knows that packages are remote.
    packages::SilentDownloader::TryDownload();
    ExpectError("root_group");
    ExpectError("AB列表信息为空");
    packages::SilentDownloader::OnPauseAction = [this] { calls.push_back("pause"); };
    packages::SilentDownloader::OnResumeAction = [this] { calls.push_back("resume"); };
  }
  void TearDown() override {
    // The hooks capture this fixture, so they are cleared before it is destroyed. They also go
    // before Resume, which ends a pause that the test left behind, so that this call adds nothing
    // to the record.
    packages::SilentDownloader::OnPauseAction = nullptr;
    packages::SilentDownloader::OnResumeAction = nullptr;
    packages::SilentDownloader::Resume();
    resources::ResourceManager::IS_BUNDLE = false;
    LauncherTest::TearDown();
  }

  std::vector<std::string> calls;
};

TEST_F(DownloadConsoleTest, TheConsoleButtonsPauseAndResumeTheBackgroundDownload) {
  // The buttons of both consoles, as their templates bind them.
  const auto press = [](std::string_view blueprintPath, std::string_view buttonPath) {
    // Every press makes a fresh copy, so what one press changes for the next lies in the
    // downloader and not in a console. A failed ASSERT leaves this lambda but not the test.
    const auto blueprint = Resources::Load<StageNode>(blueprintPath);
    const auto copy = Instantiate(*blueprint);
    const auto button = copy->GetTransform()->Find(buttonPath);
    ASSERT_TRUE(button) << buttonPath;
    button->GetNode()->GetComponent<Button>()->onClick();
  };
  press("Launcher/DebugUi/SimpleConsole", "Window/Pause");
  press("Launcher/DebugUi/SimpleConsole", "Window/Start");
  press("SilentDownloaderConsole", "Pause");
  EXPECT_EQ(calls, (std::vector<std::string>{"pause", "resume", "pause"}));
  EXPECT_THAT(ConsoleText(),
              ::testing::HasSubstr("暂停\n静默暂停下载\n开始\n静默恢复下载\n暂停\n静默暂停下载"));
}

}  // namespace
}  // namespace ostrel::devtools
