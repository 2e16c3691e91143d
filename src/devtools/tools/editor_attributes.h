#pragma once

#include <string>

#include "reflect/member.h"
#include "reflect/object.h"

// Marks on data that the authors' editor tools read; the runtime only carries them.
namespace ostrel::devtools::CommonSerializeObjectGUI {

enum class COSPathTag { AssetPath, ResourcesPath, FullPath };
OSTREL_ENUM(COSPathTag, "CommonSerializeObjectGUI", AssetPath, ResourcesPath, FullPath)

/// The caption that the editor shows for a field.
class CSOFieldLabelAttribute final : public Object {
  OSTREL_CLASS(CSOFieldLabelAttribute, Object, "CommonSerializeObjectGUI")

 public:
  std::string Label;

  explicit CSOFieldLabelAttribute(std::string label = {}) : Label(std::move(label)) {}
};

/// A scrolled list; a size of -1 is unbounded.
class COSScrollAttribute final : public Object {
  OSTREL_CLASS(COSScrollAttribute, Object, "CommonSerializeObjectGUI")

 public:
  bool IsHorizontal = false;
  float MinSize = -1;
  float MaxSize = -1;

  COSScrollAttribute() = default;
  explicit COSScrollAttribute(bool isHorizontal) : IsHorizontal(isHorizontal) {}
  explicit COSScrollAttribute(float maxSize) : MaxSize(maxSize) {}
  COSScrollAttribute(float maxSize, bool isHorizontal)
      : IsHorizontal(isHorizontal), MaxSize(maxSize) {}
  COSScrollAttribute(float minSize, float maxSize, bool isHorizontal)
      : IsHorizontal(isHorizontal), MinSize(minSize), MaxSize(maxSize) {}
};

/// A list shown a page at a time.
class COSTurnPageAttribute final : public Object {
  OSTREL_CLASS(COSTurnPageAttribute, Object, "CommonSerializeObjectGUI")

 public:
  bool IsHorizontal = false;
  int LimitPerPage = 0;

  explicit COSTurnPageAttribute(int limitPerPage = 0) : LimitPerPage(limitPerPage) {}
};

/// A path field with a file picker.
class CSOFilePathSelectToolAttribute final : public Object {
  OSTREL_CLASS(CSOFilePathSelectToolAttribute, Object, "CommonSerializeObjectGUI")

 public:
  COSPathTag PathTag = COSPathTag::AssetPath;

  explicit CSOFilePathSelectToolAttribute(COSPathTag tag = COSPathTag::AssetPath) : PathTag(tag) {}
};

/// A path field with a folder picker.
class CSODirPathSelectToolAttribute final : public Object {
  OSTREL_CLASS(CSODirPathSelectToolAttribute, Object, "CommonSerializeObjectGUI")

 public:
  COSPathTag PathTag = COSPathTag::AssetPath;

  explicit CSODirPathSelectToolAttribute(COSPathTag tag = COSPathTag::AssetPath) : PathTag(tag) {}
};

/// A path field with a button that opens its folder.
class CSOPathOpenDirInExplorerToolAttribute final : public Object {
  OSTREL_CLASS(CSOPathOpenDirInExplorerToolAttribute, Object, "CommonSerializeObjectGUI")

 public:
  COSPathTag PathTag = COSPathTag::AssetPath;

  explicit CSOPathOpenDirInExplorerToolAttribute(COSPathTag tag = COSPathTag::AssetPath)
      : PathTag(tag) {}
};

/// Finds the first attribute of a class. On types, and on members through their owner's bases,
/// inherited ones count.
class AttributeUtility {
  OSTREL_STATIC_CLASS(AttributeUtility, "CommonSerializeObjectGUI")

 public:
  static Object* Find(std::span<const Ref<Object>> attributes, const Type& attributeClass);
  static Object* Find(const Type& source, const Type& attributeClass);
  /// A field, a property or a method; a member of that name on a base counts too.
  static Object* Find(const Member& source, const Type& attributeClass);

  template <class T, class Source>
  static bool HasAttribute(const Source& source, T*& attribute) {
    attribute = static_cast<T*>(Find(source, TypeOf<T>()));
    return attribute != nullptr;
  }
};

}  // namespace ostrel::devtools::CommonSerializeObjectGUI
