#include "app/remote_lua_load_processer.h"

#include "app/game_app.h"
#include "app/lua_sources/remote_lua_loader.h"
#include "app/lua_sources/unencrypted_lua_code_loader.h"
#include "devtools/settings/runtime_debug_settings.h"

namespace ostrel::app {

// Neither source carries a digest or a signature of what it serves, so this stays behind the
// debug flag.
void RemoteLuaLoadProcesser::Enter() {
  using devtools::GameRuntimeDebugSettings;
  const auto settings = devtools::RuntimeDebugSettings::GetSetting<GameRuntimeDebugSettings>();
  if (!GameApp::isDebug || !settings) return SetCompeted();
  const Callback<void()> done = Bind(this, &AppStartupProcesser::SetCompeted);
  if (settings->CodeServerEnable && !settings->CodeServer.empty()) {
    New<RemoteLuaLoader>()->Initialize(settings->CodeServer, done);
  } else if (settings->CodeCDNEnable && !settings->CodeCDN.empty()) {
    New<UnencryptedLuaCodeLoader>()->Initialize(settings->CodeCDN, done);
  } else {
    SetCompeted();
  }
}

}  // namespace ostrel::app
