-- A framed TCP connection to the game server of the chosen server, carrying protobuf messages.
local pb = require "pb"
local Texts = require "LuaScripts/Tour/Texts"
local Servers = require "LuaScripts/Tour/Servers"

local Network = {name = "network", title = "net_title", body = "net_body"}
local E = Host.EventNumberUtils
local connect, lines, sent

local function Show(page, line)
  lines[#lines + 1] = line
  if #lines > 6 then table.remove(lines, 1) end
  page.status.text = table.concat(lines, "\n")
end

local function SendGreeting()
  sent = sent + 1
  local bytes = pb.encode("tour.Greeting", {number = sent, text = Texts.Get("net_title"),
                                            language = Texts.language, sent_at = os.time()})
  connect:Send(bytes, "tour.greet", sent)
end

function Network.Enter(page, tour, finish)
  Host.OstrelLua.ResourceLoader.LoadPb("tour")
  lines, sent = {}, 0
  local server = Servers.chosen
  page.status.text = Texts.Get("net_connecting", server.host, server.port)
  connect = Host.ErlTcpConnectFactory.GetConnect(server.host, server.port)
  connect:AddEventSingle(E.CONNECT_CERTIFY_OK, function()
    SendGreeting()
    Show(page, Texts.Get("net_sent", sent))
  end)
  connect:AddEventSingle(E.CONNECT_FAIL, function() Show(page, Texts.Get("net_failed")) end)
  connect:AddEvent(E.CONNECT_DATA_BROADCAST, function(message)
    local greeting = pb.decode("tour.Greeting", message[3])
    Show(page, Texts.Get("net_echo", greeting.number, greeting.text))
    if greeting.number < 3 then
      SendGreeting()
    else
      finish()
    end
  end)
  connect:BeginConnect()
end

function Network.Leave()
  if connect then connect:Close() end
  connect = nil
end

return Network
