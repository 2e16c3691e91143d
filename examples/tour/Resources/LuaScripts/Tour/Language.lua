-- A second language: the flag button switches the words, the SDK's language and the pictures
-- that the localization data swaps for each language.
local Texts = require "LuaScripts/Tour/Texts"
local UI = require "LuaScripts/Tour/UI"

local Language = {name = "language", title = "lang_title", body = "lang_body"}
local greeting

function Language.Enter(page, tour, finish)
  UI.Load(page.content, "UI/Tour/Greeting", function(node)
    greeting = node
    local text = node:GetComponent(Host.OstrelText)
    Texts.Follow(function()
      text.text = Texts.Get("lang_greeting")
      if Texts.language ~= "zh-CN" then finish() end
    end)
  end)
end

function Language.Leave()
  UI.Destroy(greeting)
  greeting = nil
end

return Language
