-- The smallest game that launches. The host calls these functions as methods of the global table,
-- and needs every one of them.

local Stagehost = Host.Stagehost
local app = Host.OstrelLua.Launcher.Instance.App

function _G:GameInit()
  -- Escape is the back key.
  Host.EscapeManager.instans:SetLuaCallback({}, function() Stagehost.Application.Quit() end)
end

function _G:GameStart()
  local greeting = "Hello from " .. Stagehost.Application.productName
  Stagehost.StageNode.Find("Canvas/Greeting"):GetComponent(Stagehost.Text).text = greeting
  print(greeting)
  app:LaunchLoadingCompleted(false)
  app:CloseLaunchLoading()
end

-- Both times are in milliseconds.
function _G:GameUpdate(time, unscaledTime, timeScale) end
function _G:GameFixedUpdate(time, unscaledTime, timeScale) end
function _G:GameLateUpdate(time, unscaledTime, timeScale) end

function _G:GameFocus() end
function _G:GamePause() end

function _G:GameQuit()
  print("Goodbye after " .. Stagehost.Time.frameCount .. " frames")
end
