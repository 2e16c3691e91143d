/*
 * Runs the SDK from its start to a payment and checks the numbered results that it reports.
 * Service requests go to a local HTTP server and channel calls to a scripted Java publisher, whose
 * answers come back in through ScriptedPublisher::Send. Results collect in the queue `results`,
 * from which Next takes one at a time, stepping the engine until there is one. Start,
 * StartAndLogIn and EnterShop build on one another, so a test calls the one that reaches the state
 * it needs. Where requests overlap, a gate holds one reply back to force the order in which they
 * finish.
 */
#include <deque>

#include "base/clock.h"
#include "base/crypto.h"
#include "engine/canvas/text.h"
#include "engine/device/application.h"
#include "engine/device/preferences.h"
#include "kit/engine_test.h"
#include "kit/http_test_server.h"
#include "kit/scripted_publisher.h"
#include "sdk/account/vyr_sdk.h"
#include "sdk/bridge/sdk_interface_callback.h"
#include "sdk/channels/default_channel.h"
#include "sdk/tovin_sdk.h"
#include "sdk/tovin_sdk_impl.h"
#include "sdk_infra/panels/real_name.h"
#include "sdk_infra/state/shared_state.h"
#include "sdk_infra/text/localization.h"

namespace ostrel::sdk {
namespace {

using namespace sdk_infra;
using kit::ScriptedPublisher;
using testing::HasSubstr;
using testing::Not;
using Result = std::pair<int, std::string>;

constexpr auto kTokenKey = "auto_login_token";
// Ids and prices come both as numbers and as text, and both forms must be read. The third product
// has a fractional price and lacks the other fields; an order for it fails with CREATE_ORDER_FAIL.
constexpr auto kProducts =
    R"([{"id":1001,"price":"650","product_id":"p.a","name":"Gems","desc":"d","currency":"CNY"},)"
    R"({"id":"2","price":100,"product_id":"p.b","name":"Gold","desc":"d","currency":"CNY"},)"
    R"({"id":"bad","price":"1.5"}])";

// For example, Api("login") gives /api/p100/login/o_system/android.
std::string Api(std::string_view service) {
  return fmt::format("/api/p100/{}/o_system/android", service);
}

// `data` is inserted as raw JSON, so Ok("null") is a success whose data is null, and a text would
// need its own quotes.
std::string Ok(std::string_view data) {
  return fmt::format(R"({{"status":1,"msg":"","data":{}}})", data);
}

// Tests look for the message "no" to tell the server's own text from one that the SDK supplies.
std::string Refusal(int status) {
  return fmt::format(R"({{"status":{},"msg":"no","data":null}})", status);
}

// Credentials in these tests contain the word SECRET, so that a single search of the console shows
// whether one was logged. Keep the word in any new one.
std::string LoginReply(std::string_view info = "{}", std::string_view loginToken = "") {
  return Ok(fmt::format(R"({{"game_id":7,"tovin_uid":"u1","channel_uid":"c1",)"
                        R"("tovin_token":"SECRET1","login_token":"{}","info":{}}})",
                        loginToken, info));
}

// Three parts joined by dots, like a JSON Web Token. The middle one is real: Base64 of the expiry
// in Unix seconds, `seconds` from now.
std::string TokenExpiringIn(int seconds) {
  return "h." + ToBase64(fmt::format(R"({{"exp":{}}})", UnixSeconds() + seconds)) + ".SECRET2";
}

// RoleInfo is a text that itself holds JSON, not a nested object. The order id is derived from the
// product's: Purchase("2") carries cp2.
std::string Purchase(std::string_view id) {
  return Json::Object({{"Id", id},
                       {"CoinNum", 60},
                       {"CpExtra", ""},
                       {"CpOrderId", fmt::format("cp{}", id)},
                       {"RoleInfo", R"({"RoleId":"r1","RoleName":"Ann","RoleLevel":3,"ServerId":"1",
                          "ServerName":"A","VipLevel":0,"Power":9,"MoneyNum":5,"CreateRoleTime":1,
                          "Extra":""})"}})
      .Dump();
}

// The text is looked up in the language in force at the time of the call. One that is no key comes
// back unchanged, which lets the failure table below pass "no" through here as well.
Result Keyed(int code, std::string_view key) {
  return {code, TovinLocalizationManager::GetLocalText(key)};
}

class SdkTest : public kit::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SdkInterfaceCallBack::InitSingleton(true);
    // Installed before a test starts the SDK, so that the very first result lands in the queue.
    SdkInterfaceCallBack::Instance()->SetHostsideCallBack(
        [this](int code, const std::string& data) {
          results.emplace_back(code, data);
          return true;
        });
    TovinSDK::SetListener(New<NivGameSDKListner>());
    server.Serve(Api("login_three"), LoginReply());
    // The channel logs in at once by default: its result 111 is sent from inside the call. A test
    // that needs another course replaces the answer.
    java->answers["login"] = [](Args) {
      ScriptedPublisher::Send(111, R"({"uid":"c1","token":"SECRET3"})");
      return Value();
    };
    // Echoes the list it was given, so that result 1501 shows exactly what the SDK handed to the
    // channel.
    java->answers["dealProductList"] = [](Args list) {
      ScriptedPublisher::Send(1501, list[0].ToText());
      return Value();
    };
  }

  void Start() {
    JavaBridge::Install(java);
    TovinSDK::Init(true, "");
    // Init alone gives no result; the channel's own 101 completes the start. The result is taken
    // from the queue here, so a test begins with an empty one.
    ScriptedPublisher::Send(101, "");
    ASSERT_EQ(Next(), Keyed(101, "INIT_SUC"));
  }

  void StartAndLogIn() {
    Start();
    TovinSDK::LoginChannel();
    ASSERT_EQ(Next().first, 111);
  }

  void EnterShop() {
    StartAndLogIn();
    // Fills the cache directly with what a server list and a product list would have left there,
    // which spares the shop tests those requests.
    TovinSDKCache::server_id = "1";
    TovinSDKCache::Product_List = kProducts;
    server.Serve(Api("create_order"), Ok(R"({"order_id":"o1","extension":null})"));
  }

  Result Next() {
    // On a timeout the caller gets a pair that matches no expected result, so its comparison fails
    // with a readable text, and front() is not called on an empty queue.
    if (!StepUntil([&] { return !results.empty(); }, 20)) return {0, "no result"};
    const Result next = results.front();
    results.pop_front();
    return next;
  }

  kit::ServedRequest Last(const std::string& path) {
    const auto requests = server.Requests(path);
    // With no request for the path, the index wraps round to a huge number and at() throws, which
    // fails the test.
    return requests.at(requests.size() - 1);
  }

  static std::string TextAt(std::string_view path) {
    return StageNode::Find(path)->GetComponent<TextGraphic>()->GetText();
  }

  // Must stay declared before `java`, whose initializer asks the server for its address; members
  // are initialized in the order of their declaration.
  kit::HttpTestServer server;
  const Ref<ScriptedPublisher> java = New<ScriptedPublisher>(server.Url());
  std::deque<Result> results;
};

TEST_F(SdkTest, AScriptLogsInAndPaysThroughTheAndroidChannel) {
  Start();
  // Start has read its result through the host callback. From here on the results are meant for
  // the script's own callback, so the host's is removed.
  SdkInterfaceCallBack::Instance()->SetHostsideCallBack({});
  // The list arrives as a header row with the column names and one array of values per server. The
  // script expects it unfolded: ["1","g1"] becomes {"server_id":"1","game_server_id":"g1"}.
  server.Serve(Api("server_list"), Ok(R"({"server_header":["server_id","game_server_id"],
                                          "server_list":[["1","g1"]],"rnd_num":5})"));
  server.Serve("/roles/role/info", Ok(R"({"role_info_list":[{"id":"r1"}]})"));
  // The address already has a query, so the parameters must be appended with &, not with a second
  // question mark, and be escaped: the pair "b c" and "&" becomes b%20c=%26.
  server.Serve(Api("login"), Ok(R"({"game_login_url":"http://g/?x=1",
                                    "game_login_params":{"a":2,"b c":"&"}})"));
  server.Serve(Api("goods_list"), Ok(fmt::format(R"({{"product_list":{}}})", kProducts)));
  server.Serve(Api("create_order"), Ok(R"({"order_id":"o1","extension":{"k":1}})"));
  java->answers["pay"] = [](Args) {
    ScriptedPublisher::Send(121, "paid");
    return Value();
  };

  // The table `got` is both the callback's self and its queue. `expect` removes the first entry
  // after each call, so an extra or early result upsets the comparison that follows. The JSON sits
  // in Lua long brackets, which keep its quotes and backslashes as they are.
  RunLua("local purchase, products = [=[" + Purchase("1001") + "]=], [=[" + kProducts + R"(]=]
    local sdk, got = Host.SdkInterface.Instance, {}
    sdk:SetLuaCallBack(got, function(self, code, data) self[#self + 1] = code .. " " .. data end)
    local function expect(result, name, ...)
      if name then sdk:CallSdkInterface(name, {...}) end
      waitUntil(function() return got[1] ~= nil end)
      assertEqual(table.remove(got, 1), result)
    end
    expect('50 {"head":50,"body":"1"}')
    expect('111 {"game_id":7,"tovin_uid":"u1","channel_uid":"c1","info":{}}', "LoginChannel")
    expect('1201 {"server_list":[{"server_id":"1","game_server_id":"g1"}],"rnd_num":5,'
      .. '"role_info_list":[{"id":"r1"}],"recent_login_server_list":{}}', "GetServerList", true)
    expect('1401 {"game_login_url":"http://g/?x=1&a=2&b%20c=%26"}', "LoginServer", "1")
    expect('1501 {"product_list":' .. products .. '}', "GetProductList", 101, 103)
    expect('121 paid', "Pay", purchase)
    for _, kind in ipairs {"3", "4"} do
      sdk:CallSdkInterface("ReportRoleInfo", {kind, "r1", "Ann", "4", "1", "A", "0", "9", "100", "1", ""})
    end
    sdk:CallSdkInterface("ExtendFunc", {"share", '{"n":1}'})
    sdk:CallSdkInterface("getAppInfo", {})
    assertError(function() sdk:CallSdkInterface("GetProductList", {1 << 40}) end, "32 bits"))");
  ExpectError("tovinSdk can not get methond:");

  EXPECT_EQ(Last(Api("login_three")).Field("token"), "SECRET3");
  EXPECT_EQ(Last(Api("login")).Field("sdk_extension"), R"({"store":"s"})");
  EXPECT_THAT(Last(Api("goods_list")).body, HasSubstr("server_id=1&lang_code=zh-CN&currency=USD"));
  EXPECT_EQ(Last(Api("create_order")).Field("price"), "650");
  EXPECT_EQ(Last(Api("create_order")).Field("cp_extra"), std::nullopt);
  const Json paid = Json::Parse(java->Calls("pay").at(0).at(0).ToText());
  EXPECT_EQ(paid.At("orderId"), "o1");
  EXPECT_EQ(paid.At("extension").Dump(), R"({"k":1})");
  // The script passes n as the number 1, and the channel receives it as the text "1".
  EXPECT_EQ(java->Calls("extendFunc").at(0), (std::vector<Value>{"share", R"({"n":"1"})"}));
  EXPECT_EQ(java->Calls("submitExtraData").size(), 2u);

  const std::string report = "/roles/report/role_info";
  ASSERT_TRUE(StepUntil([&] { return !server.Requests(report).empty(); }));
  // The script reported the role twice, as kind "3" and as kind "4". Both reports reached the
  // channel, but one reached the server.
  EXPECT_EQ(server.Requests(report).size(), 1u);
  // The script named server "1"; its "g1" comes from the server list fetched earlier.
  EXPECT_EQ(Last(report).Field("game_server_id"), "g1");
  EXPECT_EQ(server.Requests("/roles/report/login").size(), 1u);
  EXPECT_THAT(ConsoleText(), Not(HasSubstr("SECRET")));
}

TEST_F(SdkTest, TheInitReplyFillsTheUrlTableOrFailsTheStart) {
  // The addresses are relative to this host. The table deliberately starts without
  // report_user_login_url, which the loop does not set.
  Json urls = Json::Object({{"host", server.Url()}});
  for (const auto& key : Split("login_three auto_login dynamic_update server_list server "
                               "login_server create_order payback goods_list notice_list "
                               "get_user_role_info get_lately_login report_user_role_info",
                               " ")) {
    urls.Set(key + "_url", "/" + key);
  }
  // Builds the reply anew on each call, so an address added to `urls` later is part of the next
  // one.
  const auto reply = [&] {
    return Ok(fmt::format(R"({{"channel_id":3,"extra":{{"a":1}},"urls":[{}]}})", urls.Dump()));
  };
  JavaBridge::Install(java);
  TovinSDK::Init(true, server.Url("/init"));
  // Sending 101 again repeats the init request without another Init, so each reply can be tried in
  // turn.
  const auto start = [&](const std::string& body) {
    server.Serve("/init", body);
    ScriptedPublisher::Send(101, "");
    return Next();
  };

  // A refusal shows the server's own text. A success without data, or one whose table lacks a
  // single address, gets the SDK's general text.
  EXPECT_EQ(start(Refusal(0)), Result(102, "no"));
  EXPECT_EQ(start(Ok("null")), Keyed(102, "INIT_FAIL"));
  EXPECT_EQ(start(reply()), Keyed(102, "INIT_FAIL"));
  urls.Set("report_user_login_url", "/report");
  // The one missing address is now there, and the same reply passes and hands its "extra" to the
  // game.
  EXPECT_EQ(start(reply()), Result(101, R"({"a":1})"));
  EXPECT_EQ(TovinSDKUrls::Pay_Callback_Url, server.Url("/payback"));
  EXPECT_EQ(TovinSDKCache::channel_id, "3");

  TovinSDK::GetInitExtraData();
  EXPECT_EQ(Next(), Result(2202, "url is null"));
  gameFolder.Write("secret.json", Ok("{}"));
  // A well-formed reply lies in the game folder, yet a file address still ends in the failure
  // code.
  TovinSDKUrls::Channel_Extra_Url = "file://" + Application::GetDataPath() + "/secret.json";
  TovinSDK::GetInitExtraData();
  EXPECT_EQ(Next().first, 2202);
}

TEST_F(SdkTest, EveryServiceAnswersABadReplyWithItsFailure) {
  struct Case {
    std::string path;
    // A plain function pointer, so the lambdas in the table cannot capture anything. A call must
    // lead to one result, because `ask` takes one and a second would be mistaken for the answer to
    // the next reply.
    void (*call)();
    int code;
    // Either the server's "no", where a service passes it on, or the key of the SDK's own text.
    const char* whenRefused;
    /// For a success without data; null where that passes.
    const char* whenEmpty;
  };
  const Case cases[] = {
      {Api("login_three"), &TovinSDK::LoginChannel, 112, "no", "LOGIN_FAIL"},
      {Api("server_list"), [] { TovinSDK::GetServerList(true); }, 1202, "no",
       "GET_SERVERLIST_FAIL"},
      {Api("server"), [] { TovinSDK::GetServer("1", {}); }, 2002, "GET_SERVERLIST_FAIL",
       "GET_SERVERLIST_FAIL"},
      {Api("server_user_num"), [] { TovinSDK::GetServerCharNum({"1"}); }, 2502,
       "GET_SERVERLIST_FAIL", "GET_SERVERLIST_FAIL"},
      {"/roles/role/lately", &TovinSDK::GetRecentServerAndRole, 2302,
       "GET_RECENT_SERVER_AND_ROLE_FAIL", "GET_RECENT_SERVER_AND_ROLE_FAIL"},
      {Api("login"), [] { TovinSDK::LoginServer("1"); }, 1402, "no", "LOGIN_FAIL"},
      {Api("notice_list"), [] { TovinSDK::GetGameNotices("en"); }, 1302, "no", nullptr},
      {Api("goods_list"), [] { TovinSDK::GetProductList("en"); }, 1502, "no", "数据解析错误"},
      {Api("create_order"), [] { TovinSDK::Pay(Purchase("2")); }, 122, "CREATE_ORDER_FAIL",
       "CREATE_ORDER_FAIL"},
      {"/roles/role/unbind_role", [] { TovinSDK::UnbindCharacter("1", "r", "p"); }, 2402,
       "UNBIND_CHARACTER_FAIL", nullptr},
      {Api("delete_account"), &TovinSDK::DeleteAccount, 2602, "DELETE_ACCOUNT_FAIL", nullptr},
  };
  EnterShop();
  for (const Case& one : cases) {
    SCOPED_TRACE(one.path);
    const auto ask = [&](const kit::HttpReply& reply) {
      server.Reply(one.path, reply);
      one.call();
      return Next();
    };
    // For a status of 500 and for a body that is no JSON, the code alone is compared, since the
    // message may vary. For the refusal and the empty data, the text counts as well.
    EXPECT_EQ(ask({500}).first, one.code);
    EXPECT_EQ(ask({200, "<html>"}).first, one.code);
    EXPECT_EQ(ask({200, Refusal(0)}), Keyed(one.code, one.whenRefused));
    if (one.whenEmpty) EXPECT_EQ(ask({200, Ok("[]")}), Keyed(one.code, one.whenEmpty));
  }
  EXPECT_EQ(TakeErrors().size(), 1u) << "only the unusable order is a console error";
}

TEST_F(SdkTest, AFailedLoginIsRetriedOnceForEachLoginWhileATokenIsStored) {
  Start();
  // The reply carries a login token to store but also blocks the player, so each attempt ends as a
  // failed login.
  server.Serve(Api("login_three"),
               LoginReply(R"({"fangchenmi_switch":1,"fangchenmi_block":1})", "t"));
  // The numbers are running totals of channel logins: 2 after the first round and 4 after the
  // second. The second round is thus retried like the first, and the token must be gone once the
  // failure has been reported.
  for (size_t logins : {2u, 4u}) {
    TovinSDK::LoginChannel();
    TovinSDK::LoginChannel();
    EXPECT_EQ(Next(), Keyed(112, "LOGIN_DISABLE"));
    EXPECT_EQ(java->Calls("login").size(), logins);
    EXPECT_FALSE(Preferences::HasKey(kTokenKey));
  }
}

TEST_F(SdkTest, AStoredTokenLogsInOnlyWhileItIsGood) {
  struct Case {
    const char* setting;
    std::string token;
    bool serverAccepts, usesChannel, keepsToken;
  };
  // In row order: a token with 900 seconds left logs in without the channel; the setting "true"
  // does not count as "1", so the channel is used and the token kept; 200 seconds are too few, and
  // the token is dropped; a token that the server refuses is dropped too; an unreadable one is
  // kept, but logs an error.
  const Case cases[] = {{"1", TokenExpiringIn(900), true, false, true},
                        {"true", TokenExpiringIn(900), true, true, true},
                        {"1", TokenExpiringIn(200), true, true, false},
                        {"1", TokenExpiringIn(900), false, true, false},
                        {"1", "SECRET4", true, true, true}};
  Start();
  for (const Case& one : cases) {
    SCOPED_TRACE(&one - cases);
    java->Returns("getTovinSDKParam", one.setting);
    Preferences::SetString(kTokenKey, one.token);
    server.Serve(Api("auto_login"), one.serverAccepts ? LoginReply() : Refusal(0));
    // The publisher's calls add up over the rows, so a row is judged by whether the count grew.
    const size_t before = java->Calls("login").size();
    TovinSDK::LoginChannel();
    // Each row ends in a successful login; what differs is the way there and what becomes of the
    // token.
    EXPECT_EQ(Next().first, 111);
    EXPECT_EQ(java->Calls("login").size() > before, one.usesChannel);
    EXPECT_EQ(Preferences::HasKey(kTokenKey), one.keepsToken);
  }
  ExpectError("stored login token");
  EXPECT_THAT(ConsoleText(), Not(HasSubstr("SECRET")));
}

TEST_F(SdkTest, RealNameSuccessRepeatsTheAutoLoginThatAskedForIt) {
  Start();
  java->Returns("getTovinSDKParam", "1");
  Preferences::SetString(kTokenKey, TokenExpiringIn(900));
  // The login succeeds, but its info asks for a real name and gives the addresses to check it
  // with.
  const Json unverified = Json::Object({{"realname_switch", 1},
                                        {"crc", "c"},
                                        {"fangchenmi_flag", 0},
                                        {"real_name_url", server.Url("/verify")},
                                        {"real_name_status_url", server.Url("/status")}});
  // The first automatic login gets the reply that asks for the name, and the repeated one gets a
  // plain success.
  server.ReplyInTurn(Api("auto_login"),
                     {{200, LoginReply(unverified.Dump())}, {200, LoginReply()}});
  server.Serve("/verify", Ok(R"({"flag":1,"crc":"d"})"));

  TovinSDK::LoginChannel();
  ASSERT_TRUE(StepUntil([] { return static_cast<bool>(TovinRealName::Existing()); }));
  // The first login was accepted, but its result must be held back while the panel is open.
  EXPECT_TRUE(results.empty());
  Replay("click NameInput\ntext Ann\nclick CardInput\ntext 11010119900101123X\nclick SubmitBtn");
  EXPECT_EQ(Next().first, 111);
  // The repeat has to use the stored token again; falling back to the channel would also give 111
  // and pass the check above.
  EXPECT_TRUE(java->Calls("login").empty());
  EXPECT_THAT(ConsoleText(), Not(HasSubstr("11010119900101123X")));
}

TEST_F(SdkTest, RecentRolesKeepOnlyTheServersThatAnswer) {
  StartAndLogIn();
  // Servers 1, 2 and 3 are recent, but the server service answers for 3 and 1 alone. Server 2
  // therefore vanishes from the recent list, and its role goes with it. Ids are matched across
  // types: the number 3 in one reply fits the text "3" in the other.
  server.Serve("/roles/role/lately", Ok(R"({"first_server_id":1,
    "recent_login_server_list":["1","2","3"],"role_info_list":[{"server_id":2},{"server_id":"3"}]})"));
  server.Serve(Api("server"), Ok(R"({"server_list":[{"server_id":3},{"server_id":1}]})"));
  TovinSDK::GetRecentServerAndRole();
  EXPECT_EQ(Next(), Result(2301, R"({"server_list":[{"server_id":3},{"server_id":1}],)"
                                 R"("role_info_list":[{"server_id":"3"}],)"
                                 R"("recent_login_server_list":["1","3"]})"));
  // The ids are asked for from last to first, and 1 appears once although first_server_id names it
  // too.
  EXPECT_EQ(Last(Api("server")).Field("server_id"), "3,2,1");

  // A blank id among the others fails the whole call and logs an error.
  TovinSDK::GetServer("1", {"2", ""});
  EXPECT_EQ(Next().first, 2002);
  ExpectError("otherIds");
  // Six ids are given and the first five are sent; the sixth is left out without a failure.
  TovinSDK::GetServer("1", {"2", "3", "4", "5", "6"});
  EXPECT_EQ(Next().first, 2001);
  EXPECT_EQ(Last(Api("server")).Field("server_id"), "1,2,3,4,5");
}

TEST_F(SdkTest, AServerListKeepsItsAnswerWhenALaterOneFails) {
  StartAndLogIn();
  const kit::Gate gate = server.NewGate();
  server.Inject("/roles/role/info", {.stall = gate});
  server.Serve("/roles/role/info", Ok(R"({"role_info_list":[]})"));
  server.Serve(Api("server_list"), Ok(R"({"server_list":[{"server_id":"1"}],"rnd_num":5})"));
  // Both requests go through this one handler, so anything it kept for the request in progress
  // would be overwritten by the second.
  const auto servers = New<ServerInfoHandler>();
  servers->GetServerList(true);
  // The role request follows the server list, so once it is seen, the first list has been
  // received. Changing the list's reply any earlier could fail the first request instead of the
  // second.
  ASSERT_TRUE(StepUntil([&] { return !server.Requests("/roles/role/info").empty(); }));

  server.Serve(Api("server_list"), Refusal(0));
  servers->GetServerList(true);
  // The later request fails while the earlier one still waits at the gate; that one must
  // afterwards report its own list, not the failure.
  EXPECT_EQ(Next(), Result(1202, "no"));
  gate.Open();
  EXPECT_EQ(Next(), Result(1201, R"({"server_list":[{"server_id":"1"}],"rnd_num":5,)"
                                 R"("role_info_list":[],"recent_login_server_list":{}})"));
}

TEST_F(SdkTest, RecentRolesKeepTheRolesOfTheirOwnRequest) {
  StartAndLogIn();
  const auto lately = [](const char* role) {
    return Ok(fmt::format(R"({{"first_server_id":"1","recent_login_server_list":["1"],)"
                          R"("role_info_list":[{{"server_id":"1","id":"{}"}}]}})",
                          role));
  };
  const kit::Gate gate = server.NewGate();
  // The stall catches the first request alone: the second is answered while the gate is still
  // shut.
  server.Inject(Api("server"), {.stall = gate});
  server.Serve(Api("server"), Ok(R"({"server_list":[{"server_id":"1"}]})"));
  server.Serve("/roles/role/lately", lately("a"));
  const auto servers = New<ServerInfoHandler>();
  servers->GetRecentServerAndRole();
  ASSERT_TRUE(StepUntil([&] { return !server.Requests(Api("server")).empty(); }));

  server.Serve("/roles/role/lately", lately("b"));
  servers->GetRecentServerAndRole();
  const auto answer = [](const char* role) {
    return Result(2301, fmt::format(R"({{"server_list":[{{"server_id":"1"}}],)"
                                    R"("role_info_list":[{{"server_id":"1","id":"{}"}}],)"
                                    R"("recent_login_server_list":["1"]}})",
                                    role));
  };
  EXPECT_EQ(Next(), answer("b"));
  gate.Open();
  // The reply held back belongs to the first request, so it must be joined with role "a", though
  // "b" has been read since.
  EXPECT_EQ(Next(), answer("a"));
}

TEST_F(SdkTest, ALateRoleCountIsNotCachedUnderAnotherRequestsIds) {
  StartAndLogIn();
  const kit::Gate gate = server.NewGate();
  // Ids that arrive as "1" wait at the gate while others are answered at once. The count is sent
  // as a JSON text, and the result is expected to hold it as an object.
  server.Handle(Api("server_user_num"), [gate](const kit::ServedRequest& request) {
    const std::string id = *request.Field("game_server_ids");
    if (id == "1") gate.Pass();
    return kit::HttpReply{200, Ok(Json::Object({{id, R"({"n":4})"}}).Dump())};
  });
  const Result second(2501, R"({"2":{"n":4}})");
  TovinSDK::GetServerCharNum({"1"});
  TovinSDK::GetServerCharNum({"2"});
  EXPECT_EQ(Next(), second);
  gate.Open();
  EXPECT_EQ(Next(), Result(2501, R"({"1":{"n":4}})"));
  // Asks again for the ids answered first. The late answer for "1" came in between, so a cache
  // that took it for the latest request's would now give the wrong server; the two requests
  // counted below show that this answer came from the cache.
  TovinSDK::GetServerCharNum({"2"});
  EXPECT_EQ(Next(), second);
  EXPECT_EQ(server.Requests(Api("server_user_num")).size(), 2u);
}

TEST_F(SdkTest, EachOrderPaysForItsOwnPurchaseAndBadOnesAreRefused) {
  EnterShop();
  const kit::Gate gate = server.NewGate();
  // Both orders wait at the gate, so the two purchases are under way together. The order id
  // repeats the product id, so a purchase paired with the other's order shows up as a mismatch
  // between `id` and `orderId`.
  server.Handle(Api("create_order"), [gate](const kit::ServedRequest& request) {
    gate.Pass();
    const Json order = Json::Object({{"order_id", request.Field("id")}, {"extension", nullptr}});
    return kit::HttpReply{200, Ok(order.Dump())};
  });
  for (const char* id : {"1001", "2"}) {
    TovinSDK::Pay(Purchase(id));
    Step(2);
  }
  gate.Open();
  ASSERT_TRUE(StepUntil([&] { return java->Calls("pay").size() == 2; }));
  for (const auto& call : java->Calls("pay")) {
    const Json paid = Json::Parse(call.at(0).ToText());
    EXPECT_EQ(paid.At("id"), paid.At("orderId"));
  }

  // The server now refuses with 1101, which has a text of its own. That text therefore proves that
  // an order got as far as the server, while the unknown, blank and unusable products fail with
  // others.
  server.Serve(Api("create_order"), Refusal(1101));
  for (const auto& [id, key] : {std::pair("2", "PAY_FAIL_16"),
                                {"9", "PRODUCT_INVALID"},
                                {" ", "PRODUCT_INVALID"},
                                {"bad", "CREATE_ORDER_FAIL"}}) {
    TovinSDK::Pay(Purchase(id));
    EXPECT_EQ(Next(), Keyed(122, key)) << id;
  }
  Json roleAsObject = Json::Parse(Purchase("2"));
  // Replaces the text with the object that it holds. The server's refusal below shows that this
  // form of RoleInfo is accepted as well.
  roleAsObject.Set("RoleInfo", Json::Parse(roleAsObject.At("RoleInfo").AsText()));
  TovinSDK::Pay(roleAsObject.Dump());
  EXPECT_EQ(Next(), Keyed(122, "PAY_FAIL_16"));
  ExpectError("FormatError");
}

TEST_F(SdkTest, WhatTheChannelDoesNotSupportIsDoneByTheSdk) {
  StartAndLogIn();
  // A channel that cannot log out leaves it to the SDK, which reports the success itself without
  // calling the channel. The next request is then refused for want of a login.
  java->Returns("isSupportLogout", false);
  TovinSDK::Logout();
  EXPECT_EQ(Next(), Keyed(161, "LOGOUT_SUC"));
  EXPECT_TRUE(java->Calls("logout").empty());
  TovinSDK::GetServerList(false);
  EXPECT_EQ(Next(), Keyed(1202, "NEED_LOGIN"));

  // A Java side that lacks the method altogether must count as one that does not support leaving,
  // so the SDK shows its own dialog.
  java->answers["isSupportExit"] = [](Args) -> Value {
    Throw(ErrorKind::NotSupported, "no method");
  };
  // Here the left button cancels and the right one quits. The default channel's dialogs have them
  // the other way round.
  Replay("key Home\nclick LeftBtn");
  EXPECT_EQ(Next(), Keyed(142, "EXIT_CANCEL"));
  EXPECT_FALSE(Application::IsQuitRequested());
  Replay("key Home\nclick RightBtn");
  EXPECT_EQ(Next(), Keyed(141, "EXIT_SUC"));
  EXPECT_TRUE(Application::IsQuitRequested());
  ExpectError("no method");
}

TEST_F(SdkTest, TheDefaultChannelAnswersWhatNeedsNoServer) {
  Start();
  // Created and called directly, so these answers come from the channel itself and not from the
  // scripted Java side.
  const auto channel = New<TovinSDKDefault>();
  // This one name gets a fixed sample answer; another name, as below, is echoed together with its
  // arguments.
  channel->ExtendFunc("此处是扩展方法名", Json::Object());
  EXPECT_EQ(Next(), Result(151, "此处是该扩展方法的模拟返回值"));
  channel->ExtendFunc("share", Json::Object({{"n", "1"}}));
  EXPECT_EQ(Next(), Result(151, R"(调用扩展方法【share】成功，参数列表：{"n":"1"})"));
  channel->DealProductList(kProducts);
  EXPECT_EQ(Next(), Result(1501, kProducts));

  // Serves for its RoleInfo alone; product "1" is not in the list, and nothing is bought.
  const Json purchase = Json::Parse(Purchase("1"));
  channel->ReportRoleInfoToChannel(
      *TovinSDKImpl::EncodeRoleInfo(purchase.At("RoleInfo").AsText(), false));
  EXPECT_EQ(Next(), Result(1601, "提交游戏数据成功！"));
  EXPECT_THAT(
      ConsoleText(),
      HasSubstr("您正在进行数据提交，数据内容：RoleId=r1 RoleLevel=3 RoleName=Ann ServerId=1 "
                "ServerName=A VipLevel=0 Power=9 CreateRoleTime=1 Extra= MoneyNum=5 "));

  // A remembered automatic login must survive closing the dialog and be forgotten after a
  // confirmed logout.
  Preferences::SetInt(VyrSDK::kAutoLoginKey, 1);
  EXPECT_TRUE(channel->Logout());
  Replay("click RightBtn");
  EXPECT_TRUE(Preferences::HasKey(VyrSDK::kAutoLoginKey));
  EXPECT_TRUE(channel->Logout());
  Replay("click LeftBtn");
  EXPECT_EQ(Next(), Keyed(161, "LOGOUT_SUC"));
  EXPECT_TRUE(results.empty()) << "the right button only closes the dialog";
  EXPECT_FALSE(Preferences::HasKey(VyrSDK::kAutoLoginKey));
}

TEST_F(SdkTest, TheDefaultChannelReportsOnlyAConfirmedPurchaseAsPaid) {
  Start();
  // The expected texts are Chinese, and Keyed looks its own up in the current language.
  sdk_infra::TovinLocalizationManager::SetLanguage("zh-CN");
  const auto channel = New<TovinSDKDefault>();
  const Json product = Json::Parse(kProducts).At(size_t{0});
  const auto purchase = New<TovinPayInfo>();
  purchase->OrderId = "o1";
  purchase->Price = 650;
  purchase->RoleInfo = New<TovinRoleInfo>();

  // In debug mode a panel with the details of the order opens. Without it, further down, there is
  // a short question with the price in yuan: 650 is shown as 6.5.
  channel->Pay(purchase, product);
  EXPECT_THAT(TextAt("PayPanel/TextPanel/Text"), HasSubstr("\nOrderId=o1\nPrice=650\n"));
  Replay("click CancelBt");
  EXPECT_EQ(Next(), Keyed(122, "PAY_CANCEL"));
  channel->Pay(purchase, product);
  Replay("click PayConfirm");
  EXPECT_EQ(Next(), Keyed(121, "PAY_SUC"));
  EXPECT_FALSE(StageNode::Find("PayPanel"));

  TovinSDK::IsDebug = false;
  channel->Pay(purchase, product);
  EXPECT_EQ(TextAt("Tips"), "确定花费6.5元购买Gems？");
  Replay("click Confirm");
  EXPECT_EQ(Next(), Keyed(121, "PAY_SUC"));
  // Three purchases were begun and two confirmed, so a third request would mean that the cancelled
  // one was reported as paid.
  ASSERT_TRUE(StepUntil([&] { return server.Requests(Api("payback")).size() == 2; }));
  EXPECT_THAT(Last(Api("payback")).body, testing::StartsWith("order_id=o1&money=650"));
}

/// The language stored before the start, if any, and the SDK's first toast with its language.
struct FirstToast {
  // Null where nothing was stored, which is not the same as an empty text.
  const char* stored;
  std::string text;
  std::string language;
};

// GoogleTest finds this by its name and uses it to describe the parameter in its messages.
void PrintTo(const FirstToast& toast, std::ostream* out) {
  *out << (toast.stored ? toast.stored : "no language") << " stored";
}

class SdkFirstToast : public SdkTest, public testing::WithParamInterface<FirstToast> {};

// On an English device, a game that launches in Chinese gets the SDK's first toast, the warning of
// the default channel, in Chinese; a language already chosen stays. The launch language is no
// choice: it is not stored, so that a later launch in another language is followed.
TEST_P(SdkFirstToast, SpeaksTheLanguageThatTheGameLaunchesIn) {
  // Makes the device English, overwriting any earlier value, so that a Chinese toast can come from
  // the launch language alone.
  setenv("LC_ALL", "en_US.UTF-8", 1);
  // The launcher has to set the game's language before Init, which shows the toast.
  Spawn(R"({"components": [{"type": "Launcher", "appName": "", "logLevel": "Off",
      "configPackage": {"configrations": [{"type": "LocalizationConfigration",
          "name": "Localization", "usedLang": "zh-CN"}]}}]})");
  if (GetParam().stored) {
    Preferences::SetString(TovinLocalizationManager::CACHE_LANGUAGE, GetParam().stored);
  }
  // Unlike Start, this installs no Java bridge, so the SDK falls back to the default channel and
  // its warning.
  TovinSDK::Init(true, "");
  Step();
  EXPECT_EQ(TextAt("Tips/Text"), GetParam().text);
  EXPECT_EQ(TovinLocalizationManager::GetLanguage(), GetParam().language);
  EXPECT_EQ(Preferences::HasKey(TovinLocalizationManager::CACHE_LANGUAGE),
            GetParam().stored != nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Sdk, SdkFirstToast,
    testing::Values(
        FirstToast{nullptr, "未找到TovinSDK的native代码，执行默认渠道逻辑！！", "zh-CN"},
        FirstToast{"en", "The SDK's native code was not found; the default channel runs.", "en"}));

TEST_F(SdkTest, TheDefaultChannelsPanelsSpeakTheSdksLanguage) {
  using sdk_infra::TovinLocalizationManager;
  Start();
  const auto channel = New<TovinSDKDefault>();
  const Json product = Json::Parse(kProducts).At(size_t{0});
  const auto purchase = New<TovinPayInfo>();
  purchase->RoleInfo = New<TovinRoleInfo>();
  TovinLocalizationManager::SetLanguage("en");

  channel->Pay(purchase, product);
  EXPECT_THAT(TextAt("PayPanel/TextPanel/Text"),
              testing::AllOf(testing::StartsWith("You are making a purchase. The product:\n"),
                             HasSubstr("\nThe character:\nRoleId=")));
  EXPECT_EQ(TextAt("PayPanel/PayConfirm/Text"), "Confirm payment");
  EXPECT_EQ(TextAt("PayPanel/CancelBt/Text"), "Cancel");
  Replay("click CancelBt");
  EXPECT_EQ(Next(), Keyed(122, "PAY_CANCEL"));

  TovinSDK::IsDebug = false;
  channel->Pay(purchase, product);
  EXPECT_EQ(TextAt("Tips"), "Spend 6.5 yuan on Gems?");
  Replay("click Cancel");
  EXPECT_EQ(Next(), Keyed(122, "PAY_CANCEL"));

  // The two dialogs share their title and buttons, so the message is what tells them apart.
  const std::vector<std::string> exit = {"Exit", "My lord, the game is such fun. Why leave?",
                                         "Leave", "Stay"};
  const std::vector<std::string> logout = {"Exit", "Do you want to log out of this account?",
                                           "Leave", "Stay"};
  const auto dialog = [] {
    return std::vector<std::string>{TextAt("DialogPanel/Title"), TextAt("DialogPanel/Message"),
                                    TextAt("DialogPanel/LeftBtn/Text"),
                                    TextAt("DialogPanel/RightBtn/Text")};
  };
  channel->Exit();
  EXPECT_EQ(dialog(), exit);
  // Closes the dialog before the next one opens, because both are found under the same name.
  Replay("click RightBtn");
  channel->Logout();
  EXPECT_EQ(dialog(), logout);
  Replay("click RightBtn");

  // In Chinese, each is as written.
  TovinLocalizationManager::SetLanguage("zh-CN");
  TovinSDK::IsDebug = true;
  channel->Pay(purchase, product);
  EXPECT_THAT(TextAt("PayPanel/TextPanel/Text"),
              testing::StartsWith("您正在进行购买操作，购买商品信息如下：\n"));
  EXPECT_EQ(TextAt("PayPanel/PayConfirm/Text"), "确认支付");
  Replay("click CancelBt");
  channel->Exit();
  EXPECT_EQ(TextAt("DialogPanel/LeftBtn/Text"), "去意已决");
}

}  // namespace
}  // namespace ostrel::sdk
