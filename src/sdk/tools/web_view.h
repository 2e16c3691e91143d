/*
 * Declares a web page view that does not itself know how to show a page: two callbacks given by
 * its maker do that. The usual path is to fill a Config through its Builder, hand it to SetConfig,
 * which passes it on as JSON, and then call Create. The callbacks are fixed for the life of the
 * view, while the settings can be sent again.
 */
#pragma once

#include <string>
#include <vector>

#include "reflect/callback.h"

namespace ostrel::sdk {

/// One web page: in a native view on Android, and in the system's browser elsewhere.
class WebViewManager final : public Object {
  OSTREL_CLASS(WebViewManager, Object, "TovinSpace")

 public:
  static constexpr int ContentPortrait = 1, ContentLandscape = 2;
  // Sizes and buttons travel as these very texts in the JSON, so changing one changes what the
  // receiver has to understand.
  static constexpr const char *Full = "FULL", *Large = "LARGE", *Medium = "MEDIUM",
                              *Small = "SMALL";
  static constexpr const char *BtnBack = "BACK", *BtnForward = "FORWARD", *BtnRefresh = "REFRESH",
                              *BtnCancel = "CANCEL";

  class Config final : public Object {
    OSTREL_CLASS(Config, Object, "TovinSpace.WebViewManager")

   public:
    // Only declared here, because the Builder creates a Config as a member and so needs the
    // complete class first.
    class Builder;

    std::string Url;
    std::string Tittle;
    bool IsModal = false;
    int ContentOrientation = ContentLandscape;
    bool IsNeedShowBar = true;
    // Starts with all four buttons; the Builder can only take some away.
    std::vector<std::string> DisplayBtns = {BtnBack, BtnForward, BtnRefresh, BtnCancel};
    // These four sizes stay 0 unless set, and PresetSize stays Medium. Setting one kind does not
    // reset the others.
    double WidthScale = 0;
    double HeightScale = 0;
    double AbsoluteWidth = 0;
    double AbsoluteHeight = 0;
    std::string PresetSize = Medium;
  };

  // Either callback may be empty; the matching call then does nothing.
  WebViewManager(Callback<void(const std::string& json)> onInvokeSetConfig,
                 Callback<void()> onInvokeShow)
      : _onInvokeSetConfig(std::move(onInvokeSetConfig)), _onInvokeShow(std::move(onInvokeShow)) {}

  Ref<WebViewManager> SetConfig(const Config& config);
  std::string GetConfigJson(const Config& config) const;
  /// Shows the view.
  void Create() const;

 private:
  const Callback<void(const std::string& json)> _onInvokeSetConfig;
  const Callback<void()> _onInvokeShow;
};

/// Each setter returns the builder.
class WebViewManager::Config::Builder final : public Object {
  OSTREL_CLASS(Builder, Object, "TovinSpace.WebViewManager.Config")

 public:
  /// Appends the player's login values that the address lacks.
  Ref<Builder> SetUrl(const std::string& url);
  Ref<Builder> SetTittle(const std::string& tittle) { return Set(config_->Tittle, tittle); }
  Ref<Builder> IsModal(bool isModal) { return Set(config_->IsModal, isModal); }
  Ref<Builder> SetOrientation(int value) { return Set(config_->ContentOrientation, value); }
  Ref<Builder> ShowBar(bool isNeedShowBar) { return Set(config_->IsNeedShowBar, isNeedShowBar); }

  // A button that has been removed does not come back.
  Ref<Builder> ShowBtnBack(bool show) { return KeepButton(BtnBack, show); }
  Ref<Builder> ShowBtnForWard(bool show) { return KeepButton(BtnForward, show); }
  Ref<Builder> ShoeBtnRefresh(bool show) { return KeepButton(BtnRefresh, show); }
  Ref<Builder> ShowBtnCancel(bool show) { return KeepButton(BtnCancel, show); }

  Ref<Builder> SetSize(double absWidth, double absHeight);
  Ref<Builder> SetPercentage(double widthScale, double heightScale);
  Ref<Builder> SetPresetSizeMode(const std::string& size) { return Set(config_->PresetSize, size); }

  /// The same object on every call.
  Ref<Config> Build() const { return config_; }

 private:
  // T is deduced from both arguments, so the value must have exactly the field's type. An int for
  // a double field, for example, does not compile.
  template <class T>
  Ref<Builder> Set(T& field, const T& value) {
    field = value;
    return this;
  }
  Ref<Builder> KeepButton(const char* button, bool keep);

  // The pointer is fixed but the Config behind it is not. Setters called after Build still change
  // the object already handed out, so two different configs need two builders.
  const Ref<Config> config_ = New<Config>();
};

}  // namespace ostrel::sdk
