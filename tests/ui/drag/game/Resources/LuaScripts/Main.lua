-- A box to drag onto a target, and a button under a see-through overlay that passes clicks on.

local Stagehost = Host.Stagehost
local app = Host.OstrelLua.Launcher.Instance.App

local function find(path, class)
  return Stagehost.StageNode.Find("Canvas/" .. path):GetComponent(class)
end

local function paint(component, r, g, b)
  component.node:GetComponent(Stagehost.Image).color = Stagehost.Color(r, g, b, 1)
end

function _G:GameInit() end

function _G:GameStart()
  local target = find("Target", Host.OstrelDrop)
  target.Drop:Add(function(node)
    print("dropped " .. node.name)
    paint(target, 1, 1, 0)
  end)
  local button = find("Button", Host.OstrelButton)
  button.onClick:Add(function()
    print("clicked, normal: " .. tostring(Host.OstrelButton.NormalClick))
    paint(button, 1, 0, 0)
  end)
  find("Box", Host.OstrelDrag).EndDrag:Add(function(x, y) print(("ended at %d,%d"):format(x, y)) end)
  print("ready")
  app:LaunchLoadingCompleted(false)
end

function _G:GameUpdate() end
function _G:GameFixedUpdate() end
function _G:GameLateUpdate() end
function _G:GameFocus() end
function _G:GamePause() end
function _G:GameQuit() end
