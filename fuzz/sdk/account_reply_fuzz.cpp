#include <cstdlib>

#include "sdk/account/vyr_utils.h"
#include "sdk/desktop/list_settings.h"

using namespace ostrel;

// An account reply never throws: it succeeds with every key asked for, or fails with a message or
// none. A file list is refused with an Error, or its text reads back as the same list.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
  const std::string_view body(data, size);
  const auto reply = sdk::VyrResponse::Read(body, "net", {"user_id", "token"});
  if (reply.succeeded && (reply.values.size() != 2 || reply.message)) std::abort();

  const auto list = New<sdk::ListSettings>("k");
  try {
    list->Parse(body);
  } catch (const Error&) {
    return 0;
  }
  const std::string text = list->ToString();
  const auto again = New<sdk::ListSettings>("k");
  again->Parse(text);
  if (again->ToString() != text) std::abort();
  return 0;
}
