/*
 * Provides the working pieces of a grid scroller: its growth axis, a pool of cells and a link to a
 * scrollbar. Cells leave the pool through `GetObject` and return through `FreeObject`, which hides
 * them as `recoveryType` says, so both must see the same setting. The scrollbar link sends the
 * view's share of the content to the bar and its value changes to a callback.
 */
#include "ui/grid/scroller_parts.h"

#include <algorithm>

#include "engine/assets/instantiate.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {

// A grid fills lines along `startAxis` and stacks them across it, so a horizontal `startAxis`
// makes it grow vertically. The two plain layouts do not consult `startAxis`.
ScrollLayoutInfo::Axis ScrollLayoutInfo::GetExtendAxis() const {
  switch (layoutType) {
    case GridLayoutType::Horizontal:
      return Axis::Horizontal;
    case GridLayoutType::Vertical:
      return Axis::Vertical;
    case GridLayoutType::Grid:
      if (startAxis == Axis::Horizontal) return Axis::Vertical;
      if (startAxis == Axis::Vertical) return Axis::Horizontal;
      Throw(ErrorKind::Argument, "startAxis is out of range");
  }
  Throw(ErrorKind::Argument, "layoutType is out of range");
}

Weak<StageNode> TemplateSource::GetObject(const Weak<Transform>& parent, std::string_view name) {
  // `GetIdleObject` dereferences the template untested, so a caller that goes there directly must
  // have one set.
  if (!template_) return nullptr;
  return GetIdleObject(parent, name);
}

Weak<StageNode> TemplateSource::GetIdleObject(const Weak<Transform>& parent,
                                              std::string_view name) {
  // A hook may have destroyed a cell that later went back to the pool.
  while (!cacheList.empty()) {
    // Popped before it is tested, so a dead or doomed entry leaves the pool for good.
    const Weak<StageNode> node = cacheList.back();
    cacheList.pop_back();
    if (!node || node->IsDoomed()) continue;
    // `Move` has no branch here: such a cell stays at `HidePoint` until the caller places it. A
    // reused cell also keeps its parent and the name "idle"; `parent` and `name` apply to new
    // copies.
    if (recoveryType == RecoveryType::Scale) {
      node->GetTransform()->SetLocalScale(template_->GetTransform()->GetLocalScale());
    } else if (recoveryType == RecoveryType::ChangeActive) {
      node->SetActive(true);
    }
    return node;
  }
  const Weak<StageNode> node = Instantiate(*template_, parent);
  if (!name.empty()) node->SetName(name);
  if (!node->GetActiveSelf()) node->SetActive(true);
  return node;
}

void TemplateSource::FreeObject(const Weak<StageNode>& node) {
  // Parking a node twice would let two later calls hand out the same cell.
  if (!node || std::ranges::find(cacheList, node) != cacheList.end()) return;
  cacheList.push_back(node);
  switch (recoveryType) {
    case RecoveryType::Scale:
      node->GetTransform()->SetLocalScale(HideScale);
      break;
    case RecoveryType::Move:
      node->GetTransform()->SetLocalPosition(HidePoint);
      break;
    case RecoveryType::ChangeActive:
      node->SetActive(false);
      break;
  }
  node->SetName("idle");
}

void TemplateSource::Destroy() {
  // The pool is emptied before the first node is destroyed, so code that runs meanwhile finds no
  // dying cells in it. Cells in use and the template are left alone.
  const std::vector<Weak<StageNode>> idle = std::move(cacheList);
  cacheList.clear();
  for (const Weak<StageNode>& node : idle) StageObject::Destroy(node);
}

void ScrollbarInfo::UpdateSize(float view, float content) {
  // A view of 300 over content of 1200 gives 0.25; over 200 it gives 1.5, cut to 1. Content of 0
  // also gives 1, as `std::min` returns its first argument unless the second is smaller.
  if (scrollbar) scrollbar->SetSize(std::min(1.0f, view / content));
}

void ScrollbarInfo::OnAddListener(const Callback<void(float)>& call) {
  // `enable` is read at this moment: switching it on later connects nothing until this is called
  // again.
  if (enable && scrollbar) scrollbar->onValueChanged.Add(call);
}

void ScrollbarInfo::Destroy() {
  // Empties the bar's whole handler list, whoever added the handlers, and whether or not the link
  // is enabled.
  if (scrollbar) scrollbar->onValueChanged.Clear();
}

void ScrollLayoutInfo::Describe(TypeBuilder<ScrollLayoutInfo>& type) {
  type.Constructor<>()
      .Field("padding", &Self::padding)
      .Field("childAlignment", &Self::childAlignment)
      .Field("layoutType", &Self::layoutType)
      .Field("spacing", &Self::spacing)
      .Field("startCorner", &Self::startCorner)
      .Field("startAxis", &Self::startAxis)
      .Field("constraint", &Self::constraint)
      .Field("constraintCount", &Self::constraintCount)
      .Field("cellSize", &Self::cellSize)
      .Field("childControlWidth", &Self::childControlWidth)
      .Field("childControlHeight", &Self::childControlHeight)
      .Field("childForceExpandWidth", &Self::childForceExpandWidth)
      .Field("childForceExpandHeight", &Self::childForceExpandHeight)
      .Method("GetExtendAxis", &Self::GetExtendAxis)
      .Property("ExtendAxis", &Self::GetExtendAxis)
      .Property("ConstraintReal", &Self::ConstraintReal)
      .Property("Padding", [](const Self& self) { return self.padding; })
      .Property("ChildAlignment", [](const Self& self) { return self.childAlignment; })
      .Property("LayoutType", [](const Self& self) { return self.layoutType; })
      .Property("Spacing", [](const Self& self) { return self.spacing; })
      .Property("StartCorner", [](const Self& self) { return self.startCorner; })
      .Property("StartAxis", [](const Self& self) { return self.startAxis; })
      .Property("Constraint", [](const Self& self) { return self.constraint; })
      .Property("ConstraintCount", [](const Self& self) { return self.constraintCount; });
}

void TemplateSource::Describe(TypeBuilder<TemplateSource>& type) {
  // `template` is a C++ keyword, hence the member's trailing underscore; the registered name goes
  // without it.
  type.Constructor<>()
      .Field("sourceType", &Self::sourceType)
      .Field("template", &Self::template_)
      .Field("assetName", &Self::assetName)
      .Field("poolSize", &Self::poolSize)
      .Field("recoveryType", &Self::recoveryType)
      .Field("HidePoint", &Self::HidePoint)
      .Field("HideScale", &Self::HideScale)
      .Field("isBlueprint", &Self::isBlueprint)
      .Field("cacheList", &Self::cacheList)
      .Transient()
      .Property("Template", &Self::GetTemplate)
      .Method("GetObject", &Self::GetObject)
      .Method("FreeObject", &Self::FreeObject)
      .Method("Destroy", &Self::Destroy)
      .Method("GetIdleObject", &Self::GetIdleObject);
}

void ScrollbarInfo::Describe(TypeBuilder<ScrollbarInfo>& type) {
  type.Constructor<>()
      .Field("direction", &Self::direction)
      .Field("enable", &Self::enable)
      .Field("scrollbar", &Self::scrollbar)
      .Field("scrollbarVisibility", &Self::scrollbarVisibility)
      .Field("scrollbarSpacing", &Self::scrollbarSpacing)
      .Property("Enable", &Self::Enable)
      .Property("Direction", &Self::Direction)
      .Method("SetDirection", &Self::SetDirection)
      .Method("UpdateSize", &Self::UpdateSize)
      .Method("OnAddListener", &Self::OnAddListener)
      .Method("Destroy", &Self::Destroy);
}

}  // namespace ostrel::ui
