/*
 * Checks the order in which event handlers run and what happens when they change, destroy or
 * re-enter the event object that is calling them. Handlers append their name and arguments to one
 * string, so a single comparison covers order, count and arguments. BaseEvent and GameEvent are
 * driven by hand through their update calls; the script test instead relies on the frame step that
 * CoreTest adds.
 */
#include "core/core_test.h"
#include "core/events/game_event.h"
#include "core/events/global_event.h"

namespace ostrel::core {
namespace {

class Events : public testing::Test {
 protected:
  /// Notes its name and its arguments, and then does more.
  EventHandle Handler(std::string name, std::function<void()> then = [] {}) {
    // The note is written before then runs, so a handler that throws or dispatches again still
    // appears at its place. With the arguments 5 and "x", b adds "b5,x ".
    return [=, this](Args arguments) {
      calls += name + Value(arguments).ToText() + " ";
      then();
    };
  }
  std::string Take() { return std::exchange(calls, ""); }

  const Ref<BaseEvent> event = New<BaseEvent>();
  const Ref<GameEvent> game = New<GameEvent>();
  std::string calls;
};

TEST_F(Events, HandlersRunNewestFirstAndOnceWhateverTheyChange) {
  const auto log = RecordingLogger::Install();
  // Kept in variables because adding twice and removing go by the identity of the handle; two
  // calls of Handler("a") would give two different handlers.
  const EventHandle a = Handler("a"), b = Handler("b");
  event->AddEvent(1, Handler("z"));
  event->AddEvent(1, a);
  event->AddEvent(1, b);
  event->AddEvent(1, b);
  event->AddEvent(1, Handler("c", [] { Throw(ErrorKind::Application, "broken"); }));
  // Handlers for single events are kept apart, so DispatchEvent does not reach this one.
  event->AddEventSingle(1, [&](const Value&) { calls += "single "; });
  event->DispatchEvent(1, {5, "x"});
  EXPECT_EQ(Take(), "c5,x b5,x a5,x z5,x ");
  EXPECT_THAT(log->Take(), ElementsAre(StartsWith("Error:派发事件错误\nbroken")));

  // Removing a and b one by one takes them out of the running dispatch, and the a added anew does
  // not join it. Removing the whole event lets c and z still finish, but leaves nothing for the
  // next two dispatches.
  event->AddEvent(1, Handler("d", [&] {
                    event->RemoveEvent(1, a);
                    event->RemoveEvent(1, b);
                    event->AddEvent(1, a);
                    event->RemoveEvent(1);
                  }));
  event->DispatchEvent(1);
  event->DispatchEvent(1);
  event->DispatchEventSingle(1, {});
  EXPECT_EQ(Take(), "d c z ");
}

TEST_F(Events, DeferredOnesCoalesceAndComeInOrderOfKindAndFirstRequest) {
  event->AddEvent(7, Handler("seven"));
  event->AddEvent(3, Handler("three", [&] { event->DispatchEventAsyn(7, {"c"}); }));
  event->AddEventSingle(1, [&](const Value&) {
    calls += "single ";
    event->DispatchEventAsyn(7, {"d"});
  });
  // Requested first but run last, as plain events go before single ones. Event 7 keeps its place
  // before 3 and takes the latest arguments, "b". The request "c" is made while plain events are
  // still being run and joins this step; "d" comes from the single handler and waits for the next.
  event->DispatchEventSingleAsyn(1, {});
  event->DispatchEventAsyn(7, {"a"});
  event->DispatchEventAsyn(3);
  event->DispatchEventAsyn(7, {"b"});
  event->Update();
  EXPECT_EQ(Take(), "sevenb three sevenc single ");
  event->Update();
  event->Update();
  EXPECT_EQ(Take(), "sevend ");
}

TEST_F(Events, ARingOfRequestsGoesRoundOncePerStep) {
  event->AddEvent(1, Handler("a", [&] { event->DispatchEventAsyn(2); }));
  event->AddEvent(2, Handler("b", [&] { event->DispatchEventAsyn(1); }));
  event->DispatchEventAsyn(1);
  event->Update();
  event->Update();
  EXPECT_EQ(Take(), "a b a b ");

  event->Destroy();
  EventHandle restart;
  // The direct call notes the first r, and its nested Update the second. That one runs inside an
  // Update, so its own nested Update runs nothing and leaves the request to the last Update, which
  // notes the third.
  restart = Handler("r", [&] {
    event->Destroy();
    event->AddEvent(1, restart);
    event->DispatchEventAsyn(1);
    event->Update();
  });
  restart({});
  event->Update();
  EXPECT_EQ(Take(), "r r r ");
}

TEST_F(Events, LiveObjectsAreSteppedNewestFirstUntilDestroyAll) {
  Ref<BaseEvent> newer = New<BaseEvent>();
  Ref<BaseEvent> dropped = New<BaseEvent>();
  event->AddEvent(1, Handler("old"));
  // Releases the last reference to the object while that object is being stepped; the walk must
  // still go on to the older one.
  newer->AddEvent(1, Handler("new", [&] { newer.Reset(); }));
  dropped->AddEvent(1, Handler("dropped"));
  for (BaseEvent* each : {event.Get(), newer.Get(), dropped.Get()}) each->DispatchEventAsyn(1);
  dropped.Reset();
  BaseEvent::UpdateAll();
  BaseEvent::DestroyAll();
  event->DispatchEventAsyn(1);
  BaseEvent::UpdateAll();
  EXPECT_EQ(Take(), "new old ");
}

TEST_F(CoreTest, ScriptsDispatchEvents) {
  // The same Lua function has to give the same handle each time: added twice it runs once, and one
  // removal is enough. The deferred single event needs the frames of wait(2) and receives the very
  // same table, not a copy.
  RunLua(R"(
    local Global = Host.Ostrel.Event.GlobalEvent
    assertEqual(Global.NewEventId, 10000)
    local id, seen = Global.NewEventId, {}
    local function note(args) seen[#seen + 1] = args.n .. tostring(args[1]) end
    Global.AddEvent(id, note)
    Global.AddEvent(id, note)
    Global.DispatchEvent(id, {"a", 2})
    Global.DispatchEvent(id)
    Global.RemoveEvent(id, note)
    Global.DispatchEvent(id, {"gone"})

    local own, payload = Host.Ostrel.Event.BaseEvent(), {}
    own:AddEventSingle(id, function(arg) seen[#seen + 1] = tostring(arg == payload) end)
    Global.SetEvent(own)
    Global.DispatchEventSingleAsyn(id, payload)
    assertEqual(#seen, 2)
    wait(2)
    assertEqual(table.concat(seen, " "), "2a 0nil true")
  )");
}

// Both enumerators have the value 0, so a key made of the number alone would mix them up.
enum class Battle { Won };
enum class Shop { Opened };

TEST_F(Events, GameEventsKeepEnumerationsApartAndRemoveTheOnceHandlerThatRan) {
  const EventHandle gone = Handler("gone");
  game->AddEvent(Battle::Won, gone);
  game->AddEvent(Battle::Won, gone, true);
  game->AddEvent(Battle::Won, Handler("first"), false, true);
  // Runs first, removes both entries of gone and adds another handler, while its own entry is
  // still to be dropped. Dropping by a remembered position would hit the wrong one.
  game->AddEvent(Battle::Won,
                 Handler("once",
                         [&] {
                           game->RemoveEvent(Battle::Won, gone);
                           game->AddEvent(Battle::Won, Handler("added"), false, true);
                         }),
                 true);
  EXPECT_FALSE(game->HasEvent(Shop::Opened));
  game->DispatchEvent(Battle::Won);
  game->DispatchEvent(Battle::Won);
  EXPECT_EQ(Take(), "once first first added ");
  game->Dispose();
  EXPECT_THROW(game->HasEvent(Battle::Won), Error);
}

TEST_F(Events, QueuedGameEventsRunNewestFirstInPortions) {
  std::vector<int> seen;
  game->AddEvent(Battle::Won, [&](Args arguments) { seen.push_back(arguments[0].As<int>()); });
  game->AddEvent(Battle::Won, Handler("once"), true);
  // One update takes 500 requests, newest first: 599 down to 100. The once handler belongs to
  // request 0, the first one made, and so runs only in the second update.
  for (int i = 0; i < 600; ++i) game->DispatchAsyncEvent(Battle::Won, std::vector<Value>{i});
  game->UpdateEvent();
  ASSERT_EQ(seen.size(), 500u);
  EXPECT_EQ(seen.back(), 100);
  game->UpdateEvent();
  EXPECT_EQ(seen.size(), 600u);
  EXPECT_EQ(Take(), "once0 ");

  game->AddEvent(Shop::Opened, Handler("never"));
  // Added last, it runs first, and its error keeps "never" from running. The direct dispatch puts
  // the cause into its message; the queued one does not.
  game->AddEvent(Shop::Opened, Handler("bad", [] { Throw(ErrorKind::Io, "broken"); }));
  EXPECT_THAT(ErrorOf([&] { game->DispatchEvent(Shop::Opened); }),
              StartsWith("Event Handler Error Exception : \nIoError: broken"));
  game->DispatchAsyncEvent(Shop::Opened);
  EXPECT_EQ(ErrorOf([&] { game->UpdateEvent(); }), "Event Handler Error Exception : \n");
  EXPECT_EQ(Take(), "bad bad ");
}

}  // namespace
}  // namespace ostrel::core
