#include "devtools/editor/content_utils.h"

#include <algorithm>

#include "reflect/type_builder.h"

namespace ostrel::devtools {
namespace {

/// What identifies a value on the path from the root: an object, or the type of a struct.
const void* PathKey(const Value& value) {
  if (Object* object = value.GetObject()) return object;
  return value.GetType();
}

bool IsShown(const Property& member) {
  return member.isPublic && !member.isStatic && member.CanRead() && member.indexes.empty();
}

template <class D>
Ref<BaseDraw> Made(const Ref<BaseDraw>& parent, const Ref<ObjectData>& data) {
  const Ref<BaseDraw> draw = New<D>();
  draw->Init(parent, data);
  return draw;
}

}  // namespace

bool ContentUtils::IsDeep(const Type& type) {
  if (type.Kind() == TypeKind::Struct) return true;
  return type.Kind() == TypeKind::Class && type.FindAttribute(TypeOf<SerializableAttr>());
}

// Doubles and every integer are shown read-only.
Ref<BaseDraw> ContentUtils::GetDrawByType(const Type& type) {
  switch (type.Kind()) {
    case TypeKind::Text:
      return New<InputFieldStringDraw>();
    case TypeKind::Bool:
      return New<BooleanDraw>();
    case TypeKind::Float:
      return New<InputFieldFloatDraw>();
    default:
      break;
  }
  return New<DefaultToStringDraw>();
}

bool ContentUtils::IsIntegerIndexer(const Property& property) {
  return property.indexes.size() == 1 && property.indexes[0].type->Kind() == TypeKind::Integer;
}

Ref<BaseDraw> ContentUtils::CreateDrawData(const Ref<BaseDraw>& current,
                                           const Ref<ObjectData>& data) {
  std::vector<const void*> path;
  if (data->selfObj) path.push_back(PathKey(data->selfObj->value));
  return CreateDrawData(current, data, path);
}

Ref<BaseDraw> ContentUtils::CreateDrawData(const Ref<BaseDraw>& current,
                                           const Ref<ObjectData>& data,
                                           std::vector<const void*>& path) {
  if (!data->type) return current;
  const std::vector<const Property*> members = data->type->Properties();
  for (const Property* member : members) {
    if (member->IsField() && IsShown(*member)) AddMember(current, data, *member, path);
  }
  for (const Property* member : members) {
    if (!member->IsField() && IsShown(*member) && member->CanWrite()) {
      AddMember(current, data, *member, path);
    }
  }
  return current;
}

void ContentUtils::AddMember(const Ref<BaseDraw>& current, const Ref<ObjectData>& data,
                             const Property& member, std::vector<const void*>& path) {
  const Ref<ObjectData> binding = New<ObjectData>(data->selfObj, member);
  const Value value = binding->GetValue();
  if (value.IsNone() || (value.GetKind() == Value::Kind::Object && !value.GetObject())) return;
  if (member.type == data->type) return;
  if (!IsDeep(*member.type)) {
    const Ref<BaseDraw> leaf = GetDrawByType(*member.type);
    leaf->Init(current, binding);
    current->AddChild(leaf);
    return;
  }
  const void* key = PathKey(value);
  if (std::find(path.begin(), path.end(), key) != path.end()) return;
  const Ref<ValueBox> box = New<ValueBox>(value);
  const Ref<ObjectData> self = New<ObjectData>(box, box, member.name);
  const Ref<BaseDraw> row = Made<HorizontalLayoutDraw>(current, self);
  row->AddChild(Made<LableDraw>(row, self));
  path.push_back(key);
  CreateDrawData(row, self, path);
  path.pop_back();
  current->AddChild(row);
}

void ContentUtils::DoContentSingle(BaseDraw& draw, const Weak<Transform>& node) {
  const Ref<BaseUIBinder> binder = draw.GetBinder();
  binder->SetParent(node);
  binder->SetSize(draw.GetSize());
  const Weak<Transform> own = binder->GetTransform();
  Vector2 cursor;
  const bool isRow = draw.GetType().DerivesFrom(TypeOf<HorizontalLayoutDraw>());
  const bool isColumn = draw.GetType().DerivesFrom(TypeOf<VerticalLayoutDraw>());
  for (const Ref<BaseDraw>& child : draw.childs) {
    const Ref<BaseUIBinder> childBinder = child->GetBinder();
    childBinder->SetParent(own);
    const Vector2 size = child->GetSize();
    childBinder->SetSize(size);
    childBinder->SetPosition(cursor);
    DoContentSingle(*child, own);
    if (isRow) cursor.x += size.x;
    if (isColumn) cursor.y -= size.y;
  }
}

void ContentUtils::Lay(const Ref<BaseDraw>& root, const Weak<Transform>& container) {
  const Ref<BaseUIBinder> binder = root->GetBinder();
  binder->Bind(*root);
  binder->SetSize(root->GetSize());
  binder->SetParent(container);
  binder->SetPosition({0, 0});
  DoContentSingle(*root, container);
}

Ref<BaseDraw> ContentUtils::ShowObject(const Ref<Object>& object,
                                       const Weak<Transform>& container) {
  const Ref<ValueBox> box = New<ValueBox>(Value::OfObject(object.Get()));
  const Ref<ObjectData> self = New<ObjectData>(box, box, object->GetType().Name());
  const Ref<BaseDraw> root = Made<VerticalLayoutDraw>(nullptr, self);
  CreateDrawData(root, self);
  Lay(root, container);
  return root;
}

Ref<BaseDraw> ContentUtils::ShowObjects(const std::vector<Ref<Object>>& objects,
                                        const Weak<Transform>& container) {
  const Ref<BaseDraw> root = Made<VerticalLayoutDraw>(nullptr, nullptr);
  for (const Ref<Object>& object : objects) {
    if (!object) continue;
    const Ref<ValueBox> box = New<ValueBox>(Value::OfObject(object.Get()));
    const Ref<ObjectData> self = New<ObjectData>(box, box, object->GetType().Name());
    const Ref<BaseDraw> column = Made<VerticalLayoutDraw>(root, self);
    column->AddChild(Made<LableDraw>(column, self));
    CreateDrawData(column, self);
    root->AddChild(column);
  }
  Lay(root, container);
  return root;
}

void ContentUtils::Clear(BaseDraw& root) {
  if (const auto node = root.GetBinder()->GetTransform()) StageObject::Destroy(node->GetNode());
}

void SerializableAttr::Describe(TypeBuilder<SerializableAttr>& type) { type.Constructor<>(); }

void ContentUtils::Describe(TypeBuilder<ContentUtils>& type) {
  type.StaticMethod("ShowObject", &ContentUtils::ShowObject);
}

}  // namespace ostrel::devtools
