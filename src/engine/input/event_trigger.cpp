#include "engine/input/event_trigger.h"

#include "reflect/type_builder.h"

namespace ostrel::engine {

void EventTrigger::Describe(TypeBuilder<EventTrigger>& type) {
  type.Field("onEvent", &EventTrigger::onEvent);
}

}  // namespace ostrel::engine
