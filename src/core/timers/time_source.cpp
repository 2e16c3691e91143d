#include "core/timers/time_source.h"

#include "base/clock.h"
#include "engine/scene/game_time.h"
#include "lua/handles.h"
#include "reflect/type_builder.h"

namespace ostrel::core {
namespace {

class ScriptGetTime final : public lua::TableAdapter, public IGetTime {
 public:
  using TableAdapter::TableAdapter;

  void SetTime() override { table->Invoke("SetTime"); }
  float GetUnscaledTime() override { return table->Invoke<float>("GetUnscaledTime"); }
  float GetTime() override { return table->Invoke<float>("GetTime"); }
};

}  // namespace

OptionalText MissingOperation(IGetTime& source) {
  const auto* script = dynamic_cast<ScriptGetTime*>(&source);
  if (!script) return std::nullopt;
  for (const char* name : {"SetTime", "GetUnscaledTime", "GetTime"}) {
    // What a call can take: a function, or a table that may have a __call.
    const Value found = script->table->Get(name);
    if (!found.Is<lua::LuaFunction>() && !found.Is<lua::LuaTable>()) return name;
  }
  return std::nullopt;
}

void IGetTime::Describe(TypeBuilder<IGetTime>& type) {
  type.AdaptedBy<ScriptGetTime>()
      .Method("SetTime", &IGetTime::SetTime)
      .Method("GetUnscaledTime", &IGetTime::GetUnscaledTime)
      .Method("GetTime", &IGetTime::GetTime);
}

float StagehostGetTime::GetUnscaledTime() { return Time::UnscaledDeltaTime(); }
float StagehostGetTime::GetTime() { return Time::DeltaTime(); }

void StagehostGetTime::Describe(TypeBuilder<StagehostGetTime>& type) {
  type.Constructor<>().Implements<IGetTime>();
}

SystemGetTime::SystemGetTime() : mStartTime(UnixMilliseconds()) {}

void SystemGetTime::SetTime() {
  const int64_t now = UnixMilliseconds();
  mTime = static_cast<float>(now - std::exchange(mStartTime, now)) / 1000;
}

}  // namespace ostrel::core
