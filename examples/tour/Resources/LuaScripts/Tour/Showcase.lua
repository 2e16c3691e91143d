-- Rich text: a link, strikethrough, an outline and a gradient; toggles switch the effects.
local Texts = require "LuaScripts/Tour/Texts"
local UI = require "LuaScripts/Tour/UI"

local Showcase = {name = "showcase", title = "show_title", body = "show_body"}
local view

local function AddToggle(key, name, apply)
  UI.Load(view.toggles, "UI/Tour/Toggle", function(node)
    node.name = name
    local toggle = UI.Bind(node)
    Texts.Follow(function() toggle.label.text = Texts.Get(key) end)
    toggle.toggle.onValueChanged:Add(function(on)
      apply(on)
      view.sample:SetOutputTextDirty()
    end)
  end)
end

function Showcase.Enter(page, tour, finish)
  page.body:SetHyperlinksClick(function(data)
    page.status.text = Texts.Get("show_link", data)
    finish()
  end)
  UI.Load(page.content, "UI/Tour/Showcase", function(node)
    view = UI.Bind(node)
    AddToggle("show_outline", "OutlineToggle", function(on) view.sample.BOutLine = on end)
    AddToggle("show_gradient", "GradientToggle", function(on) view.sample.BGradient = on end)
    -- A list view makes only the rows in and near its view, however long the list.
    local rows = {}
    function rows:AddItem(index, node)
      node.transform:Find("Label"):GetComponent(Host.Stagehost.Text).text =
        Texts.Get("show_row", index + 1)
    end
    view.rows:Bind(rows)
    view.rows:InitListView(100000, false)
  end)
end

function Showcase.Leave(page)
  if view then UI.Destroy(view.node) end
  view = nil
end

return Showcase
