-- Logging in through the publisher SDK. Without the publisher's Java side the default channel
-- shows the account panels, in which the player registers and logs in.
local json = require "json"
local Texts = require "LuaScripts/Tour/Texts"
local UI = require "LuaScripts/Tour/UI"

local Login = {name = "login", title = "login_title", body = "login_body"}
local button

function Login.Enter(page, tour, finish)
  UI.Load(page.content, "UI/Tour/Button", function(node)
    node.name = "LoginButton"
    button = UI.Bind(node)
    Texts.Follow(function() button.label.text = Texts.Get("login_button") end)
    UI.OnClick(button.button, function()
      page.status.text = Texts.Get("login_waiting")
      tour.CallSdk("LoginChannel")
    end)
  end)
  tour.OnSdk(111, function(data)
    local user = json.decode(data)
    page.status.text = Texts.Get("login_done", tostring(user.tovin_uid or user.uid or ""))
    button.button:SetEnable(false, false)
    finish()
  end)
  tour.OnSdk(112, function(data) page.status.text = data end)
end

function Login.Leave()
  if button then UI.Destroy(button.node) end
  button = nil
end

return Login
