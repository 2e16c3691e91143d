/*
 * Checks the embedded Lua interpreter from the host's side: running chunks, finding modules,
 * calling by name, passing values, and carrying errors and coroutines across the border in both
 * directions. The tests share the fixture's `lua` handle and its script helpers `same` and
 * `fails`; `same` also compares `math.type`, so the integer 2 and the float 2.0 differ. Host
 * functions reach a script as `Callback` values set on the globals table, and scripts call back
 * into the host through them. The error counters in `ScriptErrors` build up within a test, so each
 * expected count includes the errors before it.
 */
#include <filesystem>
#include <thread>
#include <utility>

#include "base/expect_error.h"
#include "kit/temp_folder.h"
#include "lua/script_test.h"

namespace ostrel::lua {
namespace {

using testing::HasSubstr;
using InterpreterTest = ScriptTest;

TEST_F(InterpreterTest, RunsChunksInTheirEnvironment) {
  const Ref<LuaTable> environment = lua->NewTable();
  environment->Set("x", 20);
  // The leading bytes are a UTF-8 byte order mark, which has to be skipped before parsing. C++
  // turns `\\0` into the Lua escape `\0`, so the string result has three bytes and needs its
  // explicit length on the C++ side.
  EXPECT_EQ(lua->Run("\xEF\xBB\xBFy = x + 1 return y, nil, 'a\\0b', 0.5", "chunk", environment),
            (std::vector<Value>{21, {}, std::string("a\0b", 3), 0.5}));
  // The assignment to `y` went into the chunk's own environment, so the globals must not see it.
  EXPECT_TRUE(lua->Globals()->Get("y").IsNone());

  EXPECT_ERROR(lua->Load("x = = 1", "Broken.lua"), Lua, "Broken.lua:1:");
  // `string.dump` yields precompiled code, which `Load` refuses: it takes source text only.
  EXPECT_ERROR(lua->Load(Eval<std::string>("return string.dump(same)")), Lua, "binary chunk");
}

TEST_F(InterpreterTest, RequireAsksTheLoadersInOrderAndNeverTheWorkingDirectory) {
  const kit::TempFolder folder;
  folder.Write("stray.lua", "return 1");
  folder.Write("socket.lua", "return 1");
  // Both files now lie where a search of the working directory would find them. `stray` must still
  // fail, and `socket` must still be the module with `gettime`.
  std::filesystem::current_path(folder.Path());
  // The name comes by reference: `a.b/c` arrives unaltered, and what the loader writes there
  // becomes the chunk's name, seen through `short_src`. `nullopt` passes the request on, whereas
  // an empty text is a module that returns nothing, so `require` gives true. A throw ends the
  // search with its own message.
  lua->AddLoader([](std::string& name) -> OptionalText {
    if (name == "broken") Throw(ErrorKind::Io, "no disk");
    if (name == "empty") return "";
    if (name != "a.b/c") return std::nullopt;
    name = "Scripts/c.lua";
    return "return debug.getinfo(1).short_src";
  });
  // This loader answers for `socket` too, so `require "socket".gettime()` works only if the
  // built-in module comes before the loaders.
  lua->AddLoader([](std::string& name) { return name == "stray" ? OptionalText() : "return 2"; });
  lua->Run(R"(
    same(require "a.b/c", "Scripts/c.lua")
    same(require "empty", true)
    same(require "other", 2)
    same(type(require "socket".gettime()), "number")
    fails("no loader has 'stray'", require, "stray")
    fails("no disk", require, "broken"))");
}

TEST_F(InterpreterTest, ACallByNameFindsWhatTheNameSaysNow) {
  const std::string longName(50, 'L');
  lua->Run("function A() return 'a' end function B() return 'b' end function AB() return 'ab' end");
  lua->Globals()->Set(longName, lua->Run("return function() return 'long' end").at(0));
  const Ref<LuaTable> globals = lua->Globals();
  // One buffer that holds one name after another, as a caller's string may.
  std::string name = "A";
  // With room for the longest name reserved, `assign` never reallocates, so each name lies at the
  // same address. A lookup remembered by address, or by address and length, would call A's
  // function for "B".
  name.reserve(longName.size());
  for (const auto& [text, result] : std::vector<std::pair<std::string, std::string>>{
           {"A", "a"}, {"B", "b"}, {"AB", "ab"}, {"A", "a"}, {longName, "long"}, {"B", "b"}}) {
    name.assign(text);
    EXPECT_EQ(globals->Invoke<std::string>(name), result) << text;
  }
  // An empty name that points nowhere is still the empty string.
  lua->Run("_G[''] = function() return 'empty' end");
  // A default `string_view` has a null data pointer and length zero, yet must find the key `''`.
  EXPECT_EQ(globals->Invoke<std::string>(std::string_view()), "empty");
}

TEST_F(InterpreterTest, NumbersPassedByNameKeepTheirKind) {
  lua->Run(R"(
    function Take(self, ...) taken = table.pack(...) end
    function Check(...)
      local expected = table.pack(...)
      same(taken.n, expected.n)
      for i = 1, expected.n do same(taken[i], expected[i]) end
    end)");
  const Ref<LuaTable> globals = lua->Globals();
  // `Invoke` passes the table itself first, which `Take` receives as `self` and leaves out of
  // `taken`. 4294967295 must not wrap to -1, -9007199254740993 would end in 992 after a trip
  // through a double, and 2.0 must stay a float.
  globals->Invoke("Take", uint32_t{4294967295}, int64_t{-9007199254740993}, 0.5f, 2.0, int16_t{-7});
  lua->Run("Check(4294967295, -9007199254740993, 0.5, 2.0, -7)");
  globals->Invoke("Take", true, 3);
  lua->Run("Check(true, 3)");
  // More than a call has room for without asking for it.
  [&]<size_t... I>(std::index_sequence<I...>) {
    // Lua promises a called C function only 20 free stack slots, so 200 arguments need the stack
    // to be grown first.
    globals->Invoke("Take", static_cast<int>(I)...);
  }(std::make_index_sequence<200>());
  lua->Run("local all = {} for i = 0, 199 do all[#all + 1] = i end Check(table.unpack(all))");
}

TEST_F(InterpreterTest, TablesHonourMetatables) {
  const auto table = Eval<Ref<LuaTable>>(R"(
    local class = {deep = {er = 5}, Add = function(self, a) return self.own + a end}
    object = setmetatable({own = 1}, {__index = class, __len = function() return 7 end,
                                      __newindex = function() error("sealed") end})
    return object)");
  // Two handles obtained separately are equal when they refer to the same table.
  EXPECT_EQ(table, lua->Globals()->Get<Ref<LuaTable>>("object"));
  // `Add` is found through `__index` and gets the object as `self`: 1 + 2 = 3.
  EXPECT_EQ(table->Invoke<int>("Add", 2), 3);
  EXPECT_EQ(table->GetInPath<int>("deep.er"), 5);
  // A path that breaks off midway gives none instead of an error about indexing nil.
  EXPECT_TRUE(table->GetInPath("deep.missing.more").IsNone());
  EXPECT_EQ(table->Length(), 7);
  // `Pairs` lists the table's own entries, not those that `__index` would supply.
  EXPECT_EQ(table->Pairs(), (std::vector<std::pair<Value, Value>>{{"own", 1}}));
  EXPECT_ERROR(table->Set("new", 1), Lua, "sealed");
  EXPECT_ERROR(table->Invoke("Missing"), Lua, "no such function Missing");
}

TEST_F(InterpreterTest, ErrorsCrossBothWaysWithTheirOrigin) {
  using Action = Callback<void()>;
  lua->Globals()->Set("through", Callback<void(Action)>([](const Action& inner) { inner(); }));
  lua->Globals()->Set("broken", Action([] { Throw(ErrorKind::Io, "no disk"); }));

  // The error starts in a coroutine and crosses two host calls on its way out. Its position and
  // the name of the innermost function must survive both crossings.
  const LuaError nested = ErrorOf(R"(local function deepest() error("boom") end
    coroutine.wrap(function() through(function() through(function() deepest() end) end) end)())");
  EXPECT_THAT(nested.what(), HasSubstr("failing:1: boom"));
  EXPECT_THAT(FullText(nested), HasSubstr("'deepest'"));

  const LuaError fromHost = ErrorOf("through(function() broken() end)");
  EXPECT_THAT(fromHost.StackText(), HasSubstr("'broken'"));
  EXPECT_THAT(FullText(fromHost), HasSubstr("caused by IoError: no disk"));

  // `error` adds a position to strings only, so the text from `__tostring` arrives exactly as it
  // is.
  EXPECT_STREQ(
      ErrorOf("error(setmetatable({}, {__tostring = function() return 'own' end}))").what(), "own");
  // Here `__tostring` itself raises, so turning the error into text must cope with a second
  // failure.
  EXPECT_THAT(ErrorOf("error(setmetatable({}, {__tostring = error}))").what(),
              HasSubstr("without a text"));
  // Each level goes through the host, so the recursion uses native stack too and must end as a Lua
  // error before that runs out.
  EXPECT_THAT(ErrorOf("local function f() through(f) end f()").what(), HasSubstr("overflow"));
  // Each level gets a new coroutine with a Lua stack of its own, so a limit on one Lua stack would
  // not stop this.
  EXPECT_THAT(ErrorOf("local function f() through(coroutine.wrap(f)) end f()").what(),
              HasSubstr("overflow"));
  EXPECT_THAT(ErrorOf("coroutine.wrap(through)(coroutine.yield)").what(), HasSubstr("yield"));
  // After every one of these failures the record of running calls must be back at rest.
  EXPECT_FALSE(lua->IsRunning());
}

TEST_F(InterpreterTest, CoroutinesYieldEndAndFail) {
  const auto routine =
      LuaCoroutine::Of(*lua->Load("coroutine.yield(1, 2) coroutine.yield() return 3"));
  // Only the first yielded value comes back; the 2 is dropped.
  EXPECT_EQ(routine->Resume(), Value(1));
  // A bare yield gives an optional that holds nil, while an ended routine gives an empty optional.
  // The returned 3 is not handed over, and resuming again stays empty.
  EXPECT_EQ(routine->Resume(), std::optional(Value()));
  EXPECT_FALSE(routine->Resume().has_value());
  EXPECT_FALSE(routine->Resume().has_value());

  lua->Globals()->Set("resume", Callback<void(Ref<LuaCoroutine>)>([](auto co) { co->Resume(); }));
  const LuaError error = ErrorOf(
      "local function inner() error('late') end resume(coroutine.create(function() inner() end))");
  EXPECT_THAT(error.StackText(), HasSubstr("'inner'"));
  // Neither the main thread nor a routine that is already running may be resumed. The extra
  // parentheses cut `coroutine.running()` to its first result, since it also returns a boolean.
  lua->Run(R"(
    local main = coroutine.running()
    fails("running", resume, main)
    coroutine.wrap(function()
      fails("running", resume, main)
      fails("running", resume, (coroutine.running()))
    end)())");
}

TEST_F(InterpreterTest, AnErrorIsCountedOnceWhereItComesOutToTheHost) {
  using Action = Callback<void()>;
  lua->Globals()->Set("through", Callback<void(Action)>([](const Action& inner) { inner(); }));
  lua->Globals()->Set("resume", Callback<void(Ref<LuaCoroutine>)>([](auto co) { co->Resume(); }));
  // Errors that go back into Lua, through nested calls, and that a script catches.
  lua->Run(R"(
    fails("inner", through, function() error("inner") end)
    fails("no loader", require, "nowhere")
    fails("late", resume, coroutine.create(function() error("late") end))
    fails("deep", through, function() through(function() error("deep") end) end))");
  EXPECT_EQ(ScriptErrors::Count(), 0);
  EXPECT_EQ(ScriptErrors::First(), "");

  // One nested twice over comes out once; then a missing function, a broken chunk, a routine.
  ErrorOf("through(function() through(function() error('first') end) end)");
  EXPECT_EQ(ScriptErrors::Count(), 1);
  EXPECT_THROW(lua->Globals()->Invoke("Missing"), LuaError);
  EXPECT_THROW(lua->Load("x = = 1"), LuaError);
  EXPECT_THROW(LuaCoroutine::Of(*lua->Load("error('routine')"))->Resume(), LuaError);
  // One from the nested script and one from each of the three host calls since: 1 + 3 = 4.
  EXPECT_EQ(ScriptErrors::Count(), 4);
  EXPECT_THAT(ScriptErrors::First(), testing::StartsWith("LuaError: failing:1: first\n"));
  EXPECT_THAT(ScriptErrors::First(), HasSubstr("stack traceback:"));

  // One that the host keeps from a nested call, as an event's dispatch does, has reached it; one
  // that it passes back in an error of its own goes on into Lua.
  const auto keep = [](const Action& inner) {
    try {
      inner();
    } catch (const LuaError&) {
    }
  };
  const auto wrap = [](const Action& inner) {
    try {
      inner();
    } catch (const LuaError&) {
      // The new error carries the caught one as its cause, so the original does not stop at the
      // host.
      throw Error(ErrorKind::Argument, "wrapped", std::current_exception());
    }
  };
  lua->Globals()->Set("keep", Callback<void(Action)>(keep));
  lua->Globals()->Set("wrap", Callback<void(Action)>(wrap));
  lua->Run(R"(
    keep(function() error("kept") end)
    fails("wrapped", wrap, function() error("passed on") end)
    fails("twice", through, function() keep(function() error("kept") end) error("twice") end))");
  // The two errors "kept" add to the four before: 4 + 2 = 6. "passed on" and "twice" end in the
  // script's `pcall` and do not count.
  EXPECT_EQ(ScriptErrors::Count(), 6);
  EXPECT_THAT(ScriptErrors::First(), testing::StartsWith("LuaError: failing:1: first\n"));
}

// The first named is always one still counted: here the first of two nested errors goes on into
// Lua while the second stays with the host, which then keeps the third, from the outermost call.
TEST_F(InterpreterTest, TheFirstErrorIsOneThatStaysCounted) {
  using Action = Callback<void()>;
  const auto keepSecond = [](const Action& first, const Action& second) {
    try {
      first();
    } catch (const LuaError&) {
      try {
        second();
      } catch (const LuaError&) {
      }
      // The inner handler has finished by now, so this rethrows the first error, not the second.
      throw;
    }
  };
  lua->Globals()->Set("keepSecond", Callback<void(Action, Action)>(keepSecond));
  lua->Run(R"(
    fails("passed on", keepSecond, function() error("passed on") end,
          function() error("kept") end))");
  EXPECT_EQ(ScriptErrors::Count(), 1);
  EXPECT_THAT(ScriptErrors::First(), HasSubstr(": kept\nstack traceback:"));
  ErrorOf("error('last')");
  EXPECT_EQ(ScriptErrors::Count(), 2);
  EXPECT_THAT(ScriptErrors::First(), HasSubstr(": kept\nstack traceback:"));
}

TEST_F(InterpreterTest, DroppedHandlesAreReleasedLater) {
  auto table = Eval<Ref<LuaTable>>("return setmetatable({}, {__gc = function() gone = true end})");
  lua->CollectGarbage();
  // The last handle goes away on another thread, which must not touch the Lua state itself.
  std::thread([dropped = std::move(table)]() mutable { dropped.Reset(); }).join();
  // The script's own collection leaves the table alone, as its release is still pending; the
  // host's `CollectGarbage` below lets it go.
  lua->Run("collectgarbage() same(gone, nil)");
  lua->CollectGarbage();
  lua->Run("same(gone, true)");
}

TEST_F(InterpreterTest, DisposalFromInsideWaitsForTheCallAndEndsEveryHandle) {
  const auto callback = Eval<Callback<int()>>("return function() return 1 end");
  const Ref<LuaTable> globals = lua->Globals();
  bool finalised = false;
  globals->Set("note", Callback<void()>([&] { finalised = true; }));
  globals->Set("quit", Callback<bool()>([&] {
                 // This drops the fixture's reference while the script that called `quit` is still
                 // running. The interpreter must last until that call returns, so `finalised` is
                 // still false here.
                 lua.Reset();
                 return finalised;
               }));
  const auto script = lua->Load("kept = setmetatable({}, {__gc = note}) return tostring(quit())");
  EXPECT_EQ(script->Invoke<std::string>(), "false");
  // Closing the state ran `__gc`, which called back into the host through `note`.
  EXPECT_TRUE(finalised);
  EXPECT_FALSE(callback);
  EXPECT_FALSE(globals);
  EXPECT_ERROR(globals->Get("kept"), NullReference, "disposed");

  lua = New<Interpreter>();
  // A handle whose interpreter is gone is passed to the new one as nil.
  EXPECT_TRUE(lua->Load("return ... == nil")->Invoke<bool>(globals));
}

}  // namespace
}  // namespace ostrel::lua
