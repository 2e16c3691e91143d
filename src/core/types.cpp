#include "core/types.h"

#include "core/events/global_event.h"
#include "core/log/stagehost_logger.h"
#include "core/singletons/singleton.h"
#include "core/timers/timer_manager.h"
#include "engine/types.h"
#include "reflect/registry.h"

namespace ostrel::core {

void RegisterTypes() {
  engine::RegisterTypes();
  Register<Log, Log::LogLevel, ILogger, StagehostLogger>();
  Register<TimerManager, OstrelTimer, IGetTime, StagehostGetTime>();
  Register<BaseEvent, GlobalEvent, BaseManager>();
}

}  // namespace ostrel::core
