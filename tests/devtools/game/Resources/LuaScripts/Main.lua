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
    -- The runtime debugger has its own canvas and outlives scene loads, so it is a root node.
    local function Load(name) return Stagehost.Resources.Load("Launcher/DebugUi/" .. name) end
    Stagehost.StageObject.Instantiate(Load("RuntimeDebuger"))
    Stagehost.StageObject.Instantiate(Load("NodeDebuger"), Stagehost.StageNode.Find("Canvas").transform)
  end
end

function _G:GameUpdate(time, unscaledTime, timeScale) end
function _G:GameFixedUpdate(time, unscaledTime, timeScale) end
function _G:GameLateUpdate(time, unscaledTime, timeScale) end
function _G:GameFocus() end
function _G:GamePause() end
function _G:GameQuit() end
