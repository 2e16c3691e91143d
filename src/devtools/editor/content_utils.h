#pragma once

#include <vector>

#include "devtools/editor/draws.h"

namespace ostrel::devtools {

/// Marks a class whose objects the editor opens in place, with their own members, like a value
/// type; classes derived from a marked one count as marked. Unmarked objects show as text.
class SerializableAttr final : public Object {
  OSTREL_CLASS(SerializableAttr, Object, "")
};

/// Builds the editor's draw tree by reflection and lays its controls out.
class ContentUtils {
  OSTREL_STATIC_CLASS(ContentUtils, "")

 public:
  /// Adds a draw for each public field, then each public property with a setter, of the bound
  /// value, under `current`, and returns `current`. A member whose object, or for a value type
  /// whose type, is already on the way from the root is left out, so cycles end.
  static Ref<BaseDraw> CreateDrawData(const Ref<BaseDraw>& current, const Ref<ObjectData>& data);
  /// Value types that are neither primitive nor enumerations nest, and so do marked classes.
  static bool IsDeep(const Type& type);
  static Ref<BaseDraw> GetDrawByType(const Type& type);
  /// Indexed properties are never shown, since they cannot be read without their indexes.
  static bool IsIntegerIndexer(const Property& property);
  static void DoContent(BaseDraw& draw, const Weak<Transform>& node) {
    DoContentSingle(draw, node);
  }
  static void DoContentSingle(BaseDraw& draw, const Weak<Transform>& node);

  /// One object under a container: a vertical layout bound to it, made, sized and placed at 0, 0.
  static Ref<BaseDraw> ShowObject(const Ref<Object>& object, const Weak<Transform>& container);
  /// The browser's form: a root without data holding, for each object, its caption and members.
  static Ref<BaseDraw> ShowObjects(const std::vector<Ref<Object>>& objects,
                                   const Weak<Transform>& container);
  /// Destroys the controls of a tree.
  static void Clear(BaseDraw& root);

 private:
  static Ref<BaseDraw> CreateDrawData(const Ref<BaseDraw>& current, const Ref<ObjectData>& data,
                                      std::vector<const void*>& path);
  static void AddMember(const Ref<BaseDraw>& current, const Ref<ObjectData>& data,
                        const Property& member, std::vector<const void*>& path);
  static void Lay(const Ref<BaseDraw>& root, const Weak<Transform>& container);
};

}  // namespace ostrel::devtools
