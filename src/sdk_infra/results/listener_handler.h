#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/behaviour.h"
#include "sdk_infra/results/sdk_code.h"

namespace ostrel::sdk_infra {

/// Takes the SDK's results. A class that implements it derives from Object too.
class TovinSDKListener {
 public:
  virtual ~TovinSDKListener() = default;
  virtual void OnResult(int code, const std::string& data) = 0;
};

/// Routes every result: through the interceptors, then to the event listeners, then to the game's.
/// A dispatch is synchronous and nests; a registration made inside one counts from the next.
/// An empty list of codes means every code.
class TovinListenerHandler {
 public:
  /// An observer inside the SDK. A class that implements it derives from Object too.
  class IEvent {
   public:
    virtual ~IEvent() = default;
    virtual void OnEvent(int code, const std::string& data) = 0;
  };

  struct Interception {
    bool proceed = true;
    int code = 0;
    /// Is looked up in the text table.
    std::string data = {};
  };
  /// Is chosen by the incoming code, and called with what the one before it has left. All that
  /// match run, and the last one decides whether the result goes on.
  using Interceptor = Callback<Interception(int code, const std::string& data)>;

  static TovinListenerHandler& Instance();

  void SetListener(const Ref<TovinSDKListener>& listener, bool toTop = false);
  bool RemoveListener(const Ref<TovinSDKListener>& listener);
  void SetInterceptor(const Interceptor& interceptor, std::vector<int> codes = {});
  bool RemoveInterceptor(const Interceptor& interceptor);
  /// It is chosen by the code that the interceptors have left.
  void SetEventListener(const Ref<IEvent>& listener, std::vector<int> codes = {});
  bool RemoveEventListener(const Ref<IEvent>& listener);

  /// Without a game listener nothing runs. An error of a game listener is logged; one of an
  /// interceptor or an event listener reaches the caller.
  void OnResult(int code, std::string data, bool dontIntercept = false);

 private:
  template <class T>
  using ByCodes = std::vector<std::pair<T, std::vector<int>>>;

  std::vector<Ref<TovinSDKListener>> callbackList;
  ByCodes<Interceptor> interceptors;
  ByCodes<Ref<IEvent>> eventListeners;
};

/// Hands one result to the dispatcher.
inline void SendResult(int code, std::string data) {
  TovinListenerHandler::Instance().OnResult(code, std::move(data));
}

/// The node "(tovinsdk_callback)", through which the channels' results come in.
class TovinSDKBridge final : public Behaviour {
  OSTREL_CLASS(TovinSDKBridge, Behaviour, "TovinSpace")

 public:
  static Weak<TovinSDKBridge> GetInstance();

  /// Engine messages with {"code": ..., "msg": ...}. Any other text is a console error.
  void OnAndroidResult(const std::string& jsonData);
  void OnIOSResult(const std::string& jsonData) { OnAndroidResult(jsonData); }
  void OnPCResult(int code, const std::string& result) { SendResult(code, result); }
};

}  // namespace ostrel::sdk_infra
