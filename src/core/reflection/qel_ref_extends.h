#pragma once

#include <string_view>

#include "core/names.h"
#include "reflect/value.h"

namespace ostrel::reflect {
struct Member;
}

namespace ostrel::core {

/// Reaches the described members of any object by name, through its class and then the bases. What
/// is not there gives none or false, in silence. The static forms use the object only for its type.
///
/// Members are cached by type and name alone: once one variant has found a member, all four do.
/// Methods go by the name alone, and an overloaded one is an error. Main thread only.
class QelRefExtends {
  enum Variant { kPublic = 1, kStatic = 2, kNonPublic = 0, kPublicStatic = kPublic | kStatic };

  template <Variant variant>
  static Value GetField(const Value& obj, std::string_view name) {
    return Get(obj, name, variant, true);
  }
  template <Variant variant>
  static bool SetField(const Value& obj, std::string_view name, const Value& value) {
    return Set(obj, name, variant, true, value);
  }
  template <Variant variant>
  static Value GetProperty(const Value& obj, std::string_view name) {
    return Get(obj, name, variant, false);
  }
  template <Variant variant>
  static bool SetProperty(const Value& obj, std::string_view name, const Value& value) {
    return Set(obj, name, variant, false, value);
  }
  template <Variant variant>
  static Value InvokeMethod(const Value& obj, std::string_view name, Args arguments) {
    return Invoke(obj, name, variant, arguments);
  }

 public:
  static constexpr auto& GetPublicField = GetField<kPublic>;
  static constexpr auto& GetNonPublicField = GetField<kNonPublic>;
  static constexpr auto& GetPublicStaticField = GetField<kPublicStatic>;
  static constexpr auto& GetNonPublicStaticField = GetField<kStatic>;

  static constexpr auto& SetPublicField = SetField<kPublic>;
  static constexpr auto& SetNonPublicField = SetField<kNonPublic>;
  static constexpr auto& SetPublicStaticField = SetField<kPublicStatic>;
  static constexpr auto& SetNonPublicStaticField = SetField<kStatic>;

  static constexpr auto& InvokePublicMethod = InvokeMethod<kPublic>;
  static constexpr auto& InvokeNonPublicMethod = InvokeMethod<kNonPublic>;
  static constexpr auto& InvokePublicStaticMethod = InvokeMethod<kPublicStatic>;
  static constexpr auto& InvokeNonPublicStaticMethod = InvokeMethod<kStatic>;

  // A property without the accessor counts as not there.
  static constexpr auto& GetPublicProperty = GetProperty<kPublic>;
  static constexpr auto& GetNonPublicProperty = GetProperty<kNonPublic>;
  static constexpr auto& GetPublicStaticProperty = GetProperty<kPublicStatic>;
  static constexpr auto& GetNonPublicStaticProperty = GetProperty<kStatic>;

  static constexpr auto& SetPublicProperty = SetProperty<kPublic>;
  static constexpr auto& SetNonPublicProperty = SetProperty<kNonPublic>;
  static constexpr auto& SetPublicStaticProperty = SetProperty<kPublicStatic>;
  static constexpr auto& SetNonPublicStaticProperty = SetProperty<kStatic>;

  static constexpr auto& ref_GetField_Inst_Public = GetPublicField;
  static constexpr auto& ref_GetField_Inst_NonPublic = GetNonPublicField;
  static constexpr auto& ref_GetField_Static_Public = GetPublicStaticField;
  static constexpr auto& ref_GetField_Static_NonPublic = GetNonPublicStaticField;
  static constexpr auto& ref_SetField_Inst_Public = SetPublicField;
  static constexpr auto& ref_SetField_Inst_NonPublic = SetNonPublicField;
  static constexpr auto& ref_SetField_Static_Public = SetPublicStaticField;
  static constexpr auto& ref_SetField_Static_NonPublic = SetNonPublicStaticField;
  static constexpr auto& ref_InvokeMethod_Inst_Public = InvokePublicMethod;
  static constexpr auto& ref_InvokeMethod_Inst_NonPublic = InvokeNonPublicMethod;
  static constexpr auto& ref_InvokeMethod_Static_Public = InvokePublicStaticMethod;
  static constexpr auto& ref_InvokeMethod_Static_NonPublic = InvokeNonPublicStaticMethod;

 private:
  static Value Get(const Value& obj, std::string_view name, Variant variant, bool isField);
  static bool Set(const Value& obj, std::string_view name, Variant variant, bool isField,
                  const Value& value);
  static Value Invoke(const Value& obj, std::string_view name, Variant variant, Args arguments);
  static bool IsOf(const reflect::Member& member, Variant variant);
};

}  // namespace ostrel::core
