#pragma once

#include <string>
#include <vector>

#include "base/json.h"
#include "lua/handles.h"

namespace ostrel::sdk {

/// The scripts' way into the publisher SDK. See docs/sdk.md.
class SdkInterface : public Object {
  OSTREL_CLASS(SdkInterface, Object, "")

 public:
  using LuaCallBack = Callback<void(const Ref<LuaTable>& obj, int code, const std::string& data)>;
  using ParamList = std::vector<Value>;

  /// Only scripts read it.
  bool isDynamicUpdateOpen = true;

  /// Set by the launch step once it has configured analytics.
  static inline bool tallyoIsReady = false;

  /// An SdkInterfaceAndroid, on every platform; the first call makes it.
  static SdkInterface& Instance();
  /// What `Instance` has made, or nothing before its first call; scripts read it as `INSTANCE`.
  static SdkInterface* MadeInstance();

  /// Calls the operation of TovinSDK that has this name and takes these arguments, and drops what
  /// it returns. Without one it logs an error.
  virtual void CallSdkInterface(const std::string& methondName, const ParamList& paramList);

  /// One analytics event, with the members of a JSON object. Ignored until `tallyoIsReady`.
  void TallyoData_track(const std::string& eventName, const std::string& jsonData);

  void quitApp();
  /// The callback gets every result from now on, and 50 at once.
  void SetLuaCallBack(const Ref<LuaTable>& table, const LuaCallBack& callback);
  /// Results are lost from now on.
  void Clear();

  using Object::ToString;
  std::string ToString(const std::string& methondName, const ParamList& paramList) const;
};

/// Handles the operations that the facade does not have in the form that scripts call them in.
class SdkInterfaceAndroid final : public SdkInterface {
  OSTREL_CLASS(SdkInterfaceAndroid, SdkInterface, "")

 public:
  void CallSdkInterface(const std::string& methondName, const ParamList& paramList) override;
};

}  // namespace ostrel::sdk
