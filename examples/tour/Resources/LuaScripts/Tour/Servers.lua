-- The server list of the publisher's service; a click logs in to that server.
local json = require "json"
local Texts = require "LuaScripts/Tour/Texts"
local UI = require "LuaScripts/Tour/UI"

local Servers = {name = "servers", title = "servers_title", body = "servers_body"}
local column

--- The server that the player entered, for the connection that follows.
Servers.chosen = nil

local function ShowServer(page, tour, server)
  UI.Load(column, "UI/Tour/Button", function(node)
    node.name = "Server" .. server.server_id
    local row = UI.Bind(node)
    row.label.text = string.format("<b>%s</b>  <color=#8A93A8FF>%s:%d</color>",
                                   server.server_name, server.host, server.port)
    UI.OnClick(row.button, function()
      Servers.chosen = server
      tour.CallSdk("LoginServer", server.server_id)
    end)
  end)
end

function Servers.Enter(page, tour, finish)
  UI.Load(page.content, "UI/Tour/Column", function(node)
    column = node
    page.status.text = Texts.Get("servers_pick")
    tour.OnSdk(1201, function(data)
      for _, server in ipairs(json.decode(data).server_list) do ShowServer(page, tour, server) end
    end)
    tour.OnSdk(1202, function(data) page.status.text = data end)
    tour.CallSdk("GetServerList", true)
  end)
  tour.OnSdk(1401, function()
    page.status.text = Texts.Get("servers_done", Servers.chosen.server_name)
    finish()
  end)
  tour.OnSdk(1402, function(data) page.status.text = data end)
end

function Servers.Leave()
  UI.Destroy(column)
  column = nil
end

return Servers
