#include "core/types.h"

#include "core/config/config_manager.h"
#include "core/download/downloader.h"
#include "core/events/global_event.h"
#include "core/game/cust_key.h"
#include "core/game/records.h"
#include "core/game/render_tools.h"
#include "core/log/stagehost_logger.h"
#include "core/scene/animator_utils.h"
#include "core/singletons/singleton.h"
#include "core/timers/timer_manager.h"
#include "core/utils/file_utils.h"
#include "engine/types.h"
#include "reflect/registry.h"

namespace ostrel::core {

void RegisterTypes() {
  engine::RegisterTypes();
  Register<Log, Log::LogLevel, ILogger, StagehostLogger>();
  Register<TimerManager, OstrelTimer, IGetTime, StagehostGetTime>();
  Register<BaseEvent, GlobalEvent, BaseManager>();
  Register<Config, ConfigManager, Downloader, FileEntry, Md5Utils>();
  Register<AnimationBehaviorConfig, AnimationBehaviorConfigItem, CamrigConfig, CamrigConfigPoint>();
  Register<Body, BattleConvertUtils, CustKey>();
  Register<RenderTextureItem, RenderTextureTools, SpriteRendererUtils, AnimatorUtils>();
  Extend<Animator, &AnimatorUtils::DescribeExtensions>();
}

}  // namespace ostrel::core
