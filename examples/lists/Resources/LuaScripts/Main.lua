-- Shows the list views, page dots and custom-meshed graphics of the kit, fed from Lua.

local Stagehost = Host.Stagehost
local app = Host.OstrelLua.Launcher.Instance.App

local function find(path, class)
  return Stagehost.StageNode.Find("Canvas/" .. path):GetComponent(class)
end

local function label(node, text)
  node.transform:Find("Label"):GetComponent(Stagehost.Text).text = text
end

local status

-- A long list of two kinds of rows; every fifth row is a tall one.
local rows = {}
function rows:GetItemName(index) return index % 5 == 4 and "Tall" or "Row" end
function rows:AddItem(index, node) label(node, "row " .. index) end
function rows:RemoveItem(index, node) end

-- Pages that snap, with a dot for each of the six pages of data behind an endless list.
local pages = {}
function pages:AddItem(index, node) label(node, "page " .. index) end

function _G:GameInit()
  Host.EscapeManager.instans:SetLuaCallback({}, function() Stagehost.Application.Quit() end)
end

function _G:GameStart()
  status = find("Status", Stagehost.Text)

  local list = find("Rows", Host.LuaportLoopListView)
  list:Bind(rows)
  list:InitListView(100000, false)

  local pager = find("Pages", Host.LuaportLoopListView)
  pager:Bind(pages)
  pager.onSnapItemFinished = function(_, item)
    status.text = "page " .. item.UserIntData1 .. " of list index " .. item.ItemIndex
    print(status.text)
  end
  pager:SetCountAndDataCount(600, 6, true, false, true)
  pager:MovePanelToItemIndex(300, 20)

  local board = find("Board", Host.ArrayImage)
  board:LuaSetArrayView({0, 1, 1, 0,
                         1, -1, 0, 1,
                         0, 1, 1, 0,
                         1, 0, 0, 1}, 0, 0)
  board.color = Stagehost.Color(0.9, 0.6, 0.2, 1)
  board.onClick:Add(function(column, row)
    status.text = "cell " .. column .. "," .. row
    print(status.text)
  end)

  find("Outline", Host.GridOutline):LuaAddGemGridIndex({0, 1, 5, 10, 11, 15}, {3, 3})

  print("lists ready")
  app:LaunchLoadingCompleted(false)
  app:CloseLaunchLoading()
end

function _G:GameUpdate(time, unscaledTime, timeScale) end
function _G:GameFixedUpdate(time, unscaledTime, timeScale) end
function _G:GameLateUpdate(time, unscaledTime, timeScale) end
function _G:GameFocus() end
function _G:GamePause() end
function _G:GameQuit()
  local first = find("Rows", Host.LuaportLoopListView):GetShownItemByIndex(0)
  print("first row shown: " .. first.ItemIndex)
end
