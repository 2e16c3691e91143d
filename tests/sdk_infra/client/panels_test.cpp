/*
 * Drives the SDK's dialogs, real-name form, toast and spinner with replayed input and stepped
 * frames, then judges them by node text, screen pixels and the requests that the test server
 * received. The SdkPanels cases run once per orientation, the SdkOverlays cases once. Panels are
 * reached through shared instances, so several cases call one twice to see that nothing doubles.
 */
#include "sdk_infra/panels/panels.h"

#include "base/crypto.h"
#include "engine/canvas/text.h"
#include "engine/canvas/widgets/selectable.h"
#include "kit/pixels.h"
#include "sdk_infra/panels/real_name.h"
#include "sdk_infra/sdk_fixture.h"
#include "sdk_infra/state/shared_state.h"

namespace ostrel::sdk_infra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The node must exist and carry a TextGraphic, as neither lookup is checked; for absence the cases
// use Find alone.
std::string TextAt(std::string_view path) {
  return StageNode::Find(path)->GetComponent<TextGraphic>()->GetText();
}

/// The parameter says whether the screen is a landscape.
class SdkPanels : public SdkFixture, public ::testing::WithParamInterface<bool> {
 protected:
  // Set in the constructor because gtest runs it before SetUp.
  SdkPanels() {
    TovinConfig::isLandscape = GetParam();
    settings.game.windowWidth = GetParam() ? 640 : 360;
    settings.game.windowHeight = GetParam() ? 360 : 640;
  }

  void ExpectPanelOnScreen() {
    Step(2);
    const kit::Picture screen = kit::Picture::OfScreen();
    // Either way up the window has 640 x 360 = 230,400 pixels, so the same minimums serve both:
    // about 11 percent white and 1 percent blue.
    EXPECT_GT(screen.Count(kit::IsColor("#FFFFFF")), 25000);
    EXPECT_GT(screen.Count(kit::IsColor("#2F6FE4")), 2500);
  }
};
INSTANTIATE_TEST_SUITE_P(Orientation, SdkPanels, ::testing::Bool());

TEST_P(SdkPanels, ADialogIsGoneBeforeItsCallbackAndAConfirmationAnswersOnce) {
  int confirmed = 0;
  // Weak, so that the test doesn't keep the dialog alive and can see it gone inside the callback.
  const Weak<TovinDialog> dialog = TovinDialog::Instance();
  dialog->SetAll("EXIT_GAME", "EXIT_GAME_MSG", "CANCEL", "CONFIRM");
  dialog->SetCallback([] { FAIL(); },
                      [&] {
                        EXPECT_FALSE(dialog);
                        // The second SetTips replaces the first one's callback, which would fail
                        // the test if it still ran.
                        TovinConfirmDialog::Instance()->SetTips("Pay 6?", {}, [] { FAIL(); });
                        TovinConfirmDialog::Instance()->SetTips("Pay 6?", {}, [&] { ++confirmed; });
                      });
  EXPECT_FALSE(StageNode::Find("DialogPanel"));
  dialog->Show();
  EXPECT_EQ(TextAt("DialogPanel/Title"), "Exit game");
  ExpectPanelOnScreen();

  Replay("click DialogPanel/RightBtn");
  ExpectPanelOnScreen();
  Replay("click Confirm");
  EXPECT_EQ(confirmed, 1);
  EXPECT_FALSE(TovinConfirmDialog::Existing());
}

TEST_P(SdkPanels, RealNameChecksTheIdSignsTheRequestAndKeepsItOutOfTheLog) {
  server.Serve("/id", R"({"status":1,"msg":"","data":{"flag":2,"crc":"c"}})");
  TovinSDKUrls::Real_Name_URL = server.Url("/id");
  std::string outcome;
  const auto succeed = [&](int flag, const std::string& crc) {
    outcome += std::to_string(flag) + crc;
  };
  TovinRealName::Instance()->show(succeed, {});
  // A second show must not double the callback, which would make the outcome "2c2c".
  TovinRealName::Instance()->show(succeed, {});

  // This id differs from the accepted one only in its lower-case x. It is refused before anything
  // is sent, hence the single request below.
  Replay("wait 1\nkey Tab\ntext 张 三\nkey Tab\ntext 11010119900307123x\nclick SubmitBtn");
  EXPECT_EQ(TextAt("Tips/Text"), "Please enter a valid ID number.");
  ExpectPanelOnScreen();
  Replay("click CardInput\nkey End\nkey Backspace\ntext X\nclick SubmitBtn");
  ASSERT_TRUE(StepUntil([] { return !TovinRealName::Existing(); }, 10));

  EXPECT_EQ(outcome, "2c");
  ASSERT_EQ(server.Requests().size(), 1u);
  const kit::ServedRequest request = server.Requests()[0];
  EXPECT_THAT(request.query,
              ::testing::StartsWith("card_id=11010119900307123X&name=%E5%BC%A0+%E4"));
  // The signature covers the unencoded values, sorted by key with empty ones kept, and then the
  // key. The time comes from the request, since the client chose it.
  EXPECT_EQ(request.Field("sign"),
            Md5Hex("card_id=11010119900307123X&gid=&name=张 三&open_id=&pid=-1&time=" +
                   *request.Field("time") + TovinConfig::realNameSignKey));
  for (const char* secret : {"19900307", "%E5%BC%A0"})
    EXPECT_THAT(ConsoleText(), Not(HasSubstr(secret)));
}

using SdkOverlays = SdkFixture;

TEST_F(SdkOverlays, PollingThatBringsNoOutcomeFailsAfterThreeQueries) {
  // Flag 0 settles nothing, so each poll gets the same answer until the third ends in failure and
  // the button works again.
  server.Serve("/status", R"({"status":1,"msg":"","data":{"flag":0}})");
  TovinSDKUrls::Query_Real_Name_Status_URL = server.Url("/status");
  std::vector<std::string> failures;
  TovinRealName::Instance()->show({}, [&](const std::string& why) { failures.push_back(why); });
  TovinRealName::Instance()->startQueryRealNameStatus();
  const Weak<Button> submit = StageNode::Find("SubmitBtn")->GetComponent<Button>();
  EXPECT_FALSE(submit->GetInteractable());

  ASSERT_TRUE(StepUntil([&] { return !failures.empty(); }));
  EXPECT_THAT(failures, ElementsAre("REAL_NAME_FAIL_CHECK"));
  EXPECT_EQ(server.Requests().size(), 3u);
  EXPECT_TRUE(submit->GetInteractable());
}

TEST_F(SdkOverlays, TheToastAndTheSpinnerEndByThemselves) {
  TovinTips::Toast("");
  EXPECT_FALSE(StageNode::Find("Tips/Text"));
  TovinTips::Toast("PAY_FAIL", {" #", "7"});
  TovinLoading::Instance()->show();
  StepSeconds(2.9);
  EXPECT_EQ(TextAt("Tips/Text"), "Payment failed. #7");
  TovinLoading::Instance()->show();
  // Since the first show 2.9 + 27.8 = 30.7 s have passed and the spinner is still up; at 31.1 s it
  // is gone, just 28.2 s after the second show.
  StepSeconds(27.8);
  EXPECT_FALSE(TovinTips::Existing());
  EXPECT_TRUE(StageNode::Find("TovinLoadingView"));
  StepSeconds(0.4);
  EXPECT_FALSE(StageNode::Find("TovinLoadingView"));
}

TEST_F(SdkOverlays, AToastOfTwoLinesIsOneBoxWhateverLiesBehindIt) {
  TovinConfig::isLandscape = true;
  // A light panel whose lower edge crosses the toast, over a dark screen.
  Spawn(R"({"name": "Backdrop", "layer": "UI", "components": [{"type": "Canvas"}], "children": [
    {"rect": {"anchorMin": [0, 0.1], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "components": [{"type": "Image", "color": "#9AA0AA"}]}]})");
  TovinTips::Toast("未找到TovinSDK的native代码，执行默认渠道逻辑！！");
  Step(2);
  const auto corners = StageNode::Find("Tips")->GetRectTransform()->GetWorldCorners();
  const Rect box = Rect::MinMax({corners[0].x, corners[0].y}, {corners[2].x, corners[2].y});
  // The panel's edge is at y = 72, a tenth of the way up; the box must reach both sides of it, or
  // the colour checks would prove nothing.
  ASSERT_LT(box.y, 72);
  ASSERT_GT(box.YMax(), 72);
  const kit::Picture screen = kit::Picture::OfScreen();
  screen.Save(dataFolder.Path() + "/toast.png");

  const auto text = kit::IsColor("#FFFFFF", 60);
  EXPECT_GT(screen.Count(text, box), 400);
  // Equal counts mean that no text spills out of the box.
  EXPECT_EQ(screen.Count(text), screen.Count(text, box));
  // Above and below the panel's edge the box looks the same, down to its rim.
  const Rect column{box.x + 12, box.y + 6, 1, box.height - 12};
  // The column is one pixel wide, so its height is its pixel count, and a single pixel tinted by
  // the backdrop would fail this.
  EXPECT_EQ(screen.Count(kit::IsColor("#141821"), column), static_cast<int>(column.height));
  EXPECT_THAT(screen.At(static_cast<int>(column.x), static_cast<int>(box.y)),
              Not(kit::IsColor("#141821")));
}

}  // namespace
}  // namespace ostrel::sdk_infra
