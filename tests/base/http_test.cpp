/*
 * Runs an HTTP client against a server living in the same process and checks bodies, redirects,
 * faults, time limits, cancellation and back-pressure. A test sets up replies, queues faults with
 * Inject and then sends; each fault is used up by the exchanges it was queued for, so the order of
 * Inject and Send matters. Building an HttpResponse already waits for the headers and the body
 * comes with later reads, so the stage of a failure decides which of the two throws.
 */
#include "base/http.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <future>
#include <thread>

#include "base/clock.h"
#include "base/crypto.h"
#include "base/files.h"
#include "base/workers.h"
#include "expect_error.h"
#include "kit/child_process.h"
#include "kit/http_test_server.h"
#include "kit/temp_folder.h"

namespace ostrel {
namespace {

using namespace std::string_literals;
using kit::HttpReply;

class Http : public testing::Test {
 protected:
  Http() { server.Serve("/digits", "0123456789"); }

  // Overwrites the url, so the empty one in the callers' initializers is a mere placeholder. The
  // request is taken by value, which lets a test send one const request again.
  HttpResponse Send(std::string_view target, HttpRequest request = {""}) {
    request.url = server.Url(target);
    return HttpResponse(std::move(request));
  }

  kit::HttpTestServer server;
};

TEST_F(Http, SendsMethodsAndBodiesOverOneConnectionWithoutAProxy) {
  // This test starts nothing on port 1, so a client that honoured the variable would fail in the
  // sends below.
  setenv("http_proxy", "http://127.0.0.1:1", 1);
  server.Handle("/echo*", [](const auto& got) { return HttpReply{.body = got.method + got.body}; });
  const std::string large = RandomBytes(2 << 20);
  EXPECT_TRUE(Send("/echo", {"", "POST", {{"X-Empty", ""}}, large}).ReadToEnd() == "POST" + large);
  EXPECT_EQ(Send("/echo", {"", "POST"}).ReadToEnd(), "POST");
  EXPECT_EQ(Send("/echo", {"", "PUT", {}, "\0b"s}).ReadToEnd(), "PUT\0b"s);
  // The raw character and the space are escaped on the way out, while the %26 already there must
  // not become %2526.
  EXPECT_EQ(Send("/echo/中 b?k=a+%26").ReadToEnd(), "GET");
  HttpResponse head = Send("/digits", {"", "HEAD"});
  EXPECT_EQ(head.ContentLength(), 10);
  EXPECT_EQ(head.ReadToEnd(), "");

  const auto requests = server.Requests();
  EXPECT_FALSE(requests.at(0).Header("Expect"));
  EXPECT_EQ(requests.at(0).Header("x-empty"), "");
  EXPECT_EQ(requests.at(3).target, "/echo/%E4%B8%AD%20b?k=a+%26");
  EXPECT_EQ(requests.at(3).Field("k"), "a &");
  EXPECT_EQ(requests.back().connection, 1);
}

TEST_F(Http, FollowsRedirectsButOnlyToHttp) {
  const kit::TempFolder temp;
  server.ServeFolder("/cdn", temp.Path());
  const std::string file = temp.Write("a/b", "0123456789");
  // One reply is used per request and the last one repeats: the first Send reaches the file, the
  // second is pointed at a file URL, and the third circles on /go until the redirect limit ends
  // it.
  server.ReplyInTurn("/go", {HttpReply::Redirect("/cdn/a/b"), HttpReply::Redirect("file://" + file),
                             HttpReply::Redirect("/go")});
  HttpResponse response = Send("/go", {.url = "", .headers = {{"Range", "bytes=7-"}}});
  EXPECT_EQ(response.StatusLine(), "HTTP/1.1 206 Partial Content");
  EXPECT_FALSE(FindHeader(response.Headers(), "Location"));
  EXPECT_EQ(FindHeader(response.Headers(), "content-range"), "bytes 7-9/10");
  EXPECT_EQ(response.ReadToEnd(), "789");
  EXPECT_ERROR(Send("/go"), Network, "file");
  EXPECT_ERROR(Send("/go"), Network, "redirects");
  EXPECT_ERROR(HttpResponse({"file://" + file}), Network, "");
  // Sent as it stands, the line break would begin a second header C, so the value is refused.
  EXPECT_ERROR(Send("/go", {.url = "", .headers = {{"A", "b\r\nC: d"}}}), Argument, "");
  EXPECT_EQ(Send("/cdn/none").Status(), 404);
}

TEST_F(Http, DeliversWhatCameBeforeAFailure) {
  server.Inject("/digits", {.drop = true});
  EXPECT_ERROR(Send("/digits"), Network, "");
  for (const kit::HttpFault& fault : {kit::HttpFault{.truncateAfter = 4}, {.resetAfter = 4}}) {
    server.Inject("/digits", fault);
    HttpResponse response = Send("/digits");
    MemoryStream received;
    // The four bytes must reach the stream before the error is thrown, so that a caller can keep
    // them.
    EXPECT_ERROR(response.CopyTo(received), Network, "");
    EXPECT_EQ(received.Bytes(), "0123");
    // The failure sticks: a second read must not pass for a normal end of the body.
    EXPECT_ERROR(response.ReadToEnd(), Network, "");
  }
  // Faults for one path queue up: this one meets the next request and the 503 the one after. All
  // ten bytes come despite the Range, and the '9' (0x39) arrives as its complement, 0xC6.
  server.Inject("/digits", {.ignoreRanges = true, .omitLength = true, .corruptAt = 9});
  server.Inject("/digits", {.status = 503});
  HttpResponse odd = Send("/digits", {.url = "", .headers = {{"Range", "bytes=7-"}}});
  EXPECT_FALSE(odd.ContentLength());
  EXPECT_EQ(odd.ReadToEnd(), "012345678\xC6");
  EXPECT_EQ(Send("/digits").Status(), 503);
  server.Stop();
  EXPECT_ERROR(Send("/digits"), Network, "");
}

TEST_F(Http, TimesOutAtEachStage) {
  // The gate is never opened, so both replies are held back before their headers; the count of 2
  // covers the two sends below.
  server.Inject("/digits", {.stall = server.NewGate()}, 2);
  EXPECT_ERROR(Send("/digits", {.url = "", .bounds = {.response = 0.05}}), Timeout, "");
  EXPECT_ERROR(Send("/digits", {.url = "", .bounds = {.deadline = 0.05}}), Timeout, "");
  server.Serve("/slow", "0123456789");
  server.Inject("/slow", {.stall = server.NewGate(), .stallAfter = 2}, 2);
  // The headers and two bytes come before the stall, so construction succeeds and the read times
  // out.
  HttpResponse stalled = Send("/slow", {.url = "", .bounds = {.stall = 0.05}});
  EXPECT_ERROR(stalled.ReadToEnd(), Timeout, "");
  EXPECT_ERROR(Send("/slow", {.url = "", .bounds = {.deadline = 0.2}}).ReadToEnd(), Timeout, "");
}

TEST_F(Http, ATrickleBelowTheSpeedFloorFails) {
  // A byte every 20 ms is 50 bytes a second: under a floor of 200, over one of 10.
  server.Inject("/digits", {.trickle = 0.02}, 2);
  // A span of 0.1 s brings about 5 bytes where the floor asks for 20. The stall limit of 1 s is
  // far above the 20 ms gaps, so it cannot be what ends the exchange.
  const HttpRequest floor200 = {.url = "", .bounds = {.stall = 1, .floor = 200, .span = 0.1}};
  EXPECT_ERROR(Send("/digits", floor200).ReadToEnd(), Timeout, "under the floor of 200 bytes");
  const HttpRequest floor10 = {.url = "", .bounds = {.stall = 1, .floor = 10, .span = 0.05}};
  EXPECT_EQ(Send("/digits", floor10).ReadToEnd(), "0123456789");
}

TEST_F(Http, JustOverTheFloorEndsAtTheDeadline) {
  // 150 bytes a second of an announced 100 kB pass a floor of 100, for ever but for the deadline.
  server.Serve("/long", std::string(100'000, 'x'));
  server.Inject("/long", {.trickle = 0.02, .trickleBytes = 3});
  const double start = MonotonicSeconds();
  HttpResponse response =
      Send("/long", {.url = "", .bounds = {.floor = 100, .span = 0.1, .deadline = 0.5}});
  EXPECT_ERROR(response.ReadToEnd(), Timeout, "timed out");
  EXPECT_LT(MonotonicSeconds() - start, 1.5);

  EXPECT_EQ(HttpBounds{}.ForSize(1000).deadline, 0);
  // One response time of 5 s, one span of 2 s and 60,000 / 1000 = 60 s at the floor make 67 s.
  const HttpBounds sized = HttpBounds{.response = 5, .floor = 1000, .span = 2}.ForSize(60'000);
  EXPECT_EQ(sized.deadline, 5 + 2 + 60);
  // WithTimeout replaces the three time limits and leaves the floor alone; a negative timeout
  // gives a deadline of 0.
  const HttpBounds one = sized.WithTimeout(3);
  EXPECT_EQ(std::tie(one.response, one.stall, one.deadline, one.floor),
            std::make_tuple(3.0, 3.0, 3.0, 1000.0));
  EXPECT_EQ(one.WithTimeout(-1).deadline, 0);
}

// 300 bytes a second of an announced 120 bytes pass a floor of 20 in 0.4 s: longer than the
// deadline, far shorter than the 6 s that they may take at the floor, however loaded the machine.
// A body that announces nothing keeps the deadline.
TEST_F(Http, ADeadlineMayFollowTheAnnouncedSize) {
  server.Serve("/short", std::string(120, 'x'));
  const HttpRequest followed = {
      .url = "",
      .bounds = {.floor = 20, .span = 0.1, .deadline = 0.2, .followsAnnouncedSize = true}};
  const kit::HttpFault trickle = {.trickle = 0.02, .trickleBytes = 6};
  server.Inject("/short", trickle);
  EXPECT_EQ(Send("/short", followed).ReadToEnd().size(), 120);
  kit::HttpFault unannounced = trickle;
  unannounced.omitLength = true;
  server.Inject("/short", unannounced);
  EXPECT_ERROR(Send("/short", followed).ReadToEnd(), Timeout, "timed out");
  HttpRequest fixed = followed;
  fixed.bounds.followsAnnouncedSize = false;
  server.Inject("/short", trickle);
  EXPECT_ERROR(Send("/short", fixed).ReadToEnd(), Timeout, "timed out");
}

// The reader is away longer than a span after each block, and only a little comes in its absence:
// counted from its side the server would be far under the floor.
TEST_F(Http, ASlowReaderIsNoSlowServer) {
  server.Serve("/large", std::string(4 << 20, 'x'));
  // Reading 1000 bytes per 80 ms is some 12.5 kB a second against a floor of 1 MiB, so the time
  // the reader sleeps must not count.
  HttpResponse response = Send("/large", {.url = "", .bounds = {.floor = 1 << 20, .span = 0.05}});
  std::string block(1000, '\0');
  for (int read = 0; read < 5; ++read) {
    ASSERT_EQ(response.Read(block), block.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
  }
  EXPECT_EQ(response.ReadToEnd().size() + 5 * block.size(), size_t{4} << 20);
}

// Counted as waiting, the stop would be a span of no bytes at all.
TEST_F(Http, AStoppedProcessIsNoSlowServer) {
  server.Serve("/long", std::string(20'000, 'x'));
  // 200 bytes every 5 ms are 40,000 a second, eight times the floor. The body lasts about 0.5 s,
  // long enough for a stop that begins after 0.05 s.
  server.Inject("/long", {.trickle = 0.005, .trickleBytes = 200});
  HttpResponse response = Send("/long", {.url = "", .bounds = {.floor = 5000, .span = 0.1}});
  std::string block(1000, '\0');
  const size_t first = response.Read(block);
  const pid_t stopper = kit::StopThisProcessSoon(0.05, 0.5);
  const double start = MonotonicSeconds();
  EXPECT_EQ(response.ReadToEnd().size() + first, 20'000u);
  int status = 0;
  ASSERT_EQ(waitpid(stopper, &status, 0), stopper);
  EXPECT_GT(MonotonicSeconds() - start, 0.5);  // the stop fell inside the body
}

// A stop longer than the deadline, once while the reader waits for the body and once while it is
// elsewhere, costs the exchange nothing: the deadline counts only time in which the process ran.
TEST_F(Http, AStopLongerThanTheDeadlineIsNoTimeOut) {
  server.Serve("/long", std::string(3000, 'x'));
  for (const bool inAWait : {true, false}) {
    server.Inject("/long", {.trickle = 0.01, .trickleBytes = 100});  // 0.3 s
    HttpResponse response = Send("/long", {.url = "", .bounds = {.deadline = 0.8}});
    std::string block(100, '\0');
    const size_t first = response.Read(block);
    const double start = MonotonicSeconds();
    const pid_t stopper = kit::StopThisProcessSoon(0.05, 1.2);
    int status = 0;
    // Waiting here lets the whole stop pass between two reads; in the other round the read below
    // is already waiting when the stop comes.
    if (!inAWait) ASSERT_EQ(waitpid(stopper, &status, 0), stopper);
    EXPECT_EQ(response.ReadToEnd().size() + first, 3000u) << inAWait;
    if (inAWait) ASSERT_EQ(waitpid(stopper, &status, 0), stopper);
    EXPECT_GT(MonotonicSeconds() - start, 1.2);
  }
  // The clock stands still while the process is stopped.
  const double running = RunningSeconds();
  const double monotonic = MonotonicSeconds();
  int status = 0;
  const pid_t stopper = kit::StopThisProcessSoon(0.05, 1.2);
  ASSERT_EQ(waitpid(stopper, &status, 0), stopper);
  EXPECT_LT(RunningSeconds() - running, MonotonicSeconds() - monotonic - 1.1);
}

TEST(HttpRoom, ADownloadPastTheFreeSpaceIsRefused) {
  const kit::TempFolder temp;
  // The test never creates the folder a, so the check must cope with a path that is not there yet.
  // A negative size passes, as the last call shows.
  EXPECT_ERROR(base::files::CheckRoomFor(temp.Path() + "/a/list", int64_t{1} << 62), Io, "free");
  base::files::CheckRoomFor(temp.Path() + "/a/list", 1000);
  base::files::CheckRoomFor(temp.Path() + "/a/list", -1);
}

TEST_F(Http, CancelAndShutdownEndBlockedReads) {
  const kit::Gate gate = server.NewGate();
  server.Inject("/digits", {.stall = gate, .stallAfter = 2}, 2);
  const Cancellation cancellation;
  const auto download = [&](const Cancellation& flag) {
    EXPECT_ERROR(Send("/digits", {.url = "", .cancellation = flag}).ReadToEnd(), Cancelled, "");
  };
  auto first = std::async(std::launch::async, download, cancellation);
  // This job gets a fresh Cancellation that nobody cancels, so it is Shutdown that has to end it.
  Workers::Run([&] { download({}); });
  // Both downloads must be blocked in their bodies first, or the test might cancel one that has
  // not begun.
  EXPECT_TRUE(gate.AwaitArrivals(2));
  cancellation.Cancel();
  // Waiting before the Shutdown proves that Cancel alone ended the first download.
  first.get();
  Workers::Shutdown();
}

TEST_F(Http, ASlowReaderHoldsTheSenderBack) {
  constexpr size_t kSize = 64 << 20;
  const kit::Gate allSent = server.NewGate();
  // Opened at once, the gate holds nobody up and merely records whether the server got as far as
  // the last byte.
  allSent.Open();
  server.Serve("/large", std::string(kSize, 'x'));
  server.Inject("/large", {.stall = allSent, .stallAfter = kSize - 1});
  HttpResponse response = Send("/large");
  std::string block(1000, '\0');
  size_t total = 0;
  while (total < (1 << 20)) total += response.Read(block);
  // The reader has taken about 1 of 64 MiB. A client that buffered without limit could have let
  // the sender run to the end by now.
  EXPECT_EQ(allSent.Arrivals(), 0);
  EXPECT_EQ(total + response.ReadToEnd().size(), kSize);
}

}  // namespace
}  // namespace ostrel
