#pragma once

#include <string>
#include <vector>

#include "sdk/bridge/sdk_interface.h"
#include "sdk/desktop/list_settings.h"

namespace ostrel::sdk {

/// Answers an older set of SDK calls with fixed replies, for scripts that create one. A reply is
/// {"head": name, "body": value}, and ends in the error log: none reaches a script's callback.
class SdkInterfaceDefault : public SdkInterface {
  OSTREL_CLASS(SdkInterfaceDefault, SdkInterface, "")

 public:
  using Text = const std::string&;

  static inline std::string dynamicName = "default";
  /// Where updates go.
  static std::string& dynamicPath();
  /// Empty, so the name of a list is its address too.
  static std::string GetDynamicUrl() { return ""; }

  void CallSdkInterface(Text methondName, const ParamList& paramList) override;

  // These three reply in the next frame.
  void initSdk();
  void getDynamicPath();
  void checkDynamicFile(Text filePath);

  void getDefaultLanguage();
  void openNotchScreen();
  void getDynamicUpdateists();
  void realNameRegister(Text name, Text idCard);
  void sensitiveWord(Text text, const Value& index);
  void isMinor();
  void getDynamicName();
  void getPhoneInfo();
  void qspjoinQQGroup();
  void setLanguageType(Text language);
  /// Replies within a second.
  void translate(Text word, Text targetLanguage);
  void getDataCenterToken(const Value& userId);
  void dataCenterApiRequest(Text uri, Text data);
  void openUrl(Text url);

  /// Fetches the lists whose names are joined by "|", and keeps what is new in them.
  void getDynamicUpdate(Text names);
  /// Fetches that.
  void downDynamicUpdate();

  static std::string ReverseStr(Text text);

 private:
  using Lists = std::vector<Ref<ListSettings>>;

  void TakeLists(const Lists& oldLists, const std::vector<int>& failed);

  int64_t mDownTotalSize = 0;
  Lists mListSettingses;
};

/// The mini-game's variant, which adds nothing.
class SDKInterfaceWX final : public SdkInterfaceDefault {
  OSTREL_CLASS(SDKInterfaceWX, SdkInterfaceDefault, "")
};

}  // namespace ostrel::sdk
