#include "host/ui_data_element.h"

#include <algorithm>
#include <utility>

#include "base/scope_exit.h"
#include "core/log/log.h"
#include "engine/scene/transform.h"
#include "host/lua_manager.h"
#include "reflect/type_builder.h"

namespace ostrel::host {
namespace {

Ref<LuaTable> SubTable(LuaTable& table, const std::string& name) {
  Ref<LuaTable> inner = Cast<LuaTable>(table.Get(name).GetObject());
  if (!inner) {
    inner = LuaManager::GetLuaEnv()->NewTable();
    table.Set(name, inner);
  }
  return inner;
}

/// Empty for anything but a live node or component.
Weak<StageNode> NodeOf(const Weak<Object>& object) {
  const Weak<Component> component = Cast<Component>(object);
  return component ? component->GetNode() : Cast<StageNode>(object);
}

}  // namespace

DataElement::DataElement(const Ref<StageObject>& obj, std::string_view name)
    : mName(name.empty() && obj ? obj->GetName() : name) {
  SetObj(obj);
}

void DataElement::SetObj(const Weak<StageObject>& obj) {
  mObj = obj;
  keptAsset_ = NodeOf(obj) ? nullptr : obj.Lock();
}

void UIDataElement::TryBindToLuaTable(const Value& target, LuaTable& table) {
  const Weak<StageNode> node = NodeOf(target.GetObject());
  if (!node) return;
  if (const Ref<UIDataElement> element = node->GetComponent<UIDataElement>()) element->Bind(table);
}

Weak<StageObject> UIDataElement::GetObject(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (const Ref<DataElement>& entry : dataelements) {
    if (entry && entry->mName == name) return entry->GetObj();
  }
  return nullptr;
}

bool UIDataElement::CompriseObject(const Weak<StageObject>& obj) const {
  return obj && std::ranges::any_of(dataelements, [&](const Ref<DataElement>& entry) {
           return entry && entry->GetObj() == obj;
         });
}

void UIDataElement::RemoveAt(int index) {
  if (index >= 0 && index < std::ssize(dataelements)) {
    dataelements.erase(dataelements.begin() + index);
  }
}

void UIDataElement::Add(const Ref<DataElement>& data) {
  KeepIfOtherBlueprint(*data);
  dataelements.push_back(data);
}

void UIDataElement::OnAfterLoad() {
  for (const Ref<DataElement>& entry : dataelements) {
    if (entry) KeepIfOtherBlueprint(*entry);
  }
}

void UIDataElement::KeepIfOtherBlueprint(DataElement& entry) const {
  const Weak<StageNode> node = NodeOf(entry.mObj);
  if (!node || !node->IsTemplate()) return;
  const Weak<Transform> root = node->GetTransform()->GetRoot();
  if (root != GetTransform()->GetRoot()) entry.keptAsset_ = root->GetNode();
}

void UIDataElement::AddObject(std::string_view name, const Ref<StageObject>& obj) {
  if (!obj) return Log::Error("[UIDataElement.AddObject]__添加异常__对象为空");
  if (CompriseObject(obj)) return Log::Error("[UIDataElement.AddObject]__添加异常__对象已存在");
  Add(New<DataElement>(obj, name));
}

void UIDataElement::Bind(LuaTable& table) {
  if (std::exchange(isBinding_, true)) {
    Throw(ErrorKind::InvalidOperation, "the UIDataElement of " + GetName() + " contains itself");
  }
  const ScopeExit done([this] { isBinding_ = false; });

  // A copy, since the table's metamethods may change the list.
  for (const auto entries = dataelements; const Ref<DataElement>& entry : entries) {
    if (!entry || !entry->GetObj()) continue;
    const Ref<StageObject> object = entry->GetObj();
    if (const Ref<UIDataElement> nested = Cast<UIDataElement>(object)) {
      nested->Bind(*SubTable(table, entry->mName));
    } else {
      table.Set(entry->mName, object);
    }
  }
}

void DataElement::Describe(TypeBuilder<DataElement>& type) {
  type.Constructor<const Ref<StageObject>&, std::string_view>().Field("mName", &DataElement::mName);
  type.Property("mObj", &DataElement::GetObj, &DataElement::SetObj).Stored();
}

void UIDataElement::Describe(TypeBuilder<UIDataElement>& type) {
  type.Field("dataelements", &Self::dataelements)
      .StaticMethod("TryBindToLuaTable", &TryBindToLuaTable)
      .Method("GetObject", &Self::GetObject)
      .Method("CompriseObject", &Self::CompriseObject)
      .Method("RemoveAt", &Self::RemoveAt)
      .Method("Add", &Self::Add)
      .Method("AddObject", Overload<const Ref<StageObject>&>(&Self::AddObject))
      .Method("AddObject", Overload<std::string_view, const Ref<StageObject>&>(&Self::AddObject))
      .Method("Bind", &Self::Bind);
}

}  // namespace ostrel::host
