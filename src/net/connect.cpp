#include "net/connect.h"

#include <array>

#include "core/events/global_event.h"
#include "reflect/type_builder.h"

namespace ostrel::net {
namespace {

int EventId(size_t index) {
  static const auto ids = [] {
    std::array<int, 7> taken;
    for (int& id : taken) id = GlobalEvent::NewEventId();
    return taken;
  }();
  return ids[index];
}

}  // namespace

// The classes describe these members themselves, beside their other overloads.
void IConnect::Describe(TypeBuilder<IConnect>&) {}

int EventNumberUtils::CONNECT_OK() { return EventId(0); }
int EventNumberUtils::CONNECT_FAIL() { return EventId(1); }
int EventNumberUtils::CONNECT_CLOSE() { return EventId(2); }
int EventNumberUtils::CONNECT_CERTIFY_OK() { return EventId(3); }
int EventNumberUtils::CONNECT_DATA_BROADCAST() { return EventId(4); }
int EventNumberUtils::CONNECT_PING_SEND() { return EventId(5); }
int EventNumberUtils::CONNECT_PING_BROADCAST() { return EventId(6); }

void EventNumberUtils::Describe(TypeBuilder<EventNumberUtils>& type) {
  type.StaticProperty("CONNECT_OK", &CONNECT_OK)
      .StaticProperty("CONNECT_FAIL", &CONNECT_FAIL)
      .StaticProperty("CONNECT_CLOSE", &CONNECT_CLOSE)
      .StaticProperty("CONNECT_CERTIFY_OK", &CONNECT_CERTIFY_OK)
      .StaticProperty("CONNECT_DATA_BROADCAST", &CONNECT_DATA_BROADCAST)
      .StaticProperty("CONNECT_PING_SEND", &CONNECT_PING_SEND)
      .StaticProperty("CONNECT_PING_BROADCAST", &CONNECT_PING_BROADCAST);
}

}  // namespace ostrel::net
