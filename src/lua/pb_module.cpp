#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>

#include <algorithm>
#include <climits>

#include "lua/marshal.h"
#include "lua/modules.h"

namespace ostrel::lua {

namespace protobuf = google::protobuf;
using Field = protobuf::FieldDescriptor;
using protobuf::Message;

/// The message types of one state. Sets may come in any order: a file waits for its imports.
class Schemas {
 public:
  static Schemas& Of(State& state) {
    if (!state.schemas) state.schemas = std::make_shared<Schemas>();
    return *state.schemas;
  }

  void Load(std::string_view bytes) {
    protobuf::FileDescriptorSet set;
    if (!Parse(set, bytes)) Throw(ErrorKind::InvalidData, "the schema is no descriptor set");
    waiting_.insert(waiting_.end(), set.file().begin(), set.file().end());
    while (BuildOne()) {
    }
  }

  std::unique_ptr<Message> NewMessage(std::string_view name) {
    if (name.starts_with('.')) name.remove_prefix(1);
    const protobuf::Descriptor* type = pool_.FindMessageTypeByName(std::string(name));
    if (type) return std::unique_ptr<Message>(factory_.GetPrototype(type)->New());
    Throw(ErrorKind::KeyNotFound,
          fmt::format("no message type {}{}", name,
                      waiting_.empty() ? "" : "; " + waiting_[0].name() + " lacks an import"));
  }

  /// Required fields are the caller's to check. The library's own complaints about a peer's bytes
  /// stay off the console.
  static bool Parse(Message& message, std::string_view bytes) {
    const protobuf::LogSilencer silence;
    return bytes.size() <= INT_MAX &&
           message.ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size()));
  }

 private:
  struct FirstError : protobuf::DescriptorPool::ErrorCollector {
    void AddError(const std::string& file, const std::string& element, const Message*,
                  ErrorLocation, const std::string& message) override {
      if (text.empty()) text = fmt::format("{}: {}: {}", file, element, message);
    }
    std::string text;
  };

  bool HasImports(const protobuf::FileDescriptorProto& file) const {
    return std::ranges::all_of(file.dependency(),
                               [this](const auto& name) { return pool_.FindFileByName(name); });
  }

  bool BuildOne() {
    const auto ready =
        std::ranges::find_if(waiting_, [this](const auto& file) { return HasImports(file); });
    if (ready == waiting_.end()) return false;
    const protobuf::FileDescriptorProto file = std::move(*ready);
    waiting_.erase(ready);
    // The pool takes the very same file twice without complaint.
    FirstError error;
    if (!pool_.BuildFileCollectingErrors(file, &error)) Throw(ErrorKind::InvalidData, error.text);
    return true;
  }

  protobuf::DescriptorPool pool_;
  protobuf::DynamicMessageFactory factory_;
  std::vector<protobuf::FileDescriptorProto> waiting_;
};

namespace {

/// What the library's parser allows.
constexpr int kMaxDepth = 100;
constexpr int kSlotsPerLevel = 8;
/// In place of an index, for a field that is not repeated.
constexpr int kSingle = -1;

void PushMessage(lua_State* L, const Message& message);

void PushItem(lua_State* L, const Message& message, const Field* field, int index) {
  const protobuf::Reflection& access = *message.GetReflection();
#define OSTREL_GET_(Kind)                              \
  (index == kSingle ? access.Get##Kind(message, field) \
                    : access.GetRepeated##Kind(message, field, index))
  switch (field->cpp_type()) {
    case Field::CPPTYPE_INT32:
      return lua_pushinteger(L, OSTREL_GET_(Int32));
    case Field::CPPTYPE_INT64:
      return lua_pushinteger(L, OSTREL_GET_(Int64));
    case Field::CPPTYPE_UINT32:
      return lua_pushinteger(L, OSTREL_GET_(UInt32));
    case Field::CPPTYPE_UINT64:
      return lua_pushinteger(L, static_cast<lua_Integer>(OSTREL_GET_(UInt64)));
    case Field::CPPTYPE_ENUM:
      return lua_pushinteger(L, OSTREL_GET_(EnumValue));
    case Field::CPPTYPE_FLOAT:
      return lua_pushnumber(L, OSTREL_GET_(Float));
    case Field::CPPTYPE_DOUBLE:
      return lua_pushnumber(L, OSTREL_GET_(Double));
    case Field::CPPTYPE_BOOL:
      return lua_pushboolean(L, OSTREL_GET_(Bool));
    case Field::CPPTYPE_STRING:
      return PushText(L, OSTREL_GET_(String));
    case Field::CPPTYPE_MESSAGE:
      return PushMessage(L, OSTREL_GET_(Message));
  }
#undef OSTREL_GET_
}

void PushRepeated(lua_State* L, const Message& message, const Field* field) {
  const protobuf::Reflection& access = *message.GetReflection();
  lua_newtable(L);
  for (int i = 0, count = access.FieldSize(message, field); i < count; ++i) {
    if (field->is_map()) {
      const Message& entry = access.GetRepeatedMessage(message, field, i);
      PushItem(L, entry, field->message_type()->map_key(), kSingle);
      PushItem(L, entry, field->message_type()->map_value(), kSingle);
    } else {
      lua_pushinteger(L, i + 1);
      PushItem(L, message, field, i);
    }
    lua_rawset(L, -3);
  }
}

void PushMessage(lua_State* L, const Message& message) {
  Reserve(L, kSlotsPerLevel);
  const protobuf::Descriptor& type = *message.GetDescriptor();
  lua_createtable(L, 0, type.field_count());
  for (int i = 0; i < type.field_count(); ++i) {
    const Field* field = type.field(i);
    if (field->is_repeated()) {
      PushRepeated(L, message, field);
    } else if (!field->has_presence() || field->has_default_value() ||
               message.GetReflection()->HasField(message, field)) {
      PushItem(L, message, field, kSingle);
    } else {
      continue;
    }
    lua_setfield(L, -2, field->name().c_str());
  }
}

void FillMessage(lua_State* L, Message& message, int depth);

[[noreturn]] void ThrowWrongValue(lua_State* L, const Field* field) {
  Throw(ErrorKind::InvalidCast, fmt::format("{} ({}{}) cannot take this {}", field->full_name(),
                                            field->is_repeated() ? "repeated " : "",
                                            field->type_name(), luaL_typename(L, -1)));
}

template <class T>
T ScalarOnTop(lua_State* L, const Field* field) {
  if (lua_isnil(L, -1) || FitAt(L, -1, TypeOf<T>()) == Fit::No) ThrowWrongValue(L, field);
  return Read(L, -1, TypeOf<T>()).template As<T>();
}

int EnumOnTop(lua_State* L, const Field* field) {
  if (lua_type(L, -1) != LUA_TSTRING) return ScalarOnTop<int32_t>(L, field);
  const auto* named = field->enum_type()->FindValueByName(std::string(TextAt(L, -1)));
  if (!named) ThrowWrongValue(L, field);
  return named->number();
}

/// Sets the field to the value on top of the stack, or adds that to it.
void StoreItem(lua_State* L, Message& message, const Field* field, int depth) {
  const protobuf::Reflection& access = *message.GetReflection();
#define OSTREL_STORE_(Kind, value)                                 \
  (field->is_repeated() ? access.Add##Kind(&message, field, value) \
                        : access.Set##Kind(&message, field, value))
  switch (field->cpp_type()) {
    case Field::CPPTYPE_INT32:
      return OSTREL_STORE_(Int32, ScalarOnTop<int32_t>(L, field));
    case Field::CPPTYPE_INT64:
      return OSTREL_STORE_(Int64, ScalarOnTop<int64_t>(L, field));
    case Field::CPPTYPE_UINT32:
      return OSTREL_STORE_(UInt32, ScalarOnTop<uint32_t>(L, field));
    case Field::CPPTYPE_UINT64:
      return OSTREL_STORE_(UInt64, ScalarOnTop<uint64_t>(L, field));
    case Field::CPPTYPE_ENUM:
      return OSTREL_STORE_(EnumValue, EnumOnTop(L, field));
    case Field::CPPTYPE_FLOAT:
      return OSTREL_STORE_(Float, ScalarOnTop<float>(L, field));
    case Field::CPPTYPE_DOUBLE:
      return OSTREL_STORE_(Double, ScalarOnTop<double>(L, field));
    case Field::CPPTYPE_BOOL:
      return OSTREL_STORE_(Bool, ScalarOnTop<bool>(L, field));
    case Field::CPPTYPE_STRING:
      return OSTREL_STORE_(String, ScalarOnTop<std::string>(L, field));
    case Field::CPPTYPE_MESSAGE:
      if (!lua_istable(L, -1)) ThrowWrongValue(L, field);
      return FillMessage(L,
                         field->is_repeated() ? *access.AddMessage(&message, field)
                                              : *access.MutableMessage(&message, field),
                         depth + 1);
  }
#undef OSTREL_STORE_
}

void StoreMap(lua_State* L, Message& message, const Field* field, int depth) {
  for (lua_pushnil(L); lua_next(L, -2);) {
    Message& entry = *message.GetReflection()->AddMessage(&message, field);
    StoreItem(L, entry, field->message_type()->map_value(), depth + 1);
    lua_pop(L, 1);
    StoreItem(L, entry, field->message_type()->map_key(), depth + 1);
  }
}

void StoreList(lua_State* L, Message& message, const Field* field, int depth) {
  const std::optional<lua_Integer> length = ListLength(L, -1);
  if (!length) ThrowWrongValue(L, field);
  for (lua_Integer i = 1; i <= *length; ++i) {
    lua_rawgeti(L, -1, i);
    StoreItem(L, message, field, depth);
    lua_pop(L, 1);
  }
}

void StoreField(lua_State* L, Message& message, const Field* field, int depth) {
  if (!field->is_repeated()) return StoreItem(L, message, field, depth);
  CopyIfView(L, -1);
  if (!lua_istable(L, -1)) ThrowWrongValue(L, field);
  (field->is_map() ? StoreMap : StoreList)(L, message, field, depth);
}

/// From the table on top of the stack.
void FillMessage(lua_State* L, Message& message, int depth) {
  if (depth > kMaxDepth) Throw(ErrorKind::InvalidData, "tables are nested too deeply");
  Reserve(L, kSlotsPerLevel);
  const protobuf::Descriptor& type = *message.GetDescriptor();
  for (int i = 0; i < type.field_count(); ++i) {
    PushText(L, type.field(i)->name());
    if (lua_rawget(L, -2) != LUA_TNIL) StoreField(L, message, type.field(i), depth);
    lua_pop(L, 1);
  }
}

std::unique_ptr<Message> MessageArgument(const Frame& frame, int secondType) {
  luaL_checktype(frame.L, 1, LUA_TSTRING);
  luaL_checktype(frame.L, 2, secondType);
  lua_settop(frame.L, 2);
  return Schemas::Of(frame.state).NewMessage(TextAt(frame.L, 1));
}

void CheckRequiredFields(const Message& message) {
  if (message.IsInitialized()) return;
  Throw(ErrorKind::InvalidData,
        message.GetTypeName() + " lacks " + message.InitializationErrorString());
}

int Encode(Frame& frame) {
  frame.place = "pb.encode";
  const std::unique_ptr<Message> message = MessageArgument(frame, LUA_TTABLE);
  FillMessage(frame.L, *message, 0);
  CheckRequiredFields(*message);
  PushText(frame.L, message->SerializePartialAsString());
  return 1;
}

int Decode(Frame& frame) {
  frame.place = "pb.decode";
  const std::unique_ptr<Message> message = MessageArgument(frame, LUA_TSTRING);
  if (!Schemas::Parse(*message, TextAt(frame.L, 2))) {
    Throw(ErrorKind::InvalidData, "the bytes are no " + message->GetTypeName());
  }
  CheckRequiredFields(*message);
  PushMessage(frame.L, *message);
  return 1;
}

}  // namespace

int OpenPb(lua_State* L) {
  const luaL_Reg functions[] = {{"encode", &Native<Encode>}, {"decode", &Native<Decode>}, {}};
  lua_newtable(L);
  luaL_setfuncs(L, functions, 0);
  return 1;
}

void LoadSchemas(State& state, std::string_view descriptorSet) {
  Schemas::Of(state).Load(descriptorSet);
}

}  // namespace ostrel::lua
