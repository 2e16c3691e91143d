/*
 * Times a server list from the service's request until Lua has heard of it, against parsing and
 * writing the same rows. A test server answers any path with 5,000 rows, and a scripted publisher
 * stands in for the platform's. The Lua callback counts the results with code 1201, and that count
 * tells a run that its list has arrived, so the callback must be set before the first request.
 */
#include "kit/engine_test.h"
#include "kit/figure.h"
#include "kit/http_test_server.h"
#include "kit/scripted_publisher.h"
#include "sdk/bridge/sdk_interface_callback.h"
#include "sdk/services/server_info_handler.h"
#include "sdk/tovin_sdk.h"
#include "sdk_infra/state/shared_state.h"

namespace ostrel::sdk {
namespace {

using ServerList = kit::EngineTest;

TEST_F(ServerList, FromReplyToLua) {
  Json rows = Json::Array();
  for (int i = 0; i < 5000; ++i) {
    rows.Add(Json::Array({std::to_string(i), i, fmt::format("Server {}", i), 1, 1700000000 + i}));
  }
  const Json header = Json::Array({"server_id", "game_server_id", "name", "state", "open_time"});
  Json data = Json::Object({{"server_header", header}, {"server_list", rows}, {"rnd_num", 1}});
  kit::HttpTestServer server;
  server.Serve("*", Json::Object({{"status", 1}, {"msg", ""}, {"data", data}}).Dump());
  // Made once, outside the timing, so that the baseline parses the rows in the form DealServerList
  // gives them.
  const std::string objects = ServerInfoHandler::DealServerList(data).Dump();

  JavaBridge::Install(New<kit::ScriptedPublisher>(server.Url()));
  RunLua(R"(Lists = 0
    Host.SdkInterface.Instance:SetLuaCallBack({}, function(_, code)
      if code == 1201 then Lists = Lists + 1 end
    end))");
  TovinSDK::SetListener(New<NivGameSDKListner>());
  TovinSDK::Init(false, "");
  kit::ScriptedPublisher::Send(101, "");
  sdk_infra::TovinSDKCache::tovin_uid = sdk_infra::TovinSDKCache::channel_uid = "1";

  // Past the facade, which would space the requests 3 s apart.
  const auto service = New<ServerInfoHandler>();
  // Kept across the runs, as Lists is: the third run waits for 3, so an earlier list cannot end
  // it.
  int lists = 0;
  bench::Compare(
      "5,000 servers from reply to Lua / parsing and writing them", 4,
      [&] {
        service->GetServerList(false);
        ++lists;
        ASSERT_TRUE(StepUntil([&] { return EvalLua("Lists").As<int>() == lists; }));
      },
      [&] { bench::DoNotOptimize(Json::Parse(objects).Dump()); });
}

}  // namespace
}  // namespace ostrel::sdk
