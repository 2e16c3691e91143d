-- Launch and hot update. In the first interpreter the tour asks the update service for a patch,
-- downloads it behind the launch loading screen, and restarts Lua into it.
local json = require "json"
local Texts = require "LuaScripts/Tour/Texts"

local Patch = {name = "patch", title = "patch_title"}
local app = Host.OstrelLua.Launcher.Instance.App

function Patch.Body()
  return Texts.Get("patch_body", require("LuaScripts/Tour/Edition").name[Texts.language])
end

local function LoadingScreen()
  local node = app.LaunchLoadingUi
  return node and node:GetComponent(Host.SimpleWebGLLaunchLoadingUi)
end

local function Open(tour, finish)
  if app.IsLaunchLoading then app:LaunchLoadingCompleted(false) end
  app:CloseLaunchLoading()
  tour.ShowPage()
  finish()
end

function Patch.Enter(page, tour, finish)
  if not app.IsLaunchLoading then return Open(tour, finish) end
  local loading = LoadingScreen()
  local function Tip(text) if loading then loading:SetTip(text) end end
  Tip("检查更新… Looking for a patch")
  tour.OnSdk(1001, function(data)
    Tip("正在下载补丁… Downloading the patch")
    tour.CallSdk("StartHotUpdate2")
  end)
  tour.OnSdk(1102, function(data)
    local progress = json.decode(data)
    if loading and progress.totalSize > 0 then
      loading:SetProgress(progress.downloadSize / progress.totalSize)
      loading:SetDownloadSpeed(math.floor(progress.speed))
    end
  end)
  tour.OnSdk(1101, function()
    -- The launch read the patch's version from the preferences before this download.
    local version = Host.Stagehost.Preferences.GetString("tovin-local-hot-version")
    if version == Host.AbManager.MANIFEST_NAME_VERSION then
      print("tour: the patch is in use already")
      return Open(tour, finish)
    end
    Tip("补丁已就绪，重新启动 Lua… Restarting Lua")
    print("tour: patched, restarting")
    Host.AbManager.MANIFEST_NAME_VERSION = version
    app:LaunchLoadingCompleted(true)
  end)
  local function NoPatch(data)
    print("tour: no patch to take")
    Open(tour, finish)
  end
  for _, code in ipairs{1002, 1003, 1103} do tour.OnSdk(code, NoPatch) end
  tour.CallSdk("GetHotUpdateInfo2")
end

return Patch
