/*
 * Completes page addresses with login values, turns a web view's settings into JSON and lists the
 * web view types for scripts. A Builder fills one Config; SetConfig writes it out as text for the
 * first callback, and Create runs the second. How the page appears is left to whoever supplied the
 * callbacks. The strings in the Describe methods are the names that scripts use, so they have to
 * keep their spelling even if a C++ member is renamed.
 */
#include "sdk/tools/web_view.h"

#include "reflect/type_builder.h"
#include "sdk_infra/state/shared_state.h"

namespace ostrel::sdk {
namespace {

using Builder = WebViewManager::Config::Builder;

/// The pages expect the values unescaped.
std::string AddParams(std::string url) {
  using Cache = sdk_infra::TovinSDKCache;
  // The values are read at the time of the call, so an address set before login gets no login
  // values, and setting it again afterwards adds them.
  const std::pair<std::string, std::string> values[] = {{"tovin_uid=", Cache::tovin_uid},
                                                        {"tovin_token=", Cache::tovin_token},
                                                        {"channel_id=", Cache::channel_id},
                                                        {"channel_uid=", Cache::channel_uid}};
  for (const auto& [key, value] : values) {
    // The key is looked for with its leading "?" or "&" and its "=", so "my_channel_id=3" does not
    // pass for "channel_id=". An address that already has the key keeps its own value, and blank
    // values are left out.
    if (Contains(url, "?" + key) || Contains(url, "&" + key) || IsBlank(value)) continue;
    // The separator is chosen anew for each value, since the first one added may bring the "?".
    // With uid 42, no token, channel 7 and no channel uid, "page" becomes "page?tovin_uid=42" and
    // then "page?tovin_uid=42&channel_id=7".
    url += (Contains(url, "?") ? "&" : "?") + key + value;
  }
  return url;
}

}  // namespace

// The callback runs before this returns, and an empty callback is skipped. The view keeps no copy
// of the config, so later changes to it need another SetConfig.
Ref<WebViewManager> WebViewManager::SetConfig(const Config& config) {
  if (_onInvokeSetConfig) _onInvokeSetConfig(GetConfigJson(config));
  return this;
}

std::string WebViewManager::GetConfigJson(const Config& config) const {
  // All three ways of giving a size are written side by side, set or not; choosing among them is
  // up to the receiver. The key "tittle" is part of this format and must match what the receiver
  // reads.
  return Json::Object(
             {{"url", config.Url},
              {"tittle", config.Tittle},
              {"isModal", config.IsModal},
              {"orientation", config.ContentOrientation},
              {"isNeedShowBar", config.IsNeedShowBar},
              {"displayBtns", Json::Array({config.DisplayBtns.begin(), config.DisplayBtns.end()})},
              {"absoluteWidth", config.AbsoluteWidth},
              {"absoluteHeight", config.AbsoluteHeight},
              {"widthScale", config.WidthScale},
              {"heightScale", config.HeightScale},
              {"presetSize", config.PresetSize}})
      .Dump();
}

// Passes no settings along, so the receiver has to rely on what SetConfig gave it earlier.
void WebViewManager::Create() const {
  if (_onInvokeShow) _onInvokeShow();
}

// The address is completed here and not when the view is shown, so Config.Url already holds the
// login values.
Ref<Builder> Builder::SetUrl(const std::string& url) { return Set(config_->Url, AddParams(url)); }

Ref<Builder> Builder::SetSize(double absWidth, double absHeight) {
  config_->AbsoluteWidth = absWidth;
  return Set(config_->AbsoluteHeight, absHeight);
}

Ref<Builder> Builder::SetPercentage(double widthScale, double heightScale) {
  config_->WidthScale = widthScale;
  return Set(config_->HeightScale, heightScale);
}

Ref<Builder> Builder::KeepButton(const char* button, bool keep) {
  // Compares text, not pointers, and removes every equal entry. With `keep` true nothing changes,
  // and removing a button that is already gone does no harm.
  if (!keep) std::erase(config_->DisplayBtns, button);
  return this;
}

// The web view carries the player's login values and opens pages on the device; scripts reach it
// only through the SDK bridge, as they do the other device tools.
void WebViewManager::Describe(TypeBuilder<WebViewManager>& type) {
  type.Hidden()
      .Constructor<Callback<void(const std::string&)>, Callback<void()>>()
      .Constant("ContentPortrait", ContentPortrait)
      .Constant("ContentLandscape", ContentLandscape)
      .Constant("Full", Full)
      .Constant("Large", Large)
      .Constant("Medium", Medium)
      .Constant("Small", Small)
      .Constant("BtnBack", BtnBack)
      .Constant("BtnForward", BtnForward)
      .Constant("BtnRefresh", BtnRefresh)
      .Constant("BtnCancel", BtnCancel)
      .Method("SetConfig", &WebViewManager::SetConfig)
      .Method("GetConfigJson", &WebViewManager::GetConfigJson)
      .Method("Create", &WebViewManager::Create);
}

void WebViewManager::Config::Describe(TypeBuilder<Config>& type) {
  type.Hidden()
      .Constructor<>()
      .Field("Url", &Config::Url)
      .Field("Tittle", &Config::Tittle)
      .Field("IsModal", &Config::IsModal)
      .Field("ContentOrientation", &Config::ContentOrientation)
      .Field("IsNeedShowBar", &Config::IsNeedShowBar)
      .Field("DisplayBtns", &Config::DisplayBtns)
      .ReadOnly()
      .Field("WidthScale", &Config::WidthScale)
      .Field("HeightScale", &Config::HeightScale)
      .Field("AbsoluteWidth", &Config::AbsoluteWidth)
      .Field("AbsoluteHeight", &Config::AbsoluteHeight)
      .Field("PresetSize", &Config::PresetSize);
}

void Builder::Describe(TypeBuilder<Builder>& type) {
  type.Hidden()
      .Constructor<>()
      .Method("SetUrl", &Builder::SetUrl)
      .Method("SetTittle", &Builder::SetTittle)
      .Method("IsModal", &Builder::IsModal)
      .Method("SetOrientation", &Builder::SetOrientation)
      .Method("ShowBar", &Builder::ShowBar)
      .Method("ShowBtnBack", &Builder::ShowBtnBack)
      .Method("ShowBtnForWard", &Builder::ShowBtnForWard)
      .Method("ShoeBtnRefresh", &Builder::ShoeBtnRefresh)
      .Method("ShowBtnCancel", &Builder::ShowBtnCancel)
      .Method("SetSize", &Builder::SetSize)
      .Method("SetPercentage", &Builder::SetPercentage)
      .Method("SetPresetSizeMode", &Builder::SetPresetSizeMode)
      .Method("Build", &Builder::Build);
}

}  // namespace ostrel::sdk
