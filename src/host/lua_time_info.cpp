#include "host/lua_time_info.h"

#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"

namespace ostrel::host {

int64_t LuaTimeInfo::LocalTimeSince1970(const DateTime& now) {
  static const DateTime LOCAL_INITTIME_1970 = DateTime::LocalAt(0);
  return now.UnixMillisecondsAsUtc() - LOCAL_INITTIME_1970.UnixMillisecondsAsUtc();
}

void LuaTimeInfo::GetTimeInfo(LuaTable& table) {
  const DateTime now = DateTime::Now();
  table.Set("timeScale", Time::GetTimeScale());
  table.Set("time", Time::Now() * rate);
  table.Set("deltaTime", Time::DeltaTime() * rate);
  table.Set("fixedTime", Time::FixedTime() * rate);
  table.Set("fixedDeltaTime", Time::GetFixedDeltaTime() * rate);
  table.Set("frameCount", Time::FrameCount());
  table.Set("msec", now.Millisecond());
  table.Set("localTime", LocalTimeSince1970(now));
  table.Set("realtime", Time::RealtimeSinceStartup());
}

void LuaTimeInfo::Describe(TypeBuilder<LuaTimeInfo>& type) {
  type.StaticMethod("GetTimeInfo", &GetTimeInfo);
}

}  // namespace ostrel::host
