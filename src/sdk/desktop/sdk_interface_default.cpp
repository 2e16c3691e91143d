/*
 * Answers SDK calls with ready-made JSON replies, each wrapped by Reply as a head and a body and
 * handed to SdkInterfaceCallBack. Only the update calls do real work, and they run in two steps.
 * getDynamicUpdate reads the lists on disk, downloads their successors over them, and TakeLists
 * keeps the difference in mListSettingses with its size in mDownTotalSize. downDynamicUpdate then
 * fetches the files of those lists, so it has nothing to do until the first step has completed.
 */
#include "sdk/desktop/sdk_interface_default.h"

#include <algorithm>

#include "base/crypto.h"
#include "base/files.h"
#include "core/download/downloader.h"
#include "core/log/log.h"
#include "core/timers/timer_manager.h"
#include "engine/canvas/canvas.h"
#include "engine/device/application.h"
#include "engine/device/screen.h"
#include "engine/math/scalar.h"
#include "host/launcher.h"
#include "host/pref_store.h"
#include "reflect/type_builder.h"
#include "sdk/bridge/lirwen_frameloop.h"
#include "sdk/bridge/sdk_interface_callback.h"
#include "ui/localization/localization.h"

namespace ostrel::sdk {
namespace {

using Text = const std::string&;
using Failed = const std::vector<int>&;

// The singleton is set up on each reply, so no caller has to do it first. The body may be text or
// an object: ("sdk_init", "true") becomes {"head":"sdk_init","body":"true"}.
void Reply(Text head, Json body) {
  SdkInterfaceCallBack::InitSingleton(true);
  SdkInterfaceCallBack::Instance()->OnGetMessage(
      Json::Object({{"head", head}, {"body", std::move(body)}}).Dump());
}

// Gives the object as text. Used as a body it is JSON inside a JSON string, so the receiver has to
// parse the body a second time. realNameRegister passes an object instead, which nests directly.
std::string ObjectText(std::initializer_list<Json::Member> members) {
  return Json::Object(members).Dump();
}

// Takes its strings by value: they have to live in the coroutine, because the caller's are usually
// gone by the time the next frame resumes it.
Frameloop AfterOneFrame(std::string head, std::string body) {
  co_await NextFrame();
  Reply(head, body);
}

void ReplyNextFrame(Text head, Text body) {
  LirwenFrameloop::InitSingleton(true);
  LirwenFrameloop::Invoke(AfterOneFrame(head, body));
}

// The byte count travels as decimal text, not as a JSON number.
void ReplyProgress(int64_t bytes) { Reply("get_dynamic_update_per", std::to_string(bytes)); }

std::string ListItem(const ListSettings& list) { return list.key + "/list.settings"; }

/// The list of that name as it is on disk; empty when it is not there.
Ref<ListSettings> ReadList(Text name) {
  const auto list = New<ListSettings>(name);
  // A name for which ConfinedPath gives no path ends like a missing file: the list keeps its key
  // but has no entries. Compared with such a list, everything in a new one counts as new.
  const auto file = ConfinedPath(SdkInterfaceDefault::dynamicPath(), ListItem(*list));
  if (file && files::Exists(*file)) list->ParseFile(*file);
  return list;
}

// Items are paths below dynamicPath(), and the indexes later reported as failed count in their
// order. The limits are set on the shared downloader before every start, so both update steps run
// under the same ones.
void Download(std::vector<std::string> items, Downloader::OnProgress onProgress,
              Downloader::OnComplete onComplete) {
  Downloader& downloader = Downloader::Instance();
  downloader.SetMaxThreadSize(8);
  downloader.SetRetryCount(2);
  downloader.SetTimeout(5000);
  Downloader::Start("files", SdkInterfaceDefault::GetDynamicUrl(), std::move(items),
                    SdkInterfaceDefault::dynamicPath(), std::move(onProgress),
                    std::move(onComplete));
}

}  // namespace

// Built on the first call, so the platform is not asked for its path during static initialization.
// The reference is mutable and Describe exposes it as a field: a new value applies to every later
// read and download.
std::string& SdkInterfaceDefault::dynamicPath() {
  static std::string folder = Application::GetPersistentDataPath() + "/StreamingResources/";
  return folder;
}

void SdkInterfaceDefault::CallSdkInterface(Text methondName, const ParamList& paramList) {
  // These two names go to an SdkInterfaceAndroid created for this one call, so it can carry no
  // state over to the next.
  if (methondName == "ReportRoleInfo" || methondName == "ExtendFunc") {
    return New<SdkInterfaceAndroid>()->CallSdkInterface(methondName, paramList);
  }
  SdkInterface::CallSdkInterface(methondName, paramList);
}

void SdkInterfaceDefault::initSdk() {
  Log::Info("SdkInterfaceDefault:initSdk");
  ReplyNextFrame("sdk_init", "true");
}

void SdkInterfaceDefault::getDynamicPath() {
  Log::Info("SdkInterfaceDefault:getDynamicPath");
  ReplyNextFrame("dynamic_path", dynamicPath());
}

// Answers "false" without looking at the disk, and sends the path back so that the receiver can
// tell which question was answered.
void SdkInterfaceDefault::checkDynamicFile(Text filePath) {
  Log::Info("SdkInterfaceDefault:checkDynamicFile ", filePath);
  ReplyNextFrame("dynamicfile", ObjectText({{"filePath", filePath}, {"isExists", "false"}}));
}

void SdkInterfaceDefault::getDefaultLanguage() {
  Log::Info("SdkInterfaceDefault:getDefaultLanguage");
  Reply("default_language", ui::LocalizationConfigration::GetInstance()->usedLang);
}

// Only the two landscape orientations report a notch, on the side that the orientation names; any
// other gets the short reply.
void SdkInterfaceDefault::openNotchScreen() {
  const ScreenOrientation orientation = Screen::GetOrientation();
  const bool isRight = orientation == ScreenOrientation::LandscapeRight;
  if (!isRight && orientation != ScreenOrientation::LandscapeLeft) {
    return Reply("notchScreenInfo", R"({"hasNotchScreen":"false"})");
  }
  const auto scaler = host::Launcher::Instance()->mainCanvas->GetComponent<CanvasScaler>();
  // Scales 55 units of the canvas's reference width to the real screen. With a screen 2400 wide
  // and a reference of 1920 that is 68.75, cut to 68. The 55.0 keeps the fraction until the final
  // truncation.
  const int width = Truncate<int>(Screen::GetWidth() * 55.0 / scaler->referenceResolution.x);
  // The body is JSON written by hand: fmt turns the doubled braces into single ones and fills the
  // two {} with the width and the side. The key "notchWight" is what receivers look up, so its
  // spelling matters.
  Reply("notchScreenInfo",
        fmt::format(R"({{"hasNotchScreen":"true", "notchWight":"{}", "notchHeight":"74", )"
                    R"("notchLocation":"{}"}})",
                    width, isRight ? "right" : "left"));
}

void SdkInterfaceDefault::getDynamicUpdateists() { Reply("get_dynamic_update_no", "0"); }

void SdkInterfaceDefault::realNameRegister(Text, Text) {
  Reply("realname_success", Json::Object({{"msg", "real name ok"},
                                          {"fangchenmi_flag", "2"},
                                          {"crc", "0123456789abcdef0123456789abcdef"}}));
}

// Reports the same hit twice, whatever the text and index passed in. The types are mixed:
// startIndex is text, while length and index are numbers.
void SdkInterfaceDefault::sensitiveWord(Text, const Value&) {
  const Json hit = Json::Object({{"text", "示例词语"}, {"startIndex", "0"}, {"length", 2}});
  Reply("sensitive_word", ObjectText({{"data", Json::Array({hit, hit})}, {"index", 2}}));
}

void SdkInterfaceDefault::isMinor() { Reply("fangchenmi_flag", ObjectText({{"status", "2"}})); }

void SdkInterfaceDefault::getDynamicName() { Reply("dynamic_name", "this is update name"); }

void SdkInterfaceDefault::getPhoneInfo() { Reply("phoneinfo", ObjectText({{"t", "0"}, {"f", 0}})); }

void SdkInterfaceDefault::qspjoinQQGroup() { Reply("qq_group", "false"); }

// The preference is written before the reply, so a handler that reads it back finds the new value.
// getDefaultLanguage does not consult this key; it answers from the localization configuration.
void SdkInterfaceDefault::setLanguageType(Text language) {
  host::PrefStore::SetString("SDK_LANGUAGE", language);
  Reply("setLanguageType", "true");
}

void SdkInterfaceDefault::translate(Text word, Text targetLanguage) {
  Log::Info("请求翻译，开始花钱了！！！");
  // Built now and copied into the timer's lambda, because word and targetLanguage are references
  // that may not outlive this call. For "hi" and "en" the translation reads "已翻译为en：hi".
  const std::string body = ObjectText({{"word", word},
                                       {"targetLanguage", targetLanguage},
                                       {"translate", "已翻译为" + targetLanguage + "：" + word}});
  TimerManager::DelayTimer(
      scalar::RandomRange(0.1f, 1.0f), [body] { Reply("translateWord", body); }, false);
}

void SdkInterfaceDefault::getDataCenterToken(const Value&) {
  constexpr size_t kTokenBytes = 81;
  // Pads the 12 characters with 69 dots to 81 bytes. As 81 is a multiple of 3, the Base64 text is
  // 108 characters long with no "=" at its end.
  Reply("getCardCommentTokenSuccess",
        ToBase64(fmt::format("{:.<{}}", "sample token", kTokenBytes)));
}

// Echoes the uri so that the receiver can match the reply to its request. The data is the text
// "{}", not an object.
void SdkInterfaceDefault::dataCenterApiRequest(Text uri, Text) {
  Reply("dataCenterApiRequest", ObjectText({{"data", "{}"}, {"uri", uri}}));
}

void SdkInterfaceDefault::openUrl(Text url) { Application::OpenURL(url); }

// For "a|b" the items are "a/list.settings" and "b/list.settings". The old lists must be read
// before the download starts, since it writes to the same paths. oldLists and items grow together,
// so an index in failed fits both. The captured Ref keeps this object alive until the download
// completes.
void SdkInterfaceDefault::getDynamicUpdate(Text names) {
  Log::Info("SdkInterfaceDefault:getDynamicUpdate", names);
  Lists oldLists;
  std::vector<std::string> items;
  for (Text name : Split(names, "|"))
    items.push_back(ListItem(*oldLists.emplace_back(ReadList(name))));
  Download(std::move(items), {}, [self = Ref(this), oldLists](Text, Failed failed, int, int) {
    self->TakeLists(oldLists, failed);
  });
}

void SdkInterfaceDefault::TakeLists(const Lists& oldLists, Failed failed) {
  // Starts afresh, so that a repeated update does not add to the lists and total of the one
  // before.
  mListSettingses.clear();
  mDownTotalSize = 0;
  for (int index = 0; const Ref<ListSettings>& old : oldLists) {
    // The index advances for failed lists too, before the continue; otherwise later lists would be
    // checked against the wrong position. A failed list is left out, so none of its files are
    // fetched later.
    if (std::ranges::count(failed, index++)) {
      Log::Error("SdkInterfaceDefault.getDynamicUpdate fail, url:" + GetDynamicUrl() +
                 ListItem(*old));
      continue;
    }
    // The file on disk is now the downloaded one, so this reads the new list under the old name.
    const Ref<ListSettings> list = mListSettingses.emplace_back(ReadList(old->key));
    // Has to come before FileTotalSize, which keeps its first sum other than 0. If the old list
    // has A and the new one has A and B of 300 bytes, only B stays and 300 is added.
    list->ComperOtherSetting(*old);
    mDownTotalSize = AddSizes(mDownTotalSize, list->FileTotalSize());
  }
  // The total goes out before the success message, so a receiver knows the size by the time it
  // hears that the lists are ready.
  Reply("get_dynamic_update_total_size", std::to_string(mDownTotalSize));
  Reply("get_dynamic_update_success",
        ObjectText({{"localAb", "1"},
                    {"filePath", dynamicPath()},
                    {"dynamicName", Application::GetVersion() + "|" + dynamicName}}));
}

void SdkInterfaceDefault::downDynamicUpdate() {
  ReplyProgress(0);
  // With nothing new, the 0 above is the only reply.
  if (mDownTotalSize <= 0) return;
  std::vector<std::string> items;
  for (const Ref<ListSettings>& list : mListSettingses) {
    // Paths in a list are relative to its folder, so the key is put in front again.
    for (Text file : list->ToPathArray()) items.push_back(list->key + "/" + file);
  }
  // items is copied, not moved: the completion lambda in the same call copies it too, and the
  // order in which arguments are evaluated is not fixed. The size is captured by value, so a later
  // TakeLists does not disturb a running download.
  Download(
      items,
      [size = mDownTotalSize](Text, int, int, int done, int total) {
        // Counts each file as an equal share of the bytes, whatever its own size: of 1000 bytes in
        // 4 files, 2 done give 500.
        ReplyProgress(CheckedDivide(size, total) * done);
      },
      [size = mDownTotalSize, items](Text, Failed failed, int, int) {
        for (const int index : failed) {
          Log::Error("SdkInterfaceDefault.DownloadDynamic fail, url:" + GetDynamicUrl() +
                     items[index]);
        }
        // Closes with the full size, also after failures, which only go to the log.
        ReplyProgress(size);
      });
}

// Reverses by UTF-8 code points, not bytes, so multi-byte characters stay readable. A combining
// mark is a code point of its own and ends up before its letter.
std::string SdkInterfaceDefault::ReverseStr(Text text) {
  const auto continuesCharacter = [&](size_t at) { return (text[at] & 0xC0) == 0x80; };
  std::string reversed;
  for (size_t end = text.size(); end > 0;) {
    // Walks back over continuation bytes (10xxxxxx) to the lead byte. In "a€", 4 bytes long, end 4
    // leads to start 1, the 3 bytes of "€" are copied whole, then "a" follows: "€a". The check for
    // start > 0 stops at the front if the text begins with a continuation byte.
    size_t start = end - 1;
    while (start > 0 && continuesCharacter(start)) --start;
    reversed.append(text, start, end - start);
    end = start;
  }
  return reversed;
}

// The strings are the names that scripts use, so they must stay even if a C++ method is renamed.
// openWebUrl shares openUrl's method, and openQspUrl passes on only its url. showExit, loginout
// and exit are accepted but do nothing and send no reply.
void SdkInterfaceDefault::Describe(TypeBuilder<SdkInterfaceDefault>& type) {
  const auto nothing = [](SdkInterfaceDefault&) {};
  type.Constructor<>()
      .StaticField("dynamicPath", &dynamicPath)
      .StaticField("dynamicName", &dynamicName)
      .StaticProperty("DynamicUrl", &GetDynamicUrl)
      .StaticMethod("ReverseStr", &ReverseStr)
      .Method("initSdk", &Self::initSdk)
      .Method("getDynamicPath", &Self::getDynamicPath)
      .Method("checkDynamicFile", &Self::checkDynamicFile)
      .Method("getDefaultLanguage", &Self::getDefaultLanguage)
      .Method("openNotchScreen", &Self::openNotchScreen)
      .Method("getDynamicUpdateists", &Self::getDynamicUpdateists)
      .Method("getDynamicUpdate", &Self::getDynamicUpdate)
      .Method("downDynamicUpdate", &Self::downDynamicUpdate)
      .Method("realNameRegister", &Self::realNameRegister)
      .Method("sensitiveWord", &Self::sensitiveWord)
      .Method("isMinor", &Self::isMinor)
      .Method("getDynamicName", &Self::getDynamicName)
      .Method("getPhoneInfo", &Self::getPhoneInfo)
      .Method("qspjoinQQGroup", &Self::qspjoinQQGroup)
      .Method("setLanguageType", &Self::setLanguageType)
      .Method("translate", &Self::translate)
      .Method("getDataCenterToken", &Self::getDataCenterToken)
      .Method("dataCenterApiRequest", &Self::dataCenterApiRequest)
      .Method("openUrl", &Self::openUrl)
      .Method("openWebUrl", &Self::openUrl)
      .Method("openQspUrl", [](Self& self, Text url, int, const Value&) { self.openUrl(url); })
      .Method("showExit", nothing)
      .Method("loginout", nothing)
      .Method("exit", nothing)
      .Method("getSdkResRootPath", [](Self&) { return std::string(); });
}

void SDKInterfaceWX::Describe(TypeBuilder<SDKInterfaceWX>& type) { type.Constructor<>(); }

}  // namespace ostrel::sdk
