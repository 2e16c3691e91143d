-- The tour's entry script. The host calls these global functions as methods of the global table,
-- and needs every one of them.
local Tour = require "LuaScripts/Tour/Tour"

function _G:GameInit()
  -- Escape is the back key.
  Host.EscapeManager.instans:SetLuaCallback({}, function() Host.Stagehost.Application.Quit() end)
end

function _G:GameStart() Tour.Start() end

-- The times are in milliseconds.
function _G:GameUpdate(time, unscaledTime, timeScale) Tour.Update(time) end
function _G:GameFixedUpdate(time, unscaledTime, timeScale) end
function _G:GameLateUpdate(time, unscaledTime, timeScale) end

function _G:GameFocus() end
function _G:GamePause() end

-- Also before the restart that follows a patch: what this interpreter made goes with it.
function _G:GameQuit() Tour.Quit() end
