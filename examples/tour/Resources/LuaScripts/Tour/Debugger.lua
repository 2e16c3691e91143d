-- The runtime debugger: a button at the top right opens its panel, whose scene browser lists every
-- node, dumps a node's components and switches the node on and off.
local S = Host.Stagehost
local UI = require "LuaScripts/Tour/UI"

local Debugger = {name = "debugger", title = "debug_title", body = "debug_body"}
local shell

function Debugger.Enter(page, tour, finish)
  -- The debugger's screens are the runtime's own, so they come from its built-in resources. It
  -- brings its own canvas and outlives scene loads, so it is a root node of its own.
  local template = S.Resources.Load("Launcher/DebugUi/RuntimeDebuger")
  shell = S.StageObject.Instantiate(template)
  finish()
end

function Debugger.Leave()
  UI.Destroy(shell)
  shell = nil
end

return Debugger
