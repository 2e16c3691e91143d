#include <filesystem>
#include <map>
#include <mutex>
#include <random>

#include "base/clock.h"
#include "base/files.h"
#include "base/scope_exit.h"
#include "base/workers.h"
#include "engine/device/web_request.h"
#include "engine/scene/game_time.h"
#include "kit/http_test_server.h"
#include "kit/launcher_test.h"
#include "resources/asset_packs/aab_pack_manager.h"
#include "resources/bundles/ab_manager.h"
#include "resources/caches/network_texture_manager.h"
#include "resources/caches/turns.h"

namespace ostrel::resources {
namespace {

using Pictures = NetworkTextureManager;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

class RemoteImagesTest : public kit::EngineTest {
 protected:
  RemoteImagesTest() { server.Serve("/*", New<Texture2D>(200, 100)->EncodeToPNG()); }

  std::string Load(std::string_view path, int width = 0, bool match = false) {
    return Pictures::LoadRemoteTexture(server.Url(path), width, 0, match, receiver);
  }
  /// An attempt of `timeout` seconds, whatever length is announced, one retry, and a floor of 1000
  /// bytes a second over 0.2 s.
  static void ShortenBounds(double timeout) {
    HttpBounds bounds = Pictures::Bounds.Get().WithTimeout(timeout);
    bounds.floor = 1000;
    bounds.span = 0.2;
    bounds.followsAnnouncedSize = false;
    Pictures::Bounds.Set(bounds);
    Pictures::RetryTimes = 1;
  }
  void AwaitAnswers(size_t count) {
    ASSERT_TRUE(StepUntil([&] { return got.size() >= count; }));
  }

  kit::HttpTestServer server;
  std::vector<Ref<Texture2D>> got;
  Pictures::Receiver receiver = [this](const Ref<Texture2D>& texture) { got.push_back(texture); };
};

TEST_F(RemoteImagesTest, APictureIsFetchedOnceAtItsFirstSizeAndThenComesFromItsFile) {
  EXPECT_EQ(Pictures::URLToShortName("abc"), "1099313834");
  EXPECT_EQ(Pictures::URLToShortName(""), "371857150");

  const std::string name = Load("/a", 50, true);
  Load("/a", 10);
  AwaitAnswers(2);
  EXPECT_TRUE(got[0] == got[1]);
  EXPECT_EQ(got[0]->GetHeight(), 25);
  Pictures::UnLoadRemoteTexture(name, receiver);
  EXPECT_TRUE(got[0]);
  Pictures::UnLoadRemoteTexture(name, receiver);
  EXPECT_FALSE(got[0]);

  ASSERT_TRUE(StepUntil([&] { return files::Exists(Pictures::ShortNameToLocalFullPath(name)); }));
  Load("/a");
  EXPECT_EQ(got.at(2)->GetWidth(), 50);
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(Pictures::CompressTexture(*New<Texture2D>(200, 1), 50, 0, true)->GetHeight(), 1);
}

// The resampling gives what the engine's bilinear sample gives at i / size of each pixel i, to
// within a step of rounding, for each wrap mode, larger and smaller.
TEST_F(RemoteImagesTest, AResampledPictureFollowsTheBilinearSample) {
  for (const auto wrap : {TextureWrapMode::Clamp, TextureWrapMode::Repeat}) {
    for (const auto& [width, height] : {std::pair(7, 3), std::pair(2, 9), std::pair(13, 5)}) {
      const Ref<Texture2D> source = New<Texture2D>(5, 4);
      const Ref<Texture2D> sampled = New<Texture2D>(5, 4);
      for (size_t i = 0; i < source->Pixels().size(); ++i) {
        const auto value = static_cast<uint8_t>(i * 97 % 256);
        source->EditPixels()[i] = sampled->EditPixels()[i] = {
            value, static_cast<uint8_t>(255 - value), static_cast<uint8_t>(i * 13), 255};
      }
      source->wrapMode = sampled->wrapMode = wrap;
      const Ref<Texture2D> result = Pictures::CompressTexture(*source, static_cast<float>(width),
                                                              static_cast<float>(height), false);
      ASSERT_EQ(result->GetWidth(), width);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const Color32 got = Color32::Of(result->GetPixel(x, y));
          const Color32 want =
              Color32::Of(sampled->GetPixelBilinear(1.0f * x / width, 1.0f * y / height));
          for (const auto channel : {&Color32::r, &Color32::g, &Color32::b, &Color32::a}) {
            EXPECT_NEAR(got.*channel, want.*channel, 1) << x << ", " << y;
          }
        }
      }
    }
  }
}

// A receiver that asks for its picture again as it gets it has it once a frame.
TEST_F(RemoteImagesTest, AReceiverThatAsksAgainHasItsPictureOnceAFrame) {
  std::vector<int> frames;
  Pictures::Receiver again;
  again = [&](const Ref<Texture2D>& texture) {
    EXPECT_TRUE(texture);
    frames.push_back(Time::FrameCount());
    if (frames.size() < 50) Pictures::LoadRemoteTexture(server.Url("/a"), 0, 0, false, again);
  };
  const std::string name = Pictures::LoadRemoteTexture(server.Url("/a"), 0, 0, false, again);
  ASSERT_TRUE(StepUntil([&] { return !frames.empty(); }));
  Step(4);
  ASSERT_EQ(frames.size(), 5u);
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i], frames[i - 1] + 1);

  // One that lets go before the next frame is not answered.
  Pictures::UnLoadRemoteTexture(name, again);
  Step(2);
  EXPECT_EQ(frames.size(), 5u);
}

TEST_F(RemoteImagesTest, FiveLoadAtOnceAndAWithdrawnOneLeavesNothing) {
  const kit::Gate gate = server.NewGate();
  server.Inject("/*", {.stall = gate}, kit::HttpTestServer::kAlways);
  const std::string withdrawn = Load("/0");
  for (int i = 1; i < 6; ++i) Load("/" + std::to_string(i));
  ASSERT_TRUE(gate.AwaitArrivals(5));
  Pictures::UnLoadRemoteTexture(withdrawn, receiver);
  Step(5);
  EXPECT_EQ(server.Requests("/5").size(), 0u);

  gate.Open();
  AwaitAnswers(5);
  EXPECT_EQ(got.size(), 5u);
  EXPECT_FALSE(files::Exists(Pictures::ShortNameToLocalFullPath(withdrawn)));
}

// Silent and trickling hosts fail every attempt in bounded time, and free the slots for the next.
TEST_F(RemoteImagesTest, SilentOrTricklingHostsFailAndFreeTheirSlots) {
  server.Inject("/silent*", {.stall = server.NewGate()}, kit::HttpTestServer::kAlways);
  server.Inject("/late", {.stall = server.NewGate(), .stallAfter = 10},
                kit::HttpTestServer::kAlways);
  server.Inject("/trickle", {.trickle = 0.05}, kit::HttpTestServer::kAlways);
  // 1500 bytes a second of an announced 100 kB, over the floor: only the deadline ends it.
  server.Serve("/steady", std::string(100'000, 'x'));
  server.Inject("/steady", {.trickle = 0.02, .trickleBytes = 30}, kit::HttpTestServer::kAlways);
  ShortenBounds(0.2);
  const double start = MonotonicSeconds();
  for (const char* path : {"/silent1", "/silent2", "/steady", "/late", "/trickle", "/a"}) {
    Load(path);
  }
  AwaitAnswers(6);
  EXPECT_LT(MonotonicSeconds() - start, 10);
  // The sixth waited for a free slot and is the one picture.
  const auto loaded = std::ranges::find_if(got, [](const auto& texture) { return !!texture; });
  ASSERT_NE(loaded, got.end());
  EXPECT_EQ((*loaded)->GetWidth(), 200);
  EXPECT_EQ(std::ranges::count_if(got, [](const auto& texture) { return !texture; }), 5);
  EXPECT_EQ(server.Requests("/trickle").size(), 2u);
  EXPECT_EQ(server.Requests("/steady").size(), 2u);
}

// Five hosts just over the floor hold the five slots only until they are late: then they go on
// among the stragglers, retries too, to their failure, and the picture behind them is asked for.
TEST_F(RemoteImagesTest, LateHostsGiveTheirSlotsToTheNextPicture) {
  server.Serve("/slow*", std::string(100'000, 'x'));
  server.Inject("/slow*", {.trickle = 0.02, .trickleBytes = 30}, kit::HttpTestServer::kAlways);
  ShortenBounds(1.5);
  Pictures::StragglerAfter = 0.05;
  struct Answer {
    std::string path;
    bool texture;
    int frame;
    size_t slowAttempts;
  };
  std::vector<Answer> answers;
  for (const char* path : {"/slow1", "/slow2", "/slow3", "/slow4", "/slow5", "/a"}) {
    Pictures::LoadRemoteTexture(server.Url(path), 0, 0, false, [&, path](const auto& texture) {
      answers.push_back({path, !!texture, Time::FrameCount(), server.Requests("/slow*").size()});
    });
  }
  ASSERT_TRUE(StepUntil([&] { return answers.size() == 6; }));
  // The picture came while the first attempts of the slow ones still ran.
  EXPECT_EQ(answers[0].path, "/a");
  EXPECT_TRUE(answers[0].texture);
  EXPECT_EQ(answers[0].slowAttempts, 5u);
  for (size_t i = 1; i < answers.size(); ++i) {
    EXPECT_FALSE(answers[i].texture) << answers[i].path;
    EXPECT_GT(answers[i].frame, answers[0].frame);
  }
  EXPECT_EQ(server.Requests("/slow*").size(), 10u);
}

// However many pictures a slow host has, they take only its own slots and stragglers: a picture
// from a host that answers at once is asked for at once, and comes first.
TEST_F(RemoteImagesTest, ASlowHostHoldsUpOnlyItsOwnPictures) {
  kit::HttpTestServer slow;
  slow.Serve("/*", std::string(100'000, 'x'));
  slow.Inject("/*", {.trickle = 0.02, .trickleBytes = 30}, kit::HttpTestServer::kAlways);
  ShortenBounds(5);
  std::vector<std::string> answers;
  const auto load = [&](const kit::HttpTestServer& host, const std::string& path) {
    Pictures::LoadRemoteTexture(host.Url(path), 0, 0, false, [&, path](const auto& texture) {
      answers.push_back(path + (texture ? " came" : " failed"));
    });
  };
  for (int i = 0; i < 20; ++i) load(slow, "/slow" + std::to_string(i));
  load(server, "/a");
  ASSERT_TRUE(StepUntil([&] { return !answers.empty(); }));
  EXPECT_THAT(answers, ElementsAre("/a came"));
  EXPECT_EQ(slow.Requests().size(), 5u);
}

// Over all hosts at most DownloadCount pictures download at once, and the rest start as those end;
// a host with none in flight may start one all the same, so that a good host waits for no slow one.
TEST_F(RemoteImagesTest, TheDownloadsOfAllHostsAreBound) {
  for (const int most : {2, 3}) {
    kit::HttpTestServer slow;
    slow.Serve("/*", New<Texture2D>(30, 20)->EncodeToPNG());
    const kit::Gate gate = slow.NewGate();
    slow.Inject("/*", {.stall = gate}, kit::HttpTestServer::kAlways);
    Pictures::DownloadCount = most;
    got.clear();
    for (int i = 0; i < 3; ++i) {
      Pictures::LoadRemoteTexture(slow.Url("/" + std::to_string(i)), 0, 0, false, receiver);
    }
    Load("/a" + std::to_string(most));
    AwaitAnswers(1);
    ASSERT_TRUE(got[0]);
    EXPECT_EQ(got[0]->GetWidth(), 200);
    ASSERT_TRUE(gate.AwaitArrivals(most));
    EXPECT_EQ(gate.Arrivals(), most);
    gate.Open();
    AwaitAnswers(4);
    EXPECT_EQ(std::ranges::count_if(got, [](const auto& texture) { return !!texture; }), 4);
    EXPECT_EQ(slow.Requests().size(), 3u);
  }
}

// An attempt whose answer announces its length has the time that takes at the floor, beyond the
// deadline: a picture sent steadily over the floor comes, however long it takes.
TEST_F(RemoteImagesTest, ThePictureOfAnHonestSlowHostComes) {
  const Ref<Texture2D> noise = New<Texture2D>(16, 16);
  std::mt19937 random(35);
  for (Color32& pixel : noise->EditPixels()) {
    pixel = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
             static_cast<uint8_t>(random()), 255};
  }
  const std::string png = noise->EncodeToPNG();
  ASSERT_GT(png.size(), 700u);
  server.Serve("/photo", png);
  // About 1,000 bytes a second over a floor of 200: most of a second or more, against a deadline
  // of 0.3 s.
  server.Inject("/photo", {.trickle = 0.01, .trickleBytes = 10}, kit::HttpTestServer::kAlways);
  HttpBounds bounds = Pictures::Bounds.Get().WithTimeout(0.3);
  bounds.floor = 200;
  bounds.span = 0.2;
  Pictures::Bounds.Set(bounds);
  Pictures::RetryTimes = 0;
  Load("/photo");
  AwaitAnswers(1);
  ASSERT_TRUE(got[0]);
  EXPECT_EQ(got[0]->GetWidth(), 16);
}

// At most DecodeCount pictures are decoded at once, over all hosts; the others take their turns
// in the order they came, and every one comes.
TEST(TurnsTest, AtMostTheBoundRunAndTheRestStartInOrder) {
  for (const int most : {2, 3}) {
    Turns turns;
    std::vector<int> started;
    for (int i = 0; i < 4; ++i) turns.Take(most, [&, i] { started.push_back(i); });
    EXPECT_EQ(turns.Running(), most);
    EXPECT_EQ(started.size(), static_cast<size_t>(most));
    turns.End(most);
    EXPECT_EQ(started.size(), static_cast<size_t>(std::min(4, most + 1)));
    while (turns.Running() > 0) turns.End(most);
    EXPECT_THAT(started, ElementsAre(0, 1, 2, 3));
  }
  // A start that throws ends its own turn, and the next starts; the End that started it returns.
  Turns turns;
  std::vector<int> started;
  for (int i = 0; i < 3; ++i) {
    turns.Take(1, [&, i] {
      started.push_back(i);
      if (i == 1) throw std::runtime_error("no start");
    });
  }
  turns.End(1);
  EXPECT_THAT(started, ElementsAre(0, 1, 2));
  EXPECT_EQ(turns.Running(), 1);
}

TEST_F(RemoteImagesTest, PicturesTakeTurnsToBeDecoded) {
  kit::HttpTestServer other;
  other.Serve("/*", New<Texture2D>(30, 20)->EncodeToPNG());
  Pictures::DecodeCount = 1;
  for (int i = 0; i < 4; ++i) {
    Pictures::LoadRemoteTexture((i % 2 ? other : server).Url("/" + std::to_string(i)), 0, 0, false,
                                receiver);
  }
  AwaitAnswers(4);
  EXPECT_EQ(std::ranges::count_if(got, [](const auto& texture) { return !!texture; }), 4);
}

// With no room among the stragglers, a late picture keeps its slot until there is.
TEST_F(RemoteImagesTest, AFullLaneOfStragglersLeavesTheLateInTheirSlots) {
  server.Inject("/silent", {.stall = server.NewGate()}, kit::HttpTestServer::kAlways);
  server.Serve("/slow", std::string(100'000, 'x'));
  server.Inject("/slow", {.trickle = 0.02, .trickleBytes = 30}, kit::HttpTestServer::kAlways);
  Pictures::Bounds.Set({.response = 0.5, .stall = 0.5, .floor = 1000, .span = 0.2, .deadline = 2});
  Pictures::RetryTimes = 0;
  Pictures::ConcurrentCount = 1;
  Pictures::StragglerCount = 1;
  Pictures::StragglerAfter = 0.05;
  std::vector<std::string> answers;
  for (const char* path : {"/silent", "/slow", "/a"}) {
    Pictures::LoadRemoteTexture(server.Url(path), 0, 0, false, [&, path](const auto& texture) {
      answers.push_back(std::string(path) + (texture ? " came" : " failed"));
    });
  }
  ASSERT_TRUE(StepUntil([&] { return answers.size() == 3; }));
  EXPECT_THAT(answers, ElementsAre("/silent failed", "/a came", "/slow failed"));
  // The good picture was asked for only once the slow one had left its slot; when the server saw
  // the first two depends on the machine, since each is asked for on a worker.
  std::vector<std::string> asked;
  for (const auto& request : server.Requests()) asked.push_back(request.path);
  EXPECT_THAT(asked, UnorderedElementsAre("/silent", "/slow", "/a"));
  EXPECT_EQ(asked.back(), "/a");
}

// A picture is decoded and resampled on a worker: a size that cannot be made is logged there, and
// the picture is none, without another attempt.
TEST_F(RemoteImagesTest, APictureIsDecodedAndResampledOnAWorker) {
  std::mutex lock;
  std::vector<std::pair<std::string, bool>> errors;
  const int listener = Console::AddListener([&](Console::Level level, std::string_view message) {
    const std::lock_guard held(lock);
    if (level == Console::Level::Error) errors.emplace_back(message, MainThread::IsCurrent());
  });
  const ScopeExit remove([&] { Console::RemoveListener(listener); });
  Load("/wide", 20000);
  AwaitAnswers(1);
  EXPECT_FALSE(got[0]);
  EXPECT_EQ(server.Requests("/wide").size(), 1u);
  const std::lock_guard held(lock);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0].first, HasSubstr("cannot have 20000 x 100 pixels"));
  EXPECT_FALSE(errors[0].second);
  TakeErrors();
}

// The served pictures have 200 x 100 pixels: at the bound one loads; one past it is refused from
// its header as too large, without another try, since none could change that; so is a cache file
// past it, which is then fetched again.
TEST_F(RemoteImagesTest, APictureIsBoundInPixels) {
  Pictures::RetryTimes = 1;
  Pictures::MaxPixels = 200 * 100;
  const std::string name = Load("/at");
  AwaitAnswers(1);
  ASSERT_TRUE(got[0]);
  EXPECT_EQ(got[0]->GetWidth(), 200);
  Pictures::UnLoadRemoteTexture(name, receiver);
  ASSERT_TRUE(StepUntil([&] { return files::Exists(Pictures::ShortNameToLocalFullPath(name)); }));

  Pictures::MaxPixels = 200 * 100 - 1;
  const std::string tooLarge =
      "the picture is too large: 200 x 100 pixels, more than MaxPixels (19999)";
  Load("/past");
  AwaitAnswers(2);
  EXPECT_FALSE(got[1]);
  EXPECT_EQ(server.Requests("/past").size(), 1u);
  EXPECT_THAT(TakeConsole(Console::Level::Warning),
              ElementsAre("remote picture " + server.Url("/past") + " did not load: " + tooLarge));
  Load("/at");
  AwaitAnswers(3);
  EXPECT_FALSE(got[2]);
  EXPECT_EQ(server.Requests("/at").size(), 2u);
  ExpectError(".cache: InvalidDataError: " + tooLarge);
  TakeConsole(Console::Level::Warning);

  // Nor is a picture resampled past it, whose cache file could not be read back.
  Pictures::MaxPixels = 200 * 100;
  Load("/wider", 201, true);
  AwaitAnswers(4);
  EXPECT_FALSE(got[3]);
  EXPECT_EQ(server.Requests("/wider").size(), 1u);
  EXPECT_THAT(TakeConsole(Console::Level::Warning),
              ElementsAre("remote picture " + server.Url("/wider") +
                          " did not load: the size asked for is too large: 201 x 100 pixels, more "
                          "than MaxPixels (20000)"));
}

// The picture is handed over as soon as it is decoded and resampled: its cache file is written
// after, on a worker, and the next run reads it, as it reads the PNG files of older runs.
TEST_F(RemoteImagesTest, APictureIsShownBeforeItsCacheFileIsWritten) {
  bool hadFile = true;
  const std::string name = Pictures::LoadRemoteTexture(
      server.Url("/a"), 40, 30, false, [&](const Ref<Texture2D>& texture) {
        got.push_back(texture);
        hadFile = files::Exists(
            Pictures::ShortNameToLocalFullPath(Pictures::URLToShortName(server.Url("/a"))));
      });
  AwaitAnswers(1);
  EXPECT_FALSE(hadFile);
  const std::string file = Pictures::ShortNameToLocalFullPath(name);
  ASSERT_TRUE(StepUntil([&] { return files::Exists(file); }));
  EXPECT_EQ(files::Size(file), 16 + 40 * 30 * 4);
  EXPECT_EQ(files::List(path::Folder(file)), std::vector{file});

  const Ref<Texture2D> older = New<Texture2D>(3, 2);
  older->SetPixel(2, 1, {1, 0, 0});
  const std::string olderName = Pictures::URLToShortName(server.Url("/older"));
  files::Write(Pictures::ShortNameToLocalFullPath(olderName), older->EncodeToPNG());
  for (const std::string& path : {"/a", "/older"}) {
    Pictures::LoadRemoteTexture(server.Url(path), 0, 0, false, receiver);
  }
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1]->GetWidth(), 40);
  EXPECT_EQ(got[2]->GetPixel(2, 1), (Color{1, 0, 0}));
  EXPECT_EQ(server.Requests().size(), 1u);
}

// A cache file that is cut short, or whose header does not match its pixels, is no picture and is
// fetched again; its header is checked before any memory is taken for it.
TEST_F(RemoteImagesTest, ACacheFileThatIsNotWholeIsFetchedAgain) {
  const auto head = [](uint32_t width, uint32_t height) {
    std::string bytes = "OstrelPx";
    bytes.append(reinterpret_cast<const char*>(&width), 4);
    bytes.append(reinterpret_cast<const char*>(&height), 4);
    return bytes;
  };
  const std::string pixels(2 * 1 * 4, '\x7f');
  const std::vector<std::string> files = {
      "OstrelPx\x02", head(2, 1) + pixels.substr(1),         head(2, 1) + pixels + "?",
      head(0, 1),     head(0xFFFFFFFF, 0xFFFFFFFF) + pixels, head(0x10000, 0x10000),
  };
  Pictures::Inititalize();
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string path = "/cut" + std::to_string(i);
    files::Write(Pictures::ShortNameToLocalFullPath(Pictures::URLToShortName(server.Url(path))),
                 files[i]);
    Load(path);
    AwaitAnswers(i + 1);
    ASSERT_TRUE(got[i]) << i;
    EXPECT_EQ(got[i]->GetWidth(), 200) << i;
    EXPECT_EQ(server.Requests(path).size(), 1u) << i;
  }
  EXPECT_EQ(TakeErrors().size(), files.size());
}

// A replacement of the files' writing gets the bytes on the main thread, after the picture has
// been shown, and a replacement of their reading serves them to the next request.
TEST_F(RemoteImagesTest, TheCacheFilesCanBeKeptElsewhere) {
  std::map<std::string, std::string> kept;
  Pictures::CustomSaveFileImpl = [&](const std::string& path, const std::string& bytes) {
    EXPECT_TRUE(MainThread::IsCurrent());
    EXPECT_EQ(got.size(), 1u);
    kept[path] = bytes;
  };
  Pictures::CustomLoadFileImpl = [&](const std::string& path) -> OptionalText {
    const auto found = kept.find(path);
    return found == kept.end() ? OptionalText() : OptionalText(found->second);
  };
  const std::string name = Load("/a", 20);
  AwaitAnswers(1);
  ASSERT_TRUE(StepUntil([&] { return !kept.empty(); }));
  Pictures::UnLoadRemoteTexture(name, receiver);
  Load("/a", 20);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1]->GetWidth(), 20);
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_FALSE(files::Exists(Pictures::ShortNameToLocalFullPath(name)));
}

TEST_F(RemoteImagesTest, FailuresAreRetriedAndABrokenCacheFileIsFetchedAgain) {
  server.Serve("/text", "no picture");
  Load("/text");
  const std::string local = dataFolder.Write("local.png", New<Texture2D>(1, 1)->EncodeToPNG());
  Pictures::LoadRemoteTexture("file://" + local, 0, 0, false, receiver);
  AwaitAnswers(2);
  Load("/text");
  EXPECT_EQ(got.size(), 3u);
  EXPECT_FALSE(got[0] || got[1] || got[2]);
  EXPECT_EQ(server.Requests("/text").size(), 4u);
  // Each picture that never came is named once in the log, with the reason.
  server.Reply("/gone", {.status = 404});
  Load("/gone");
  AwaitAnswers(4);
  EXPECT_THAT(
      TakeConsole(Console::Level::Warning),
      UnorderedElementsAre(
          "remote picture " + server.Url("/text") +
              " did not load: the bytes are no picture (not a PNG or a JPEG picture)",
          HasSubstr("remote picture file://" + local + " did not load: "),
          "remote picture " + server.Url("/gone") + " did not load: HTTP/1.1 404 Not Found"));
  got.pop_back();

  files::Write(Pictures::ShortNameToLocalFullPath(Pictures::URLToShortName(server.Url("/a"))), "?");
  Load("/a");
  AwaitAnswers(4);
  ExpectError(".cache");
  EXPECT_EQ(got[3]->GetWidth(), 200);
}

class AssetPacksTest : public kit::LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    WriteResource("AABConfig.asset", R"({"type": "AABConfigs", "packs": [
      {"packName": "base", "assetPath": "Packs/base_pack", "mode": "InstallTime"},
      {"packName": "ui", "assetPath": "Packs/ui_pack", "mode": "OnDemand"},
      {"packName": "maps", "assetPath": "Packs/map_pack", "mode": 2}]})");
    gameFolder.Write("AssetPacks/ui/main.bundle", std::string(100, 'u'));
    Launch();
    RunLua(R"(
      packs, told = Host.AABPackManager.instance, {}
      function tell(kind)
        return function(...) told[#told + 1] = table.concat({kind, ...}, " ") end
      end
      function check() packs:GetDownloadInfo(tell("info")); wait(5) end
      function download() packs:Download(tell("done"), tell("progress"), tell("error")) end
      packs:Init()
    )");
  }

  std::vector<std::string> Told() {
    const auto told = EvalLua("told").As<std::vector<std::string>>();
    RunLua("told = {}");
    return told;
  }

  static LocalAssetPacks& Store() { return *Cast<LocalAssetPacks>(AssetPackService::Current()); }
};

TEST_F(AssetPacksTest, MissingPacksAreCountedDownloadedAndServeTheirBundles) {
  dataFolder.Write("AssetPacks/maps/one.bundle", "");
  RunLua("check(); check(); download(); wait(5); download()");
  EXPECT_THAT(Told(), ElementsAre("info 0 1 100", "info 0 1 100", "progress ui 1 2 0 100",
                                  "progress ui 1 2 0 100", "done", "done"));
  EXPECT_EQ(AbManager::GetFileAABPath("ui_pack/main.bundle"),
            dataFolder.Path("AssetPacks/ui/main.bundle"));
  for (const char* elsewhere : {"ui_pack/other.bundle", "base_pack/main.bundle", "main.bundle"}) {
    EXPECT_EQ(AbManager::GetFileAABPath(elsewhere), "");
  }
}

TEST_F(AssetPacksTest, ADownloadWaitsForWifiAndEndsAtTheFirstError) {
  RunLua("check()");
  EXPECT_THAT(Told(), ElementsAre("info 1 0 0"));

  gameFolder.Write("AssetPacks/maps/one.bundle", "m");
  Store().holdsDownloads = true;
  Store().acceptsCellularData = false;
  RunLua("download(); wait(2)");
  AssetPackRequest& request = *Store().requests.At("ui");
  request.status = AssetPackStatus::WaitingForWifi;
  Step();
  Told();
  Step(10);
  ExpectError("AAB包\"ui\"不同意WIFI连接");

  request.status = AssetPackStatus::Retrieving;
  request.progress = 0.555f;
  Step();
  request.status = AssetPackStatus::Failed;
  request.error = AssetPackError::NetworkError;
  Step(5);
  EXPECT_THAT(Told(), ElementsAre("progress ui 0 2 55 100", "error ui 2"));
  ExpectError("AAB包\"ui\"下载错误：$NetworkError");
}

TEST_F(AssetPacksTest, ADownloadWithoutACheckMakesOneItself) {
  gameFolder.Write("AssetPacks/maps/one.bundle", "m");
  RunLua("download(); wait(12)");
  EXPECT_THAT(Told(), ::testing::AllOf(::testing::Contains("progress maps 1 2 0 1"),
                                       ::testing::Contains("done")));
}

// A pack that its disk has no room for is refused before a byte is copied, and one that cannot
// take its place takes its partial copy away: neither leaves anything of itself on the device.
TEST_F(AssetPacksTest, APackWithoutRoomOnTheDeviceIsRefusedBeforeItIsCopied) {
  // Sparse, and far past the free space of any test machine.
  const std::string huge = gameFolder.Write("AssetPacks/ui/huge.bundle", "");
  std::filesystem::resize_file(huge, uintmax_t{1} << 42);
  gameFolder.Write("AssetPacks/maps/one.bundle", "m");
  RunLua("download(); wait(5)");
  EXPECT_THAT(Told(), ::testing::Contains("error ui 3"));
  ExpectError("needs 4398046511204 bytes");
  TakeErrors();
  for (const char* left : {"AssetPacks/ui", "AssetPacks/ui.part"}) {
    EXPECT_FALSE(files::FolderExists(dataFolder.Path(left))) << left;
  }
}

TEST_F(AssetPacksTest, APackThatCannotTakeItsPlaceLeavesNoPartialCopy) {
  dataFolder.Write("AssetPacks/ui", "a file where the pack would go");
  gameFolder.Write("AssetPacks/maps/one.bundle", "m");
  RunLua("download(); wait(5)");
  EXPECT_THAT(Told(), ::testing::Contains("error ui 3"));
  ExpectError("Not a directory");
  TakeErrors();
  EXPECT_FALSE(files::FolderExists(dataFolder.Path("AssetPacks/ui.part")));
}

}  // namespace
}  // namespace ostrel::resources
