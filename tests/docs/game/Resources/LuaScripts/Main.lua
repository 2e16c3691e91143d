-- Runs a snippet of the docs, which the test writes as LuaScripts/Snippet.lua, once the game has
-- started. A snippet that defines the game's functions itself takes this file's place.

local app = Host.OstrelLua.Launcher.Instance.App

function _G:GameInit() end

function _G:GameStart()
  app:LaunchLoadingCompleted(false)
  app:CloseLaunchLoading()
  require "Snippet"
end

function _G:GameUpdate(time, unscaledTime, timeScale) end
function _G:GameFixedUpdate(time, unscaledTime, timeScale) end
function _G:GameLateUpdate(time, unscaledTime, timeScale) end
function _G:GameFocus() end
function _G:GamePause() end
function _G:GameQuit() end
