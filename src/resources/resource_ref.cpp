/*
 * Keeps the resource manager's reference counts in step with the scene nodes that use the
 * resources. A holder gives its reference back when it is destroyed, takes a further one when it
 * finds itself copied, and moves its reference when its path changes. One whose node has not been
 * active waits on the list of an AwakeRef, and leaves that list if it wakes.
 */
#include "resources/resource_ref.h"

#include "base/text.h"
#include "engine/engine.h"
#include "reflect/type_builder.h"
#include "resources/resource_manager.h"

namespace ostrel::resources {

void ResourceRef::CheckClone() {
  const int nodeId = GetNode()->GetInstanceID();
  // The copy carries the id of the node it was copied from. With 40 stored and a node numbered 52,
  // it takes its own reference; with 0 stored, this is the first check and the id is only
  // recorded.
  const int lastId = std::exchange(instanceID, nodeId);
  if (lastId == 0 || lastId == nodeId) return;
  if (!mAbPath.empty()) ResourceManager::Instance().AddRefCount(mAbPath, mAssetName);
  if (ar) return ar->AddSleepy(*this);
  // An inactive copy of a node that was once active has nobody yet to release it.
  if (!IsAwake()) SleepOnActiveAncestor();
}

void ResourceRef::SleepOnActiveAncestor() {
  // The search starts above this node and passes over inactive ones, because an AwakeRef on a node
  // that was never active would get no OnDestroy either.
  Weak<Transform> ancestor = GetTransform()->GetParent();
  while (ancestor && !ancestor->GetNode()->GetActiveInHierarchy()) ancestor = ancestor->GetParent();
  if (ancestor) FallSleep(*ancestor->GetOrAddComponent<AwakeRef>());
}

void ResourceRef::ReplaceResource(const std::string& newAbPath, const std::string& newAssetName) {
  // Counts move only with the path. Another asset name under the same path is just logged and
  // stored.
  if (newAbPath != mAbPath) {
    if (!mAbPath.empty()) ResourceManager::Instance().ReduceRefCount(mAbPath, mAssetName);
    if (!newAbPath.empty()) ResourceManager::Instance().AddRefCount(newAbPath, newAssetName);
  } else if (newAssetName != mAssetName) {
    ResourceManager::Info(
        fmt::format("[{0}]({1}) change to ({2})", mAbPath, mAssetName, newAssetName));
  }
  mAbPath = newAbPath;
  mAssetName = newAssetName;
}

void ResourceRef::FallSleep(IAwakeRef& _ar) {
  ar = &_ar;
  _ar.AddSleepy(*this);
}

void ResourceRef::Awake() {
  if (!ar || mAbPath.empty()) return;
  // Leaving the list matters: from here on the node's own OnDestroy gives the reference back, not
  // the ancestor's.
  ar->RemoveSleepy(*this);
  ar.Reset();
}

void ResourceRef::OnDestroy() {
  ar.Reset();
  if (mAbPath.empty()) return;
  // Emptying the fields first makes a second call, from the node or from an AwakeRef, stop at the
  // check above.
  const std::string path = std::exchange(mAbPath, {});
  const std::string assetName = std::exchange(mAssetName, {});
  // At the quit the back end may have gone before this node.
  if (!Engine::IsShuttingDown()) ResourceManager::Instance().ReduceRefCount(path, assetName);
}

void AwakeRef::OnDestroy() {
  for (const Ref<ResourceRef>& holder : std::exchange(SleepyRefs, {})) holder->OnDestroy();
}

void IAwakeRef::Describe(TypeBuilder<IAwakeRef>& type) {
  type.Method("AddSleepy", &Self::AddSleepy).Method("RemoveSleepy", &Self::RemoveSleepy);
}

void ResourceRef::Describe(TypeBuilder<ResourceRef>& type) {
  type.Field("mAbPath", &Self::mAbPath)
      .ReadOnly()
      .Field("mAssetName", &Self::mAssetName)
      .ReadOnly()
      .Field("ar", &Self::ar)
      .Private()
      .Field("instanceID", &Self::instanceID)
      .Private()
      .Method("CheckClone", &Self::CheckClone)
      .Method("ReplaceResource", &Self::ReplaceResource)
      .Method("FallSleep", &Self::FallSleep);
}

void ObjectRef::Describe(TypeBuilder<ObjectRef>&) {}
void TextureRef::Describe(TypeBuilder<TextureRef>&) {}
void MaterialRef::Describe(TypeBuilder<MaterialRef>&) {}
void SpriteRef::Describe(TypeBuilder<SpriteRef>&) {}
void AwakeRef::Describe(TypeBuilder<AwakeRef>& type) { type.Implements<IAwakeRef>(); }

}  // namespace ostrel::resources
