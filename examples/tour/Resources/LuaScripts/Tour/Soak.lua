-- A soak of the tour's screens: with OSTREL_TOUR_SOAK set to a number of frames, the tour keeps
-- opening and closing its offline chapters, the shop dialog and the language for that long, then
-- prints how many nodes there are and how much memory the process holds, after the first round
-- and at the end, and quits.
local S = Host.Stagehost
local Texts = require "LuaScripts/Tour/Texts"

local Soak = {}
local frames = tonumber(os.getenv("OSTREL_TOUR_SOAK") or "")
local steps, step, round, first = {}, 0, 0, nil

function Soak.IsOn() return frames ~= nil end

local function CountNodes(node)
  local count = 1
  local transform = node.transform
  for i = 0, transform.childCount - 1 do count = count + CountNodes(transform:GetChild(i).node) end
  return count
end

local function Figures()
  local nodes = 0
  for _, scene in ipairs(S.Scene.loaded) do
    for _, root in ipairs(scene:GetRoots()) do nodes = nodes + CountNodes(root) end
  end
  local statm = io.open("/proc/self/statm")
  local resident = statm and tonumber(statm:read("*a"):match("^%d+%s+(%d+)")) or 0
  if statm then statm:close() end
  return {nodes = nodes, kilobytes = resident * 4, lua = math.floor(collectgarbage("count"))}
end

local function Print(label, figures)
  print(string.format("soak: %s nodes=%d memory=%dKB lua=%dKB", label, figures.nodes,
                      figures.kilobytes, figures.lua))
end

--- `show(number)` opens a chapter, leaving the one before.
function Soak.Start(show, openShop, switchLanguage)
  steps = {
    function() show(5) end, function() show(6) end, function() show(8) end, openShop,
    function() show(8) end, switchLanguage, function() show(9) end, switchLanguage,
  }
end

--- Called every frame; a step every ten frames, a round every so many steps.
function Soak.Update()
  if not frames then return end
  frames = frames - 1
  if frames % 10 ~= 0 then return end
  step = step % #steps + 1
  steps[step]()
  if step == #steps then
    round = round + 1
    if round == 1 then
      collectgarbage()
      first = Figures()
      Print("first", first)
    end
  end
  if frames <= 0 then
    collectgarbage()
    Print("end", Figures())
    frames = nil
    S.Application.Quit()
  end
end

return Soak
