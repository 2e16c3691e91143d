#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/struct.pb.h>

#include "lua/interpreter.h"

namespace {

namespace protobuf = google::protobuf;

// Between them, the library's own messages have maps, choices, recursion, defaults, required
// fields and both syntaxes.
std::string Schemas() {
  protobuf::FileDescriptorSet set;
  protobuf::FileDescriptorSet::descriptor()->file()->CopyTo(set.add_file());
  protobuf::Struct::descriptor()->file()->CopyTo(set.add_file());
  return set.SerializeAsString();
}

// Bad bytes may be refused, but what has been decoded must encode and decode again.
constexpr char kCheck[] = R"(
  local pb, bytes = require "pb", ...
  for _, name in ipairs {"google.protobuf.FileDescriptorProto", "google.protobuf.Struct"} do
    local ok, message = pcall(pb.decode, name, bytes)
    if ok then pb.decode(name, pb.encode(name, message)) end
  end)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
  static const auto lua = ostrel::New<ostrel::lua::Interpreter>();
  static const auto check = (lua->pb_loadBytes(Schemas()), lua->Load(kCheck));
  check->Invoke(std::string_view(data, size));
  return 0;
}
