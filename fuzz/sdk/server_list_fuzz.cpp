#include <cstdlib>

#include "sdk/services/server_info_handler.h"
#include "sdk_infra/state/shared_state.h"

using namespace ostrel;

// A reply is refused with an Error, or gives a list that the scripts can read.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
  auto reply = sdk_infra::TovinNetworkBean::Parse({data, size});
  std::string servers;
  try {
    servers = sdk::ServerInfoHandler::DealServerList(reply.Data).Dump();
  } catch (const Error&) {
    return 0;
  }
  if (!Json::Parse(servers).IsArray()) std::abort();
  return 0;
}
