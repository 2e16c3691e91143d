-- Small helpers for the tour's screens.
local S = Host.Stagehost
local Loader = Host.OstrelLua.ResourceLoader

local UI = {}
local waiting, lastId = {}, 0

-- One handler serves every load; each request is told apart by its id.
Loader.onLuaLoadBlueprintCompleted = function(id, node)
  local request = waiting[id]
  waiting[id] = nil
  if request then request.done(node) end
end

-- A load under a parent that goes away before it ends is never answered: forget it.
local function ForgetOrphans()
  for id, request in pairs(waiting) do
    if Host.OstrelKit.UiUtils.IsDestroy(request.parent) then waiting[id] = nil end
  end
end

--- Makes an instance of a blueprint under parent, and gives it to done (nil after a failure).
function UI.Load(parent, path, done)
  ForgetOrphans()
  lastId = lastId + 1
  waiting[lastId] = {parent = parent, done = done or function() end}
  Loader.LuaLoadBlueprintAsync(lastId, parent, path)
end

--- The named objects of a blueprint instance's UIDataElement, as a table.
function UI.Bind(node)
  local names = {}
  node:GetComponent(Host.UIDataElement):Bind(names)
  names.node = node
  return names
end

function UI.OnClick(button, fn)
  button.onClick:Add(fn)
end

function UI.Canvas()
  return S.StageNode.Find("Canvas")
end

function UI.Destroy(node)
  if node and not Host.OstrelKit.UiUtils.IsDestroy(node) then S.StageObject.Destroy(node) end
end

return UI
