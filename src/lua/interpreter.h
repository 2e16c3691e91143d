#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "lua/handles.h"

namespace ostrel::lua {

/// One Lua state with the standard libraries, the `json`, `pb` and `socket` modules, and every
/// registered type under `Host`. Main thread only. Once disposed it tests false, and so does every
/// handle into it.
class Interpreter : public Object {
  OSTREL_CLASS(Interpreter, Object, "Stagehost.Lua")

 public:
  /// Gives the source of a module, or nothing to let the next loader try. It gets the name as
  /// `require` got it, and may change it to what tracebacks should show; one that gives nothing
  /// may change it to the file that it looked for, which the error of `require` then names.
  using Loader = Callback<OptionalText(std::string& name)>;

  Interpreter();
  ~Interpreter() override;

  /// Loaders are asked in the order of their adding, after the built-in modules.
  void AddLoader(Loader loader);

  Ref<LuaTable> Globals();
  Ref<LuaTable> NewTable();

  /// Compiles source text; precompiled chunks are refused, since Lua does not verify them.
  Ref<LuaFunction> Load(std::string_view source, std::string_view chunkName = "chunk",
                        const Ref<LuaTable>& environment = nullptr);
  /// Compiles and runs it, and returns all its results.
  std::vector<Value> Run(std::string_view source, std::string_view chunkName = "chunk",
                         const Ref<LuaTable>& environment = nullptr);

  /// Makes a type's wrapper ahead of its first use. Returns false for an unknown name.
  bool PrepareType(std::string_view fullName);

  /// Adds a descriptor set, as `protoc -o` writes it, to the `pb` module.
  void pb_loadBytes(std::string_view descriptorSet);

  /// Lets go of the Lua values whose handles have been dropped since the last call.
  void ReleaseDropped();
  /// ReleaseDropped, then a full collection.
  void CollectGarbage();
  size_t MemoryInUse() const;

  /// Whether a call into Lua is in progress.
  bool IsRunning() const;

  /// Closes the state: at once, or, from inside a call into Lua, when that call has returned.
  void Dispose();

 private:
  std::shared_ptr<State> state_;
};

}  // namespace ostrel::lua
