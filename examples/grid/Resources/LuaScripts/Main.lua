-- A grid of many cells, of which only those in view exist.

local Stagehost = Host.Stagehost
local app = Host.OstrelLua.Launcher.Instance.App

local Cells = {}

function Cells:AddItem(index, node, how)
  node.transform:Find("Label"):GetComponent(Stagehost.Text).text = tostring(index)
end

function Cells:RemoveItem(index) end

function _G:GameInit()
  Host.EscapeManager.instans:SetLuaCallback({}, function() Stagehost.Application.Quit() end)
end

function _G:GameStart()
  local grid = Stagehost.StageNode.Find("Canvas/Grid"):GetComponent(Host.LuaportLoopScrollerView)
  grid:Bind(Cells)
  grid:SetCountWithStartIndex(100000, 0)

  local picker = Stagehost.StageNode.Find("Canvas/Picker"):GetComponent(Host.ColorSlider)
  picker.onPointerUp:Add(function() print("picked " .. picker.colorHex) end)
  local arc = Stagehost.StageNode.Find("Canvas/Arc"):GetComponent(Host.ArcSlider)
  arc:AddAction(function() print("confirmed") end)
  app:LaunchLoadingCompleted(false)
  app:CloseLaunchLoading()
end

function _G:GameUpdate(time, unscaledTime, timeScale) end
function _G:GameFixedUpdate(time, unscaledTime, timeScale) end
function _G:GameLateUpdate(time, unscaledTime, timeScale) end
function _G:GameFocus() end
function _G:GamePause() end
function _G:GameQuit() end
