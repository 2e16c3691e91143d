-- A timeline pops the banner, a sprite clip turns the star, and the music cross-fades when the
-- tune changes.
local Texts = require "LuaScripts/Tour/Texts"
local UI = require "LuaScripts/Tour/UI"

local Motion = {name = "motion", title = "motion_title", body = "motion_body"}
local Audio = Host.OstrelLua.LuaAudioUtils
local tunes = {"Art/Dawn", "Art/Dusk"}
local view, tune, button

local function Play(page)
  tune = tune % #tunes + 1
  -- One second of cross-fade from the tune before; the music loops.
  Audio.PlayBgAudio(tunes[tune], 1.0, false, true)
  page.status.text = Texts.Get("motion_now", tunes[tune])
end

function Motion.Enter(page, tour, finish)
  tune = 0
  UI.Load(page.content, "UI/Tour/Motion", function(node)
    view = UI.Bind(node)
    -- The star is a sprite clip: eight pictures, twelve a second.
    view.star:Play("StarSpin")
    Play(page)
    UI.Load(view.music, "UI/Tour/Button", function(music)
      music.name = "TuneButton"
      button = UI.Bind(music)
      Texts.Follow(function() button.label.text = Texts.Get("motion_switch") end)
      UI.OnClick(button.button, function()
        Play(page)
        finish()
      end)
    end)
  end)
end

function Motion.Leave()
  Audio.StopBgAudio()
  if view then UI.Destroy(view.node) end
  view = nil
end

return Motion
