#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/json.h"
#include "engine/device/java_bridge.h"
#include "engine/scene/stage_node.h"

namespace ostrel::kit {

/// The publisher's Java side, as a table of answers. It keeps the calls that it gets.
class ScriptedPublisher final : public JavaBridge {
 public:
  using Answer = std::function<Value(Args)>;

  /// By method name. A method that is not here returns nothing.
  std::map<std::string, Answer, std::less<>> answers;

  /// A publishing channel whose services are all at `domain`.
  explicit ScriptedPublisher(const std::string& domain) {
    Returns("getChannelId", "100");
    Returns("getTovinCenterDomain", domain + "/");
    Returns("getTovinRoleDomain", domain);
    Returns("getSDKExtension", R"({"store":"s"})");
    Returns("callPluginFuncWithReturn", "0");
    Returns("getPackageManager", "packages");
    Returns("getPackageName", "game");
    Returns("getPackageInfo", "package");
  }

  void Returns(const std::string& method, const Value& value) {
    answers[method] = [value](Args) { return value; };
  }

  /// The arguments of each call of that method.
  const std::vector<std::vector<Value>>& Calls(const std::string& method) { return calls_[method]; }

  static void Send(int code, const std::string& msg) {
    StageNode::SendMessageTo("(tovinsdk_callback)", "OnAndroidResult",
                             Json::Object({{"code", code}, {"msg", msg}}).Dump());
  }

  bool HasJavaSide() const override { return true; }
  Value CurrentActivity() override { return "activity"; }

  Value CallStatic(std::string_view className, std::string_view method, Args) override {
    if (className != "com.tovin.weftsdk.TovinWeftSDK" || method != "getInstance") Refuse(method);
    return "sdk";
  }

  Value Call(const Value& object, std::string_view method, Args arguments) override {
    if (object.ToText() != ReceiverOf(method)) Refuse(method);
    calls_[std::string(method)].emplace_back(arguments.begin(), arguments.end());
    const auto answer = answers.find(method);
    return answer == answers.end() ? Value() : answer->second(arguments);
  }

  Value NewObject(std::string_view className, Args) override { Refuse(className); }
  Value GetStatic(std::string_view, std::string_view field) override { Refuse(field); }
  Value GetField(const Value&, std::string_view field) override {
    if (field != "versionCode") Refuse(field);
    return 42;
  }
  void SetField(const Value&, std::string_view field, const Value&) override { Refuse(field); }

 private:
  static std::string_view ReceiverOf(std::string_view method) {
    if (method == "getTovinSDKVersion") return "sdk";
    return method == "getPackageInfo" ? "packages" : "activity";
  }
  [[noreturn]] static void Refuse(std::string_view name) { Throw(ErrorKind::NotSupported, name); }

  std::map<std::string, std::vector<std::vector<Value>>> calls_;
};

}  // namespace ostrel::kit
