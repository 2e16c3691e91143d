/*
 * Exercises the modules that scripts obtain through `require`: JSON, protobuf and sockets. Most
 * checks run inside Lua with the fixture's `same` and `fails`, while the protobuf descriptors come
 * from running `protoc` on sources written to a temporary folder.
 */
#include <cstdlib>

#include "base/expect_error.h"
#include "base/files.h"
#include "kit/temp_folder.h"
#include "lua/script_test.h"

namespace ostrel::lua {
namespace {

class ModulesTest : public ScriptTest {
 protected:
  // Writes the source into the folder, compiles it there and returns the descriptor set as bytes.
  // Running inside the folder lets an import find a file that an earlier call wrote, so imported
  // sources must be compiled first. Each call overwrites `set.pb`.
  std::string Compile(std::string_view name, std::string_view source) {
    folder.Write(name, source);
    const std::string command = fmt::format("cd '{}' && protoc -o set.pb {}", folder.Path(), name);
    EXPECT_EQ(std::system(command.c_str()), 0);
    return files::ReadBytes(folder.Path("set.pb"));
  }

  kit::TempFolder folder;
};

TEST_F(ModulesTest, Json) {
  // The round trips pin what a plain Lua table would lose: `[]` against `{}`, nulls at the end of
  // an array, and integers beyond 2^53. A member called `n` must stay an ordinary member. Keys 1
  // and 30 leave a gap, so that table becomes an object with text keys. The looping table and the
  // 100000 brackets must end in errors, not in a stack overflow.
  lua->Run(R"lua(
    local json = require "json"
    for _, text in ipairs {'{"a":[1,2.5,"é\\n"],"b":{},"c":[],"n":2}', '[null,true,null]', '[null]',
                           '9007199254740993', '-9223372036854775808', '{"n":0}', 'null'} do
      same(json.encode(json.decode(text)), text)
    end
    same(json.decode('{"id":9007199254740993}').id, 9007199254740993)
    same(json.encode {[1] = "a", [30] = "b"}, '{"1":"a","30":"b"}')

    local loop = {}
    loop[1] = loop
    fails("json.encode: tables are nested too deeply", json.encode, loop)
    fails("a function has no JSON form", json.encode, {print})
    fails("cannot be a key", json.encode, {[true] = 1})
    fails("not finite", json.encode, 0 / 0)
    fails("json.decode", json.decode, '{"a":')
    fails("json.decode", json.decode, ("["):rep(100000)))lua");
}

TEST_F(ModulesTest, Protobuf) {
  const std::string item = Compile("item.proto", R"(syntax = "proto2"; package game;
    message Item { required int32 id = 1; optional int32 count = 2 [default = 1];
                   optional string note = 3; })");
  // `protoc -o` leaves imported files out of the set, so this one lacks `item.proto`. Loading it
  // is accepted, and the gap shows at first use.
  lua->pb_loadBytes(Compile("hero.proto", R"(syntax = "proto3"; package game; import "item.proto";
    enum Job { NONE = 0; MAGE = 2; }
    message Hero { uint64 id = 1; bytes name = 2; Job job = 3; repeated sint32 steps = 4;
                   map<string, Item> bag = 5; Hero pet = 6; oneof goal { float x = 7; bool rest = 8; } })"));
  lua->Run("pb = require 'pb' fails('hero.proto lacks an import', pb.encode, 'game.Hero', {})");
  lua->pb_loadBytes(item);
  // Loading the same set again must do no harm.
  lua->pb_loadBytes(item);
  EXPECT_ERROR(lua->pb_loadBytes("\xFF"), InvalidData, "descriptor set");

  // In the expected bytes, AC 02 is 300 as a varint (44 + 2 * 128), and the steps -1 and 1 are
  // zigzag encoded as 1 and 2 in one packed field. The unknown key `other` is skipped. On
  // decoding, `rest = false` stays set because it belongs to a oneof, and `count` takes its proto2
  // default of 1. The last bytes announce a name of five bytes but hold one.
  lua->Run(R"(
    same(pb.encode("game.Hero", {id = 300, name = "\0", job = "MAGE", steps = {-1, 1}, other = 1}),
         "\x08\xAC\x02\x12\x01\0\x18\x02\x22\x02\x01\x02")
    local hero = pb.decode("game.Hero", pb.encode("game.Hero",
        {id = -1, bag = {sword = {id = 7}}, pet = {job = 2}, rest = false}))
    same(hero.id, -1) same(hero.name, "") same(#hero.steps, 0) same(hero.x, nil) same(hero.rest, false)
    same(hero.pet.job, 2) same(hero.pet.pet, nil)
    same(hero.bag.sword.id, 7) same(hero.bag.sword.count, 1) same(hero.bag.sword.note, nil)

    hero.pet = hero
    fails("nested too deeply", pb.encode, "game.Hero", hero)
    fails("game.Hero.steps", pb.encode, "game.Hero", {steps = {1.5}})
    fails("game.Hero.job", pb.encode, "game.Hero", {job = "COOK"})
    fails("game.Item lacks id", pb.encode, "game.Item", {})
    fails("game.Item lacks id", pb.decode, "game.Item", "")
    fails("the bytes are no game.Hero", pb.decode, "game.Hero", "\x12\x05a")
    fails("no message type Nobody", pb.decode, "Nobody", ""))");
}

TEST_F(ModulesTest, SocketsWorkAndTheirErrorsUnwind) {
  // Port 0 lets the system pick a free port, which `getsockname` then reports. Both ends can run
  // on one thread because the system completes the connection and buffers the line before `accept`
  // is called.
  lua->Run(R"(
    local socket = require "socket"
    local server = assert(socket.bind("127.0.0.1", 0))
    local address, port = server:getsockname()
    local client = assert(socket.connect(address, port))
    client:send("hello\n")
    same(server:accept():receive(), "hello")
    fails("bad argument", client.send, 1)
    same(select(2, socket.protect(function() socket.try(nil, "refused") end)()), "refused")
    same(require "mime".b64("a"), "YQ==")
    assert(require "socket.http".request))");
}

}  // namespace
}  // namespace ostrel::lua
