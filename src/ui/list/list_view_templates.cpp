#include <algorithm>

#include "engine/scene/console.h"
#include "resources/resource_manager.h"
#include "ui/list/list_view.h"
#include "ui/list/list_view_operation.h"

// How a list view makes its pools from its templates, and takes items from them.
namespace ostrel::ui {

using resources::ResourceManager;

// Templates.

ItemPool* LoopListView::FindPool(const std::string& name) const {
  const auto found = mItemPoolDict.find(name);
  return found == mItemPoolDict.end() ? nullptr : found->second;
}

std::vector<const ItemPool*> LoopListView::Pools() const {
  std::vector<const ItemPool*> pools;
  for (const auto& pool : mItemPoolList) pools.push_back(pool.get());
  return pools;
}

void LoopListView::InitTemplate(const Ref<ItemBlueprintConfData>& data) {
  if (!data || !data->itemBlueprint) {
    Console::LogError("A item blueprint is null ");
    return;
  }
  const Ref<StageNode>& node = data->itemBlueprint;
  const std::string& name = node->GetName();
  if (FindPool(name)) {
    Console::LogError("A item blueprint with name " + name + " has existed!");
    return;
  }
  const Weak<RectTransform> rect = node->GetRectTransform();
  if (!rect) {
    Console::LogError("RectTransform component is not found in the blueprint " + name);
    return;
  }
  AdjustAnchor(*rect);
  AdjustPivot(*rect);
  node->GetOrAddComponent<LoopListViewItem>();
  auto pool = std::make_unique<ItemPool>();
  pool->Init(node, data->padding, data->startPosOffset, data->initCreateCount, mContainerTrans,
             mRecoveryType);
  mItemPoolDict[name] = pool.get();
  mItemPoolList.push_back(std::move(pool));
}

Ref<ItemBlueprintConfData> LoopListView::GetItemBlueprintConfData(
    const std::string& blueprintName) const {
  for (const Ref<ItemBlueprintConfData>& data : mItemBlueprintDataList) {
    if (!data || !data->itemBlueprint) {
      Console::LogError("A item blueprint is null ");
      continue;
    }
    if (data->itemBlueprint->GetName() == blueprintName) return data;
  }
  return nullptr;
}

void LoopListView::AddTemplate(const std::string& blueprintPath, float padding, int initCreateCount,
                               float startPosOffset, const Callback<void()>& completed) {
  const auto loaded = [self = Weak(this), padding, initCreateCount, startPosOffset, completed](
                          const Ref<StageObject>& asset, const std::string& bundlePath) {
    const Ref<StageNode> node =
        asset ? Ref<StageNode>(dynamic_cast<StageNode*>(asset.Get())) : Ref<StageNode>();
    if (node) {
      if (!self || self->isDestoryed) return;
      if (!self->GetItemBlueprintConfData(node->GetName())) {
        auto& bundles = self->addRefBundles;
        if (std::find(bundles.begin(), bundles.end(), bundlePath) == bundles.end()) {
          bundles.push_back(bundlePath);
          ResourceManager::Instance().AddRefCount(bundlePath, node->GetName());
        }
        const auto data = New<ItemBlueprintConfData>();
        data->itemBlueprint = node;
        data->padding = padding;
        data->initCreateCount = initCreateCount;
        data->startPosOffset = startPosOffset;
        self->mItemBlueprintDataList.push_back(data);
        if (self->mListViewInited) self->InitTemplate(data);
      }
    }
    if (const auto done = completed) done();
  };
  ResourceManager::Instance().LoadObject(blueprintPath, loaded, true);
}

void LoopListView::OnItemBlueprintChanged(const std::string& blueprintName) {
  OSTREL_LIST_OPERATION_(OnItemBlueprintChanged(blueprintName))
  const Ref<ItemBlueprintConfData> data = GetItemBlueprintConfData(blueprintName);
  ItemPool* pool = FindPool(blueprintName);
  if (!data || !pool) return;
  const int first = mItemList.empty() ? -1 : mItemList.front()->mItemIndex;
  const Vector3 position =
      mItemList.empty() ? Vector3{}
                        : mItemList.front()->GetCachedRectTransform()->GetAnchoredPosition3D();
  RecycleAllItem();
  ClearAllTmpRecycledItem();
  InHook([&] { pool->DestroyAllItem(Bind(this, &Self::OnRemoveItem)); });
  CheckAlive();
  pool->Init(data->itemBlueprint, data->padding, data->startPosOffset, data->initCreateCount,
             mContainerTrans, mRecoveryType);
  if (first >= 0) RefreshAllShownItemWithFirstIndexAndPos(first, position);
});
}

Weak<LoopListViewItem> LoopListView::NewListViewItem(const std::string& itemBlueprintName) {
  ItemPool* pool = FindPool(itemBlueprintName);
  if (!pool) return nullptr;
  if (sortItem) pool->Sort();
  const Weak<LoopListViewItem> item = pool->GetItem();
  const Weak<RectTransform> rect = item->GetCachedRectTransform();
  rect->SetParent(mContainerTrans, true);
  rect->SetLocalScale(Vector3::One());
  rect->SetAnchoredPosition3D(Vector3{});
  rect->SetLocalEulerAngles(Vector3{});
  item->mParentListView = Weak(this);
  return item;
}

void LoopListView::OnDestroy() {
  isDestoryed = true;
  for (const std::string& bundle : addRefBundles) {
    ResourceManager::Instance().ReduceRefCount(bundle, {});
  }
  addRefBundles.clear();
  mItemBlueprintDataList.clear();
  UIBehaviour::OnDestroy();
}

}  // namespace ostrel::ui
