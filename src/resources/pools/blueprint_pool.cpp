#include "resources/pools/blueprint_pool.h"

#include "base/text.h"
#include "core/log/log.h"
#include "engine/assets/instantiate.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"
#include "resources/dispatch.h"
#include "resources/resource_manager.h"

namespace ostrel::resources {
namespace {

std::string TextOf(const Weak<StageNode>& node) { return Value(node).ToText(); }

}  // namespace

void BlueprintPoolBase::LoadTemplate(bool sync) {
  if (!GetNode()->GetActiveInHierarchy()) {
    return Log::Error("StageNode of BlueprintPool should not be inactive when Get is Called: " +
                      TextOf(GetNode()));
  }
  ResourceManager::Instance().LoadObject(strBlueprintPath,
                                         Bind(this, &BlueprintPoolBase::KeepTemplate), sync);
}

void BlueprintPoolBase::KeepTemplate(const Ref<StageObject>& asset, const std::string& abPath) {
  // Several requests may be waiting for one load, and the pool gives back only one reference.
  if (!asset || !mAsset.IsEmpty()) return;
  strAbPath = abPath;
  mAsset = asset;
  ResourceManager::Instance().AddRefCount(strAbPath, {});
  OnTemplateLoaded();
}

Weak<StageNode> BlueprintPoolBase::NewInstance() {
  const Ref<StageNode> blueprint = Cast<StageNode>(mAsset);
  return blueprint ? Instantiate(*blueprint, GetTransform()) : nullptr;
}

Weak<StageNode> BlueprintPoolBase::TakeFree() {
  const Weak<StageNode> last = mFree.back();
  mFree.pop_back();
  return last;
}

void BlueprintPoolBase::Return(const Weak<StageNode>& go) {
  if (mInUse.erase(go) == 0) {
    return Log::Error(fmt::format("Return Failed, stagenode {} is not my({}) children", TextOf(go),
                                  TextOf(GetNode())));
  }
  mFree.push_back(go);
}

void BlueprintPoolBase::ClearFree() {
  for (const Weak<StageNode>& instance : std::exchange(mFree, {})) Destroy(instance);
}

void BlueprintPoolBase::OnDestroy() {
  if (std::exchange(mAsset, nullptr).IsEmpty()) return;
  ResourceManager::Instance().ReduceRefCount(strAbPath, {});
  ClearFree();
  for (const Weak<StageNode>& instance : std::exchange(mInUse, {})) Destroy(instance);
}

void BlueprintPool::Init() {
  if (!mAsset.IsEmpty()) return;
  if (strBlueprintPath.empty()) {
    return Log::Error("Set strBlueprintPath before Call Get: " + TextOf(GetNode()));
  }
  LoadTemplate(true);
}

Weak<StageNode> BlueprintPool::Get() {
  if (mFree.empty()) Init();
  const Weak<StageNode> instance = mFree.empty() ? NewInstance() : TakeFree();
  if (instance.IsEmpty() || mInUse.insert(instance).second) return instance;
  Log::Error(fmt::format("Get Failed, stagenode {} is already used", TextOf(instance)));
  return nullptr;
}

void AsyncBlueprintPool::SetBlueprintPath(const std::string& path) {
  if (!strBlueprintPath.empty()) return Log::Error("重复设置预制体路径");
  strBlueprintPath = path;
  if (path.empty()) return Log::Error("预制体路径为空");
  LoadTemplate(false);
}

void AsyncBlueprintPool::Get(const Receiver& cb) {
  if (mAsset.IsEmpty() || mFree.empty()) {
    mCbs.push_back(cb);
    if (!mAsset.IsEmpty()) loadObjects();
    return;
  }
  const auto answer = [&] {
    const Weak<StageNode> instance = TakeFree();
    if (!mInUse.insert(instance).second) return Log::Error("重复使用对象");
    cb(instance);
  };
  // A callback that gives its instance back and asks again is served once a frame; a pool gone
  // by then answers it with no instance.
  AnswerAtOnce(this, {}, answer, [self = Weak(this), cb] {
    if (!self) return cb(nullptr);
    self->Get(cb);
  });
}

void AsyncBlueprintPool::loadObjects() {
  if (!co && GetNode()->GetActiveInHierarchy()) co = StartFrameloop(coLoadObjects());
}

// Deactivation has ended the routine, or kept it from starting.
void AsyncBlueprintPool::OnEnable() {
  if (!mAsset.IsEmpty() && !mCbs.empty()) loadObjects();
}

Frameloop AsyncBlueprintPool::coLoadObjects() {
  do {
    co_await NextFrame();
    for (int made = 0; made < instanceCountOneFrame && !mCbs.empty(); ++made) {
      const Receiver receiver = mCbs.front();
      mCbs.pop_front();
      const Weak<StageNode> instance = NewInstance();
      mInUse.insert(instance);
      const Answering answering(this, {});
      Guarded([&] { receiver(instance); });
    }
  } while (!mCbs.empty());
}

void AsyncBlueprintPool::OnDestroy() {
  mCbs.clear();
  BlueprintPoolBase::OnDestroy();
}

void BlueprintPoolBase::Describe(TypeBuilder<BlueprintPoolBase>& type) {
  type.Method("Return", &Self::Return).Method("ClearFree", &Self::ClearFree);
}

void BlueprintPool::Describe(TypeBuilder<BlueprintPool>& type) {
  type.Method("SetBlueprintPath", &Self::SetBlueprintPath).Method("Get", &Self::Get);
}

void AsyncBlueprintPool::Describe(TypeBuilder<AsyncBlueprintPool>& type) {
  type.Method("SetBlueprintPath", &Self::SetBlueprintPath)
      .Method("SetInstanceCountOneFrame", &Self::SetInstanceCountOneFrame)
      .Method("Get", &Self::Get);
}

}  // namespace ostrel::resources
