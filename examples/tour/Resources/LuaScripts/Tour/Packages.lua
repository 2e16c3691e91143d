-- Remote packages: the postcards are not in the app. The package manager reads their catalogue
-- from the content server, and downloads the group "extras" at a limited speed.
local Texts = require "LuaScripts/Tour/Texts"
local UI = require "LuaScripts/Tour/UI"

local Packages = {name = "packages", title = "pkg_title", body = "pkg_body"}
local S = Host.Stagehost
local bar, group, done, bundles

-- Each postcard is a bundle of its own, opened from the package cache once it is there.
local function ShowCards(manager)
  bundles = {}
  for _, name in ipairs{"Dawn", "Noon", "Dusk"} do
    local file = manager:PathToDiskPath("postcards/" .. name:lower() .. ".stagehost3d")
    local bundle = S.AssetBundle.LoadFromFile(file, 0)
    if bundle then
      bundles[#bundles + 1] = bundle
      local card = S.StageNode(name)
      card.transform:SetParent(bar.cards.transform, false)
      card:AddComponent(S.RectTransform).sizeDelta = S.Vector2(256, 144)
      card:AddComponent(S.RawImage).texture = bundle:LoadAsset("Postcards/" .. name .. ".png",
                                                               S.Texture2D)
    end
  end
end

function Packages.Enter(page, tour, finish)
  done = finish
  -- The launch copied the content server's address, which the SDK's extra data gives, here.
  local record = Host.OstrelLua.Launcher.Instance:GetConfigration("remote")
  local manager = Host.PackageManager.Instance
  manager.RemoteURLRoot = record.RemoteUrl .. "remote/"
  manager.Version = "1.0.0"
  manager.SpeedLimit = 48 * 1024
  UI.Load(page.content, "UI/Tour/Progress", function(node)
    bar = UI.Bind(node)
    bar.label.text = Texts.Get("pkg_catalogue")
    manager:InitFromHttpConfig(function(ok)
      if not bar then return end
      if not ok then
        -- Said on the page, with what to run, and the tour goes on without the postcards.
        bar.label.text = Texts.Get("pkg_failed")
        done()
        done = nil
        return
      end
      group = manager:GetGroup("extras")
      group:Start()
    end)
  end)
end

-- Progress is read each frame: the downloads report it from their own threads.
function Packages.Update()
  if not group or not bar then return end
  bar.fill.fillAmount = group.Progress
  bar.label.text = Texts.Get("pkg_progress", group.DownloadedCount, group.TotalCount,
                             group.DownloadedLength // 1024, group.TotalLength // 1024)
  if group.TotalCount > 0 and group.DownloadedCount == group.TotalCount and done then
    ShowCards(Host.PackageManager.Instance)
    done()
    done = nil
  end
end

function Packages.Leave()
  if bar then UI.Destroy(bar.node) end
  for _, bundle in ipairs(bundles or {}) do bundle:Unload(true) end
  bar, group, done, bundles = nil, nil, nil, nil
end

return Packages
