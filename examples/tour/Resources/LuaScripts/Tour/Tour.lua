-- The tour: a page for each part of the runtime, one after another.
local S = Host.Stagehost
local Soak = require "LuaScripts/Tour/Soak"
local Texts = require "LuaScripts/Tour/Texts"
local UI = require "LuaScripts/Tour/UI"

local Tour = {}
local sdk = Host.SdkInterface.Instance
local sdkHandlers = {}
-- require gives two values; each is cut to its first by the parentheses.
local chapters = {
  (require "LuaScripts/Tour/Patch"),
  (require "LuaScripts/Tour/Login"),
  (require "LuaScripts/Tour/Servers"),
  (require "LuaScripts/Tour/Network"),
  (require "LuaScripts/Tour/Showcase"),
  (require "LuaScripts/Tour/Motion"),
  (require "LuaScripts/Tour/Packages"),
  (require "LuaScripts/Tour/Shop"),
  (require "LuaScripts/Tour/Language"),
  (require "LuaScripts/Tour/Debugger"),
  (require "LuaScripts/Tour/Finale"),
}
local page, current, index, flagPath

--- Every SDK answer is a code and a text; a chapter listens for the codes it asked for.
function Tour.OnSdk(code, handler) sdkHandlers[code] = handler end

function Tour.CallSdk(name, ...) sdk:CallSdkInterface(name, {...}) end

local function ShowChapter(number)
  if current and current.Leave then current.Leave() end
  -- Lua does not see how much a host object weighs, so the screens that went are collected
  -- here, where a pause does not show, rather than whenever Lua's own memory has doubled.
  collectgarbage()
  Texts.Forget()
  index, current = number, chapters[number]
  page.next.node:SetActive(false)
  page.status.text = ""
  Texts.Follow(function()
    page.step.text = Texts.Get("step", number, #chapters)
    page.title.text = Texts.Get(current.title)
    page.body.text = current.Body and current.Body() or Texts.Get(current.body)
    page.nextLabel.text = Texts.Get(number == #chapters and "done" or "next")
  end)
  print("tour: " .. current.name)
  current.Enter(page, Tour, function() page.next.node:SetActive(true) end)
end

local function Next()
  if index == #chapters then
    if current.Leave then current.Leave() end
    return S.Application.Quit()
  end
  ShowChapter(index + 1)
end

-- The flag is one asset path in every language; the language's localization data swaps the picture.
local function ShowFlag()
  local resources = Host.ResourceManager.Instance
  resources:LoadObject("Art/Flag_zh", function(texture, path)
    if not texture or not page then return end
    resources:AddRefCount(path, "flag")
    if flagPath then resources:ReduceRefCount(flagPath, "flag") end
    flagPath = path
    page.flag.texture = texture
  end, false)
end

-- The texts that carry a LanguageId, those of the launch scene too, which woke before this script
-- ran: setting the hook reaches them at once, and setting it again brings the new language. The
-- SDK's panels follow its own language, which starts as the one that the game launches in.
local function FollowLanguage()
  Host.LanguageTextUtils.ON_AWAKE = function(id) return Texts.Find(id) end
  Tour.CallSdk("SetLanguage", Texts.language)
end

local function SwitchLanguage()
  Texts.Switch()
  FollowLanguage()
  Host.Localization.Init(Texts.language, ShowFlag)
end

function Tour.Start(first)
  FollowLanguage()
  sdk:SetLuaCallBack({}, function(_, code, data)
    local handler = sdkHandlers[code]
    if handler then handler(data) end
  end)
  UI.Load(UI.Canvas(), "UI/Tour/Page", function(node)
    page = UI.Bind(node)
    page.node:SetActive(false)
    UI.OnClick(page.next, Next)
    UI.OnClick(page.language, SwitchLanguage)
    first = first or 1
    ShowChapter(first)
  end)
end

--- The page stays hidden behind the launch loading screen until the launch is over.
function Tour.ShowPage()
  page.node:SetActive(true)
  if Soak.IsOn() then
    Soak.Start(ShowChapter, function() chapters[8].OpenDialog(page, Tour) end, SwitchLanguage)
  end
end

function Tour.Update(milliseconds)
  if current and current.Update then current.Update(milliseconds) end
  Soak.Update()
end

function Tour.Quit()
  if current and current.Leave then current.Leave() end
  current = nil
  if page then UI.Destroy(page.node) end
  page = nil
end

return Tour
