-- Plays a timeline by its path and cross-fades two tunes, and prints what they show at given
-- frames, counted from the start of the game.

local Stagehost = Host.Stagehost
local Manager = Host.TimelineEx.TimelineManager
local Audio = Host.OstrelLua.LuaAudioUtils
local app = Host.OstrelLua.Launcher.Instance.App

local start = 0
local function now() return Stagehost.Time.frameCount - start end
local function find(path) return Stagehost.StageNode.Find(path) end
local function report(format, ...) print(string.format("%d " .. format, now(), ...)) end

local listener = {}
for _, name in ipairs {"OnPlayed", "OnPaused", "OnStopped"} do
  listener[name] = function(self, id) report("%s %d", name, id) end
end

function _G:GameInit() end

function _G:GameStart()
  start = Stagehost.Time.frameCount
  app:LaunchLoadingCompleted(false)
  Manager.SetLuaTable(listener)
  report("timeline %d", Manager.Play("Playback/Banner"))
  Audio.PlayBgAudio("Playback/Dawn", 1, false, true)
end

function _G:GameUpdate(time, unscaledTime, timeScale)
  local frame = now()
  local source = find("AudioManager/BgmAudioModule"):GetComponent("AudioSource")
  if frame % 5 == 0 then report("music %s %.2f", source.clip.name, source.volume) end
  local banner = find("TimelineManager/Banner")
  if banner and frame % 5 == 0 then
    report("banner %.2f %.2f", banner:GetComponent("CanvasGroup").alpha,
           banner.transform.localPosition.x)
  end
  if frame == 10 then Audio.PlayBgAudio("Playback/Dusk", 0.5, false, true) end
  if frame == 25 then Stagehost.Application.Quit() end
end

function _G:GameFixedUpdate(time, unscaledTime, timeScale) end
function _G:GameLateUpdate(time, unscaledTime, timeScale) end
function _G:GameFocus() end
function _G:GamePause() end
function _G:GameQuit() report("quit") end
