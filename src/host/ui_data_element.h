#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/scene/behaviour.h"
#include "lua/handles.h"

namespace ostrel::host {

/// A node, a component or an asset under a name.
class DataElement final : public Object {
  OSTREL_CLASS(DataElement, Object, "")

 public:
  DataElement() = default;
  /// Without a name it takes that of the object.
  DataElement(const Ref<StageObject>& obj, std::string_view name);

  std::string mName;

  const Weak<StageObject>& GetObj() const { return mObj; }
  void SetObj(const Weak<StageObject>& obj);

 private:
  friend class UIDataElement;

  Weak<StageObject> mObj;
  /// Only assets and other blueprints are kept: a node of the same tree may own this entry.
  Ref<StageObject> keptAsset_;
};

/// The objects of a piece of UI that its script needs, which Bind puts into a table in one call.
class UIDataElement : public Behaviour, public IAfterLoad {
  OSTREL_CLASS(UIDataElement, Behaviour, "")

 public:
  std::vector<Ref<DataElement>> dataelements;

  /// Binds the data element on a node, or on the node of a component, if there is one.
  static void TryBindToLuaTable(const Value& target, LuaTable& table);

  /// Of the first entry of that name.
  virtual Weak<StageObject> GetObject(std::string_view name) const;
  bool CompriseObject(const Weak<StageObject>& obj) const;

  /// Ignores an index that is out of range.
  void RemoveAt(int index);
  void Add(const Ref<DataElement>& data);
  /// An object that is missing, or is listed already, is logged and refused.
  void AddObject(const Ref<StageObject>& obj) { AddObject("", obj); }
  void AddObject(std::string_view name, const Ref<StageObject>& obj);

  /// Stores each live object under its name. Another data element becomes a table of its own
  /// objects; one that leads back to itself is an error.
  void Bind(LuaTable& table);

  void OnAfterLoad() override;

 private:
  void KeepIfOtherBlueprint(DataElement& entry) const;

  bool isBinding_ = false;
};

}  // namespace ostrel::host
