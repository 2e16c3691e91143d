-- A debug game for the developer tools: it prints what the developer options applied, and places
-- the runtime debugger once the game has started.

local Stagehost = Host.Stagehost
local app = Host.OstrelLua.Launcher.Instance.App

function _G:GameInit() end

function _G:GameStart()
  local game = Host.LuaRuntimeDebugSetting.GetGameSetting()
  if game then
    print("settings", game.LogLevel, game.LogLevelEnable, game.CodeServer, game.CodeServerEnable,
          game.IsTestFightEnable, game.FPSLimit, game.FPSLimitEnable)
  else
    print("settings none")
  end
  app:LaunchLoadingCompleted(false)
  app:CloseLaunchLoading()
  if game then
    local canvas = Stagehost.StageNode.Find("Canvas").transform
    for _, name in ipairs{"RuntimeDebuger", "NodeDebuger"} do
      Stagehost.StageObject.Instantiate(Stagehost.Resources.Load("Launcher/DebugUi/" .. name), canvas)
    end
  end
end

function _G:GameUpdate(time, unscaledTime, timeScale) end
function _G:GameFixedUpdate(time, unscaledTime, timeScale) end
function _G:GameLateUpdate(time, unscaledTime, timeScale) end
function _G:GameFocus() end
function _G:GamePause() end
function _G:GameQuit() end
