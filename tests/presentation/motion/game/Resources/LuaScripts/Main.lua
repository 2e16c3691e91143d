-- Plays a sprite clip, a staged UI animation, a designer tween and a route, and prints what they
-- show at given frames, counted from the start of the game.

local Stagehost = Host.Stagehost
local app = Host.OstrelLua.Launcher.Instance.App
local Bridge = Host.UIUVMoveBridage

local start = 0
local function now() return Stagehost.Time.frameCount - start end
local function find(path) return Stagehost.StageNode.Find(path) end
local function report(format, ...) print(string.format("%d " .. format, now(), ...)) end

local box, panel, back

function _G:GameInit() end

function _G:GameStart()
  start = Stagehost.Time.frameCount
  app:LaunchLoadingCompleted(false)

  local hero = find("Canvas/Hero"):GetComponent("Animation2D")
  hero.OnFrameSync:Add(function(clip, frame) report("sprite %s %d", clip.name, frame) end)
  hero:Play("Walk")

  panel = find("Canvas/Panel"):GetComponent("UiAnimation.UiAnimationBase")
  panel:SetPlayEndFunc(function() report("staged ended") end)
  panel:Play()

  box = find("Canvas/Box"):GetComponent("UiTween")
  box.OnFinish = function() report("tween ended") end
  box:Play()

  local function tr(name) return find(name).transform end
  back = tr("Canvas/Back").node:GetComponent("RawImage")
  local route = Bridge.CreateMoveItem(4, tr("Canvas/Back"), tr("Canvas/Line"), tr("Canvas/Icon"),
                                      tr("Points"), 0.01, 100)
  Bridge.UIMovePoint(route, function() report("route ended") end)
end

function _G:GameUpdate(time, unscaledTime, timeScale)
  local frame = now()
  if frame ~= 1 and frame ~= 3 and frame ~= 5 then return end
  local shown = 0
  for _, name in ipairs {"A", "B", "C", "D"} do
    if find("Canvas/Panel/" .. name) then shown = shown + 1 end
  end
  report("staged %d %.1f", shown, find("Canvas/Panel/A").transform.localPosition.y)
  report("tween %.2f", box:GetComponent("Image").color.r)
  report("route %.2f", back.uvRect.x)
  -- The picture is that of the frame in which the quit is asked for.
  if frame == 5 then Stagehost.Application.Quit() end
end

function _G:GameFixedUpdate(time, unscaledTime, timeScale) end
function _G:GameLateUpdate(time, unscaledTime, timeScale) end
function _G:GameFocus() end
function _G:GamePause() end
function _G:GameQuit() report("quit") end
