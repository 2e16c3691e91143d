#include <cstdlib>

#include "base/json.h"

// What is read must be written as text that reads back to the same text.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
  if (const auto json = ostrel::Json::TryParse({data, size})) {
    const std::string text = ostrel::Json::Parse(json->Dump()).Dump();
    if (ostrel::Json::Parse(text).Dump() != text) std::abort();
  }
  return 0;
}
