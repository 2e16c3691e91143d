/*
 * Drives the account SDK through its own panels and checks what the game, the servers and the Java
 * side get from it. A local HTTP server plays the account and payment services, and a scripted
 * publisher records the Java calls. Tests find nodes by name, click them with Replay and step
 * until a request, a toast or a callback shows up. The callbacks given to sdk.init append to the
 * one list `heard`, so comparing the whole list also shows that no other result came.
 */
#include "base/crypto.h"
#include "engine/canvas/text.h"
#include "engine/canvas/widgets/input_field.h"
#include "engine/device/preferences.h"
#include "kit/engine_test.h"
#include "kit/http_test_server.h"
#include "kit/pixels.h"
#include "kit/scripted_publisher.h"
#include "sdk/account/charge.h"
#include "sdk_infra/text/localization.h"

namespace ostrel::sdk {
namespace {

using Line = const std::string&;
using Lines = std::vector<std::string>;

class AccountTest : public kit::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    JavaBridge::Install(java);
    // Both addresses are set before sdk.init. A test that charges serves its own replies below
    // /pay and /gen; the login reply here is shared.
    VyrConstants::BaseUrl = server.Url("/KvAccount");
    VyrConstants::payUrl = server.Url("/gen");
    server.Serve("/KvAccount/login", R"({"s":1,"d":{"user_id":7,"token":"t"}})");
    const auto note = [this](Line text) { heard.push_back(text); };
    sdk.init("6507", "",
             {.onLoginSuc = [=](Line phone, Line uid,
                                Line token) { note(phone + " " + uid + " " + token); },
              .onLoginFail = note,
              .onGetBalanceSuc = note,
              .onGetBalanceFail = note,
              .onChargeSuc = note,
              .onChargeFail = note});
  }

  // Gives an empty text while no toast exists, so it can be polled from StepUntil before the toast
  // appears.
  static std::string Toast() {
    const Weak<StageNode> node = StageNode::Find("Vyr_Tips_Content");
    return node ? node->GetComponent<TextGraphic>()->GetText() : "";
  }
  static void Fill(const char* path, const char* text) {
    StageNode::Find(path)->GetComponent<InputField>()->SetText(text);
  }

  const Ref<kit::ScriptedPublisher> java = New<kit::ScriptedPublisher>("");
  kit::HttpTestServer server;
  VyrSDKInterface& sdk = VyrSDKInterface::Instance();
  Lines heard;
};

TEST_F(AccountTest, LogsInByItselfFromTheRecordAndReportsWhenTheToastEnds) {
  // The space and the comma test the stored record as well as the query: the name must come back
  // whole and be sent as 1%203, and the password is sent as its MD5 in hex.
  VyrUtils::saveUser("1 3", "a,b");
  Preferences::SetInt("Vyr_AUTO_LOGIN", 1);
  sdk.login();
  ASSERT_TRUE(StepUntil([] { return Toast() == "登录成功"; }));
  EXPECT_EQ(server.Requests().at(0).query, "acc=1%203&type=account&pwd=" + Md5Hex("a,b"));
  // The toast outlasts these 100 steps, and the result arrives with the next one. A change to the
  // toast's duration breaks one of the two checks.
  Step(100);
  EXPECT_EQ(heard, Lines{});
  Step();
  EXPECT_EQ(heard, Lines{"1 3 7 t"});
  EXPECT_FALSE(StageNode::Find("VyrLoginView"));

  // The record was saved under the former key, so under this one no user is found.
  VyrConstants::recordKey = "otherkey";
  EXPECT_EQ(VyrUtils::getUser(), "");
}

TEST_F(AccountTest, ThePanelsAndTheirToastsSpeakTheSdksLanguage) {
  using sdk_infra::TovinLocalizationManager;
  const auto textOf = [](const char* path) {
    return StageNode::Find(path)->GetComponent<TextGraphic>()->GetText();
  };
  TovinLocalizationManager::GetInstance();
  TovinLocalizationManager::SetLanguage("en");
  sdk.login();
  EXPECT_EQ(textOf("VyrLoginView/Title"), "Log in");
  EXPECT_EQ(textOf("Vyr_Login_AccountItem/Input/Placeholder"), "Phone number");
  EXPECT_EQ(textOf("Vyr_Login_AutoLoginTog/Label"), "Stay logged in");
  Replay("click Vyr_Login_LoginBt\nuntil Vyr_Tips");
  EXPECT_EQ(Toast(), "Logged in.");
  // Waits out the first login's toast, so that none is left over when the second panel opens.
  Replay("gone Vyr_Tips");

  // Back in Chinese, a panel is as written, and a text that the table lacks stays as it is.
  TovinLocalizationManager::SetLanguage("zh-CN");
  sdk.login();
  EXPECT_EQ(textOf("VyrLoginView/Title"), "账号登录");
  VyrTips::GetInstance()->showTips("no such text");
  EXPECT_EQ(Toast(), "no such text");
}

TEST_F(AccountTest, ACancelDuringTheSuccessToastIsTheOnlyResult) {
  sdk.login();
  // The success would be reported when the toast ends, so the script waits until the toast is
  // gone. A success that the cancel failed to stop would then be in `heard` too.
  Replay("click Vyr_Login_LoginBt\nuntil Vyr_Tips\nclick Vyr_Cancel\ngone Vyr_Tips");
  EXPECT_EQ(heard, Lines{"登录取消"});
}

TEST_F(AccountTest, AToastGrowsWithItsText) {
  const auto height = [] {
    return StageNode::Find("Vyr_Tips")->GetRectTransform()->GetRect().height;
  };
  VyrTips::GetInstance()->showTips("登录成功");
  Step();
  EXPECT_EQ(height(), 88);
  VyrTips::GetInstance()->showTips(
      "密码不符合要求，请使用6-12位数字或字母。密码不符合要求，请使用6-12位数字或字母。"
      "密码不符合要求，请使用6-12位数字或字母。");
  Step();
  EXPECT_GT(height(), 120);  // three lines
  const auto corners = StageNode::Find("Vyr_Tips")->GetRectTransform()->GetWorldCorners();
  // Corners 0 and 2 lie diagonally opposite and serve as the box's minimum and maximum.
  const Rect box = Rect::MinMax({corners[0].x, corners[0].y}, {corners[2].x, corners[2].y});
  const kit::Picture screen = kit::Picture::OfScreen();
  const auto text = kit::IsColor("#FFFFFF", 60);
  // Guards the next check: with no white text on the screen, both of its counts would be 0 and
  // equal. Their equality means that no text-coloured pixel lies outside the toast.
  EXPECT_GT(screen.Count(text, box), 1000);
  EXPECT_EQ(screen.Count(text), screen.Count(text, box));
}

TEST_F(AccountTest, ReadsEveryKindOfBadReply) {
  // "net" is the fallback passed to Read and stands for a body that is no JSON object. An object
  // of the wrong shape, or one whose data lacks the required "money", gets the format message. A
  // refusal passes on the server's own text, and without one the message is absent, not empty.
  const std::pair<const char*, OptionalText> cases[] = {
      {"[]", "net"},
      {"<html>", "net"},
      {"{}", "服务器返回格式不正确"},
      {R"({"s":"x"})", "服务器返回格式不正确"},
      {R"({"s":1,"d":{}})", "服务器返回格式不正确"},
      {R"({"s":0,"m":"no"})", "no"},
      {R"({"s":0})", std::nullopt}};
  for (const auto& [body, message] : cases) {
    const VyrResponse reply = VyrResponse::Read(body, "net", {"money"});
    EXPECT_FALSE(reply.succeeded) << body;
    EXPECT_EQ(reply.message, message) << body;
  }
}

TEST_F(AccountTest, TheResetPanelChecksItsFieldsInOrderAndLeadsBackToTheLogin) {
  server.Serve("/KvAccount/getpwdbyphone", R"({"s":1})");
  sdk.login();
  Replay("click Vyr_Login_ResetBt\nuntil Vyr_Reset_ResetBt");
  // Each row holds the toast expected while its field is still empty, then the text that satisfies
  // that check. On the first click all three fields are empty and the phone number is reported;
  // once it is filled, the next click reaches the captcha, and then the password.
  const std::array<const char*, 3> steps[] = {
      {"手机号码非法", "Vyr_Reset_PhoneItem/Input", "13800000000"},
      {"验证码格式有误", "Vyr_Reset_CaptchaItem/Input", "1234"},
      {"密码不符合要求，请使用6-12位数字或字母", "Vyr_Reset_PwdItem/Input", "secret1"}};
  for (const auto& [toast, field, text] : steps) {
    Replay("click Vyr_Reset_ResetBt");
    EXPECT_EQ(Toast(), toast);
    Fill(field, text);
  }
  Replay("click Vyr_Reset_ResetBt\nuntil VyrLoginView\nwait 2");
  // One request after four clicks: the three rejected ones sent nothing, and returning to the
  // login panel did not log in by itself.
  ASSERT_EQ(server.Requests().size(), 1);
  EXPECT_EQ(server.Requests()[0].query,
            "phone=13800000000&pwd=" + Md5Hex("secret1") + "&code=1234");
  EXPECT_EQ(VyrUtils::getText(StageNode::Find("Vyr_Login_PwdItem/Input")), "secret1");
}

TEST_F(AccountTest, TabMovesTheFocusToTheNextFieldAndFromTheLastToTheFirst) {
  sdk.login();
  // Starts in the last field, so the first Tab must wrap round to the phone number before "1" is
  // typed, and the second leads on to the captcha.
  Replay(
      "click Vyr_Login_ResetBt\nuntil Vyr_Reset_ResetBt\nclick Vyr_Reset_PwdItem/Input\n"
      "key Tab\ntext 1\nkey Tab\ntext 2");
  EXPECT_EQ(VyrUtils::getText(StageNode::Find("Vyr_Reset_PhoneItem/Input")), "1");
  EXPECT_EQ(VyrUtils::getText(StageNode::Find("Vyr_Reset_CaptchaItem/Input")), "2");
  EXPECT_EQ(VyrUtils::getText(StageNode::Find("Vyr_Reset_PwdItem/Input")), "");
}

TEST_F(AccountTest, AChargeOutlivesItsPanelAndPaysTheServersAmount) {
  server.Serve("/pay/createOrder", R"({"status":1,"data":{"cp_order":"o1","amount":500}})");
  server.Serve("/gen", R"({"status":1,"data":"signed"})");
  VyrChargeInfo info;
  info.Price = 1999;
  info.ProductName = "Gems";
  // Nobody is logged in yet, so this charge fails at once and sends no request; the first request
  // seen below belongs to the second charge.
  sdk.charge(info);
  VyrUser::uid = VyrUser::token = "u";
  sdk.charge(info);
  Replay("click Vyr_PAY_ALI");
  ASSERT_TRUE(StepUntil([&] { return !java->Calls("aliPay").empty(); }));

  EXPECT_EQ(server.Requests().at(0).query, "open_id=u&real_money=1999&pay_type=online&pid=6507");
  // The order was asked for at the game's price of 1999, but the server answered with 500, and
  // that is the amount to be signed.
  EXPECT_EQ(server.Requests().at(1).query,
            "pay_type=online&pid=6507&gid=88&channel=ali&name=Gems&money=500&cp_order=o1&type=sdk");
  EXPECT_EQ(java->Calls("aliPay")[0][0].ToText(),
            R"({"orderId":"o1","extras":"","aliOrderInfo":"signed"})");
  // A success message without "extras" is logged as an error and gives the game no result, so "o1"
  // is heard once, from the complete message below.
  StageNode::SendMessageTo("vyr_pay_game_object", "paySuc", R"({"orderId":"o1"})");
  ExpectError("extras");
  StageNode::SendMessageTo("vyr_pay_game_object", "paySuc", R"({"orderId":"o1","extras":""})");
  EXPECT_EQ(heard, (Lines{"用户未登录，充值失败", "o1"}));
}

TEST_F(AccountTest, AWeChatChargeHandsOverTheAppsKeysAndEachEndingHasItsOwnMessage) {
  // No charge has begun, so this cancel adds nothing: the list at the end starts with the cancel
  // of o2.
  StageNode::SendMessageTo("vyr_pay_game_object", "payCancel", R"({"orderId":"early"})");
  VyrUser::uid = VyrUser::token = "u";
  VyrChargeInfo info;
  info.Price = 600;
  server.Serve("/pay/createOrder", R"({"status":1,"data":{"cp_order":"o2","amount":600}})");
  server.Serve("/gen", R"({"status":1,"data":{"appid":"a","partnerid":"p","prepayid":"r",)"
                       R"("package":"k","noncestr":"n","timestamp":12,"sign":"s"}})");
  sdk.charge(info);
  Step();
  // Prices are in hundredths, so 600 is shown as 6.
  EXPECT_EQ(VyrUtils::getText(StageNode::Find("Vyr_PAY_Money/Vyr_Moeny_Input")), "6");
  Replay("click Vyr_PAY_WX");
  ASSERT_TRUE(StepUntil([&] { return !java->Calls("wxPay").empty(); }));
  EXPECT_THAT(server.Requests().at(1).query, testing::HasSubstr("&channel=wx&"));
  // The server's keys are renamed for the Java side, and the numeric timestamp 12 becomes the text
  // "12".
  EXPECT_EQ(java->Calls("wxPay")[0][0].ToText(),
            R"({"orderId":"o2","extras":"","appId":"a","partnerId":"p","prepayId":"r",)"
            R"("packageValue":"k","nonceStr":"n","timeStamp":"12","sign":"s"})");
  StageNode::SendMessageTo("vyr_pay_game_object", "payCancel", R"({"orderId":"o2"})");
  StageNode::SendMessageTo("vyr_pay_game_object", "payFail", R"({"orderId":"o2","msg":"x"})");

  // The player closes the panel; then the account server lacks a key, and then it fails.
  sdk.charge(info);
  Replay("click Vyr_Close_Btn");
  server.Serve("/pay/createOrder", R"({"status":1})");
  sdk.charge(info);
  Replay("click Vyr_PAY_ALI");
  // Waits for the error before the reply is changed, so that this order is sure to have met the
  // reply without data.
  ASSERT_TRUE(StepUntil([&] { return Contains(ConsoleText(), "no 'data'"); }));
  ExpectError("no 'data'");
  server.Reply("/pay/createOrder", {.status = 500});
  sdk.charge(info);
  Replay("click Vyr_PAY_ALI");
  ASSERT_TRUE(StepUntil([&] { return heard.size() == 4; }));
  EXPECT_EQ(heard, (Lines{"支付失败，用户取消支付", "支付失败，创建订单错误",
                          "支付失败，用户取消订单", "支付失败，创建订单错误"}));
}

TEST_F(AccountTest, ABalanceIsSignedWithTheUsersIdAndTheKey) {
  VyrUser::uid = "u9";
  server.Serve("/KvAccount/getmoney", R"({"s":1,"d":{"money":12}})");
  sdk.getBalance();
  ASSERT_TRUE(StepUntil([&] { return !heard.empty(); }));
  // The signature is the MD5 of the user id with the key appended directly, without a separator.
  EXPECT_EQ(server.Requests().at(0).query, "open_id=u9&sign=" + Md5Hex("u9" + VyrConstants::key));
  server.Reply("/KvAccount/getmoney", {.status = 500});
  sdk.getBalance();
  ASSERT_TRUE(StepUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard[0], "12");
  EXPECT_THAT(heard[1], testing::HasSubstr("500"));
}

}  // namespace
}  // namespace ostrel::sdk
