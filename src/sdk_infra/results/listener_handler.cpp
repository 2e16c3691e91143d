#include "sdk_infra/results/listener_handler.h"

#include <algorithm>

#include "base/json.h"
#include "base/text.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"
#include "sdk_infra/log.h"
#include "sdk_infra/named_node.h"
#include "sdk_infra/text/localization.h"

namespace ostrel::sdk_infra {
namespace {

bool Matches(const std::vector<int>& codes, int code) {
  return codes.empty() || std::ranges::count(codes, code) > 0;
}

/// One that is there already keeps its place.
template <class Entries, class T>
void Put(Entries& entries, const T& key, std::vector<int> codes) {
  for (auto& entry : entries) {
    if (entry.first == key) return void(entry.second = std::move(codes));
  }
  entries.emplace_back(key, std::move(codes));
}

template <class Entries, class T>
bool Take(Entries& entries, const T& key) {
  return std::erase_if(entries, [&](const auto& entry) { return entry.first == key; }) > 0;
}

bool LogRemoval(std::string_view prefix, bool removed) {
  SdkLog::t(fmt::format("{}{}", prefix, BoolText(removed)));
  return removed;
}

}  // namespace

TovinListenerHandler& TovinListenerHandler::Instance() {
  static auto& instance = *new TovinListenerHandler;
  return instance;
}

void TovinListenerHandler::SetListener(const Ref<TovinSDKListener>& listener, bool toTop) {
  if (std::count(callbackList.begin(), callbackList.end(), listener) > 0) return;
  callbackList.insert(toTop ? callbackList.begin() : callbackList.end(), listener);
}

bool TovinListenerHandler::RemoveListener(const Ref<TovinSDKListener>& listener) {
  return LogRemoval("Remove Listener :", std::erase(callbackList, listener) > 0);
}

void TovinListenerHandler::SetInterceptor(const Interceptor& interceptor, std::vector<int> codes) {
  Put(interceptors, interceptor, std::move(codes));
  SdkLog::t(fmt::format("Internal Interceptor is set {}", interceptors.size()));
}

bool TovinListenerHandler::RemoveInterceptor(const Interceptor& interceptor) {
  return LogRemoval("Remove Interceptor :", Take(interceptors, interceptor));
}

void TovinListenerHandler::SetEventListener(const Ref<IEvent>& listener, std::vector<int> codes) {
  Put(eventListeners, listener, std::move(codes));
}

bool TovinListenerHandler::RemoveEventListener(const Ref<IEvent>& listener) {
  return LogRemoval("Remove EventListener :", Take(eventListeners, listener));
}

void TovinListenerHandler::OnResult(int code, std::string data, bool dontIntercept) {
  if (callbackList.empty()) return SdkLog::t("No listeners are set");
  if (interceptors.empty()) SdkLog::t("No interceptors are set");
  const TovinListenerHandler snapshot = *this;

  Interception result{true, code, data};
  for (const auto& [interceptor, codes] : snapshot.interceptors) {
    if (dontIntercept || !interceptor || !Matches(codes, code)) continue;
    result = interceptor(result.code, result.data);
    result.data = TovinLocalizationManager::GetLocalText(result.data);
  }
  if (!result.proceed) return;

  for (const auto& [listener, codes] : snapshot.eventListeners) {
    if (Matches(codes, result.code)) listener->OnEvent(result.code, result.data);
  }
  for (const Ref<TovinSDKListener>& listener : snapshot.callbackList) {
    try {
      listener->OnResult(result.code, result.data);
    } catch (const std::exception& error) {
      SdkLog::e(fmt::format("回调处理异常，请检查 code={}，data={}", code, MaskSecrets(data)));
      SdkLog::e(error);
    }
  }
}

Weak<TovinSDKBridge> TovinSDKBridge::GetInstance() {
  return ComponentOnNamedNode<TovinSDKBridge>("(tovinsdk_callback)");
}

void TovinSDKBridge::OnAndroidResult(const std::string& jsonData) {
  Guarded([&] {
    const Json message = Json::Parse(jsonData);
    SendResult(Parse<int>(message.At("code").Text()), message.At("msg").Text());
  });
}

void TovinSDKBridge::Describe(TypeBuilder<TovinSDKBridge>& type) {
  type.Hidden()
      .Method("OnAndroidResult", &Self::OnAndroidResult)
      .Method("OnIOSResult", &Self::OnIOSResult)
      .Method("OnPCResult", &Self::OnPCResult);
}

}  // namespace ostrel::sdk_infra
