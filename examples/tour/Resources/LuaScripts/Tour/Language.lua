-- A second language: the flag button switches the words, the SDK's language and the pictures
-- that the localization data swaps for each language.
local Texts = require "LuaScripts/Tour/Texts"

local Language = {name = "language", title = "lang_title", body = "lang_body"}

function Language.Enter(page, tour, finish)
  Language.page = page
  Texts.Follow(function()
    if Texts.language ~= "zh-CN" then finish() end
  end)
end

return Language
