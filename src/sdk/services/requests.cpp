/*
 * Turns a service call into one line for the caller: the handlers built here hold nothing but
 * result codes, and the reply's envelope is parsed when it arrives. The JSON helpers below them
 * throw on text of the wrong shape, so callers that must still answer the game catch the error.
 */
#include "sdk/services/requests.h"

#include "base/number.h"
#include "sdk_infra/http/network.h"
#include "sdk_infra/results/listener_handler.h"
#include "sdk_infra/state/shared_state.h"

namespace ostrel::sdk {

using namespace sdk_infra;

TextHandler SendTextAs(int code) {
  return [code](const std::string& text) { SendResult(code, text); };
}

TextHandler SendDataAs(int successCode, int failureCode) {
  return [=](const std::string& text) {
    const auto reply = TovinNetworkBean::Parse(text);
    if (!reply.IsSuccess()) return SendResult(failureCode, reply.Msg);
    // The data goes out as JSON text again, without the envelope around it.
    SendResult(successCode, reply.Data.Dump());
  };
}

void ServiceGet(const std::string& url, Spinner spinner, const TextHandler& onReply,
                const TextHandler& onError) {
  TovinNetwork::Instance()->DoGet(url, onReply, onError, spinner == Spinner::Shown, true);
}

void ServicePost(const std::string& url, Json parameters, Spinner spinner,
                 const TextHandler& onReply, const TextHandler& onError) {
  TovinNetwork::Instance()->DoPost(url, std::move(parameters), onReply, onError,
                                   spinner == Spinner::Shown, true);
}

Json ParseObject(std::string_view text) {
  Json parsed = Json::Parse(text);
  if (!parsed.IsObject()) Throw(ErrorKind::InvalidCast, "the text is no JSON object");
  return parsed;
}

int IntegerAt(const Json& object, std::string_view key) {
  return Parse<int>(object.At(key).Text());
}

// The values lose their JSON types: {"a": 1} becomes {"a": "1"}. A text that is no object throws
// in ParseObject before anything is copied.
Json ParseTextMembers(std::string_view text) {
  const Json parsed = ParseObject(text);
  Json texts = Json::Object();
  for (const auto& [key, value] : parsed.Members()) texts.Set(key, value.Text());
  return texts;
}

}  // namespace ostrel::sdk
