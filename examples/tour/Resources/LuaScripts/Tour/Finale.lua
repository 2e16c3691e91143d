local Finale = {name = "end", title = "end_title", body = "end_body"}

function Finale.Enter(page, tour, finish) finish() end

return Finale
