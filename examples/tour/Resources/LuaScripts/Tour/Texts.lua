-- The tour's words in its two languages. A page asks for a text by its key; the current language
-- is chosen on the page's flag button.
local Texts = {language = "zh-CN"}

local words = {
  ["zh-CN"] = {
    next = "下一步", done = "结束", step = "第 %d 步，共 %d 步",
    footer = "Ostrel 之旅 · 这行字属于启动场景，靠它的 LanguageId 随语言切换",
    patch_title = "启动与热更新",
    patch_body = "启动器依次运行五个启动步骤，然后运行 Main。游戏询问更新服务，下载补丁，"
      .. "重启 Lua，于是你看到的是补丁里的脚本。\n当前版本：<color=#FFD27AFF>%s</color>",
    login_title = "登录", login_body = "发行商 SDK 打开账号面板。注册一个账号，然后登录。",
    login_button = "登录", login_waiting = "等待登录…", login_done = "已登录：%s",
    servers_title = "服务器列表", servers_body = "从发行商服务获取服务器列表，选择一个服务器登录。",
    servers_pick = "选择服务器：", servers_done = "已进入 %s",
    net_title = "连接游戏服务器",
    net_body = "用 TCP 连接游戏服务器，交换 protobuf 消息。服务器回显每一条消息。",
    net_connecting = "正在连接 %s:%d …", net_sent = "已发送问候 #%d", net_echo = "回显 #%d：%s",
    net_failed = "连接失败",
    show_title = "富文本与控件",
    show_body = "[u=link:story c=#FFFFD27A]点击这个链接[/u]，[s]原价 100[/s] 现价 80 金币。"
      .. "开关控制文字的效果，右边的列表有十万行。",
    show_outline = "描边", show_gradient = "渐变", show_link = "链接：%s",
    show_row = "第 %d 行，共 100000 行",
    motion_title = "时间轴、帧动画与音乐",
    motion_body = "时间轴让标题弹出，星星按帧转动，背景音乐在两首曲子之间交叉淡入淡出。",
    motion_switch = "换一首曲子", motion_now = "正在播放：%s",
    pkg_title = "远程资源包",
    pkg_body = "明信片不在安装包里。资源包管理器从内容服务器读取目录，限速下载 extras 组。"
      .. "下载过的资源包留在缓存里，下次启动不必再下载。",
    pkg_catalogue = "正在读取资源包目录…",
    pkg_failed = "资源包目录读取失败：内容服务器上没有这次导览的资源包。\n"
      .. "请用 ./dev run 启动导览，或者先运行 scripts/build_tour.sh OUT，再打开 OUT/game。",
    pkg_progress = "已下载 %d / %d 个资源包，%d / %d KB",
    shop_title = "商店", shop_body = "打开一个背景模糊的对话框，在里面购买一件商品。",
    shop_open = "打开商店", shop_buy = "购买 60 宝石", shop_close = "关闭",
    shop_dialog = "宝石礼包\n<size=20>测试渠道不收取任何费用</size>",
    shop_products = "可购买 %d 件商品", shop_paid = "购买成功", shop_failed = "购买失败：%s",
    lang_title = "第二种语言",
    lang_body = "点击右上角的旗帜切换语言。文字、SDK 的语言和随语言变化的图片一起切换，"
      .. "启动场景底部那行带 LanguageId 的字也一样。",
    lang_greeting = "你好，旅行者！",
    debug_title = "调试器",
    debug_body = "点击右上角的按钮打开运行时调试器：场景浏览器列出所有节点，选中一个节点就列出它的组件，"
      .. "还可以关闭它。",
    end_title = "旅程结束", end_body = "你已经看过了 Ostrel 的主要部分。按“结束”退出。",
  },
  en = {
    next = "Next", done = "Finish", step = "Step %d of %d",
    footer = "A tour of Ostrel · this line belongs to the launch scene, and follows the language "
      .. "by its LanguageId",
    patch_title = "Launch and hot update",
    patch_body = "The launcher runs its five launch steps, then Main. The game asks the update "
      .. "service, downloads a patch and restarts Lua, so what you see are the patch's scripts.\n"
      .. "This edition: <color=#FFD27AFF>%s</color>",
    login_title = "Log in", login_body = "The publisher SDK opens its account panels. Register an "
      .. "account, then log in.",
    login_button = "Log in", login_waiting = "Waiting for the login…", login_done = "Logged in: %s",
    servers_title = "Server list",
    servers_body = "The publisher's service lists the game servers. Pick one to log in to.",
    servers_pick = "Pick a server:", servers_done = "Entered %s",
    net_title = "The game server",
    net_body = "A TCP connection to the game server exchanges protobuf messages. The server echoes "
      .. "each of them.",
    net_connecting = "Connecting to %s:%d …", net_sent = "Greeting #%d sent",
    net_echo = "Echo #%d: %s", net_failed = "The connection failed",
    show_title = "Rich text and controls",
    show_body = "[u=link:story c=#FFFFD27A]Click this link[/u]: [s]100[/s] 80 gold. "
      .. "The toggles switch the text's effects; the list has 100,000 rows.",
    show_outline = "Outline", show_gradient = "Gradient", show_link = "Link: %s",
    show_row = "Row %d of 100,000",
    motion_title = "Timeline, sprite clip and music",
    motion_body = "A timeline pops the title, the star turns frame by frame, and the music "
      .. "cross-fades between two tunes.",
    motion_switch = "Another tune", motion_now = "Playing: %s",
    pkg_title = "Remote packages",
    pkg_body = "The postcards are not in the app. The package manager reads their catalogue from "
      .. "the content server and downloads the group extras at a limited speed. What it has "
      .. "downloaded stays in its cache for the next launch.",
    pkg_catalogue = "Reading the package catalogue…",
    pkg_failed = "The catalogue did not load: the content server has no packages for this tour.\n"
      .. "Start the tour with ./dev run, or run scripts/build_tour.sh OUT and then play OUT/game.",
    pkg_progress = "%d of %d packages, %d of %d KB",
    shop_title = "The shop", shop_body = "A dialog opens over a blurred picture of the screen, and "
      .. "buys a product.",
    shop_open = "Open the shop", shop_buy = "Buy 60 gems", shop_close = "Close",
    shop_dialog = "A bag of gems\n<size=20>The test channel takes no money</size>",
    shop_products = "%d products on offer", shop_paid = "Bought", shop_failed = "Not bought: %s",
    lang_title = "A second language",
    lang_body = "The flag at the top right switches the language: the texts, the SDK's language "
      .. "and the pictures that follow the language change together, and so does the line at the "
      .. "foot of the launch scene, by its LanguageId.",
    lang_greeting = "Hello, traveller!",
    debug_title = "The debugger",
    debug_body = "The button at the top right opens the runtime debugger: its scene browser lists "
      .. "every node, lists the components of the one you pick, and switches it off.",
    end_title = "The end of the tour",
    end_body = "You have seen the main parts of Ostrel. Press Finish to quit.",
  },
}

local listeners = {}

--- The text of a key in the current language, or nil: the lookup of the texts' LanguageId.
function Texts.Find(key) return words[Texts.language][key] end

function Texts.Get(key, ...)
  local text = words[Texts.language][key] or key
  if select("#", ...) > 0 then return string.format(text, ...) end
  return text
end

--- Calls fn now and after every switch of the language.
function Texts.Follow(fn)
  listeners[#listeners + 1] = fn
  fn()
end

function Texts.Forget() listeners = {} end

function Texts.Switch()
  Texts.language = Texts.language == "zh-CN" and "en" or "zh-CN"
  for _, fn in ipairs(listeners) do fn() end
end

return Texts
