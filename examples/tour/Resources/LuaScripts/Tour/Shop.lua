-- A dialog over a blurred picture of the screen, and a purchase through the publisher SDK.
local json = require "json"
local Texts = require "LuaScripts/Tour/Texts"
local UI = require "LuaScripts/Tour/UI"

local Shop = {name = "shop", title = "shop_title", body = "shop_body"}
local S = Host.Stagehost
local Shots = Host.ScreenShotsByOmnirenderManage
local opener, dialog

-- The capture asks the game how to take its pictures.
local function Grab(withUI)
  return function(_, texture, done)
    S.Graphics.DrawFrame(texture, withUI)
    done(texture)
  end
end

local role = json.encode{RoleId = "tour-1", RoleName = "Traveller", RoleLevel = 1, ServerId = "1",
                         ServerName = "Stand-in", VipLevel = 0, Power = 10, MoneyNum = 0,
                         CreateRoleTime = os.time(), Extra = ""}

local function AddButton(parent, key, name, onClick)
  UI.Load(parent, "UI/Tour/Button", function(node)
    node.name = name
    local button = UI.Bind(node)
    Texts.Follow(function() button.label.text = Texts.Get(key) end)
    UI.OnClick(button.button, onClick)
  end)
end

local function CloseDialog()
  if dialog then UI.Destroy(dialog.node) end
  dialog = nil
end

function Shop.OpenDialog(page, tour)
  CloseDialog()
  UI.Load(UI.Canvas(), "UI/Tour/ShopDialog", function(node)
    dialog = UI.Bind(node)
    dialog.node:SetActive(false)
    Texts.Follow(function() if dialog then dialog.title.text = Texts.Get("shop_dialog") end end)
    -- The picture is taken without the dialog, which shows once the blurred copy is there.
    Shots.Instance:SetRawImageByTempCapturedUI(S.Screen.width, S.Screen.height, true,
                                               dialog.backdrop, function()
      if not dialog then return end
      dialog.node:SetActive(true)
      AddButton(dialog.buttons, "shop_buy", "BuyButton", function()
        tour.CallSdk("GetProductList", Texts.language)
      end)
      AddButton(dialog.buttons, "shop_close", "CloseButton", CloseDialog)
    end)
  end)
end

function Shop.Enter(page, tour, finish)
  Shots.InitSingleton(true)
  Shots.Instance:SetSceenShot{Shot = Grab(false), ShotContainUI = Grab(true), ShotResult = function() end}
  UI.Load(page.content, "UI/Tour/Button", function(node)
    node.name = "ShopButton"
    opener = UI.Bind(node)
    Texts.Follow(function() opener.label.text = Texts.Get("shop_open") end)
    UI.OnClick(opener.button, function() Shop.OpenDialog(page, tour) end)
  end)
  tour.OnSdk(1501, function(data)
    local products = json.decode(data).product_list
    page.status.text = Texts.Get("shop_products", #products)
    tour.CallSdk("Pay", json.encode{Id = products[1].id, CoinNum = 60, CpExtra = "tour",
                                    CpOrderId = "tour-" .. os.time(), RoleInfo = role})
  end)
  tour.OnSdk(121, function()
    page.status.text = Texts.Get("shop_paid")
    CloseDialog()
    finish()
  end)
  for _, code in ipairs{1502, 122} do
    tour.OnSdk(code, function(data) page.status.text = Texts.Get("shop_failed", data) end)
  end
end

function Shop.Leave()
  CloseDialog()
  if opener then UI.Destroy(opener.node) end
  opener = nil
end

return Shop
