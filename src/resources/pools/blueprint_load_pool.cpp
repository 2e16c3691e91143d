#include "resources/pools/blueprint_load_pool.h"

#include <algorithm>

#include "core/log/log.h"
#include "engine/assets/instantiate.h"
#include "reflect/type_builder.h"
#include "resources/resource_manager.h"

namespace ostrel::resources {
namespace {

template <class T>
T TakeFirst(std::deque<T>& queue) {
  T first = std::move(queue.front());
  queue.pop_front();
  return first;
}

}  // namespace

/// One blueprint, with its reference and its instances.
class BlueprintLoadPool::BlueprintData final : public Object {
 public:
  BlueprintData(const std::string& path, Weak<Transform> parent) : mParent(std::move(parent)) {
    const auto onLoaded = [self = Ref(this), path](const Ref<StageObject>& asset,
                                                   const std::string& abPath) {
      self->Keep(path, asset, abPath);
    };
    ResourceManager::Instance().LoadObject(path, onLoaded, false);
  }

  bool IsReady() const { return mIsLoadOver; }

  /// Empty when the load has failed.
  Weak<StageNode> Take() {
    Weak<StageNode> node;
    if (!mFreeObj.empty()) {
      node = TakeFirst(mFreeObj);
    } else if (const Ref<StageNode> blueprint = Cast<StageNode>(mAsset)) {
      node = Instantiate(*blueprint, mParent);
      mAllObj.push_back(node);
    }
    if (node) node->SetActive(true);
    return node;
  }

  void GiveBack(const Weak<StageNode>& node) {
    mFreeObj.push_back(node);
    node->SetActive(false);
  }

  void Dispose() {
    mIsDispose = true;
    mIsLoadOver = false;
    if (!std::exchange(mAsset, nullptr).IsEmpty()) {
      ResourceManager::Instance().ReduceRefCount(mAbPath, {});
    }
    mFreeObj.clear();
    for (const Weak<StageNode>& node : std::exchange(mAllObj, {})) StageObject::Destroy(node);
  }

 private:
  void Keep(const std::string& path, const Ref<StageObject>& asset, const std::string& abPath) {
    if (mIsDispose) return;
    mIsLoadOver = true;
    if (!asset) return Log::Error("加载错误，没有mAsset " + path);
    mAsset = asset;
    mAbPath = abPath;
    ResourceManager::Instance().AddRefCount(abPath, {});
  }

  std::string mAbPath;
  Ref<StageObject> mAsset;
  std::deque<Weak<StageNode>> mFreeObj;
  std::vector<Weak<StageNode>> mAllObj;
  bool mIsLoadOver = false;
  bool mIsDispose = false;
  Weak<Transform> mParent;
};

void BlueprintLoadPool::BlueprintLoadData::Dispose() {
  isDestroy = isLoading = false;
  path.reset();
  obj.Reset();
  backId = 0;
}

BlueprintLoadPool::BlueprintLoadPool(const std::string& parentPath) {
  const Weak<StageNode> parent = StageNode::Find(parentPath);
  if (!parent) Throw(ErrorKind::Argument, "there is no node " + parentPath);
  mParent = parent->GetTransform();
}

Ref<BlueprintLoadPool::BlueprintLoadData> BlueprintLoadPool::Get(const std::string& path,
                                                                 int backId) {
  const Ref<BlueprintLoadData> request =
      mFreeInstance.empty() ? New<BlueprintLoadData>() : TakeFirst(mFreeInstance);
  request->path = path;
  request->backId = backId;
  request->isLoading = true;
  mNeedInstance.push_back(request);
  return request;
}

void BlueprintLoadPool::OnUpdate() {
  // Loads answer between frames, so once every request has been passed over, more steps are idle.
  size_t passedOver = 0;
  for (int64_t steps = 0; steps <= EachFrameInstance && passedOver < 2 * mNeedInstance.size();) {
    const Ref<BlueprintLoadData> request = TakeFirst(mNeedInstance);
    if (request->isDestroy) {
      Recycle(*request);
      continue;
    }
    passedOver = Serve(request) ? 0 : passedOver + 1;
    ++steps;
  }
}

bool BlueprintLoadPool::Serve(const Ref<BlueprintLoadData>& request) {
  const std::string path = request->path.value_or("");
  const Ref<BlueprintData>* known = mBlueprintDic.Find(path);
  if (!known || !(*known)->IsReady()) {
    if (!known) mBlueprintDic.Set(path, New<BlueprintData>(path, mParent));
    mNeedInstance.push_back(request);
    return false;
  }
  const Weak<StageNode> node = Ref(*known)->Take();
  if (!node) Log::Error("实例化错误，没有mAsset " + path);
  request->obj = node;
  request->isLoading = false;
  mBack(request->backId, node);
  return true;
}

void BlueprintLoadPool::Return(BlueprintLoadData& data) {
  // A record that is free already would otherwise be handed to two later callers.
  if (isDispose || std::ranges::count(mFreeInstance, &data)) return;
  data.isDestroy = true;
  if (data.obj) {
    const std::string path = data.path.value_or("");
    const Ref<BlueprintData>* known = mBlueprintDic.Find(path);
    known ? Ref(*known)->GiveBack(data.obj) : Log::Error("回池错误 " + path);
  }
  if (!data.isLoading) Recycle(data);
}

void BlueprintLoadPool::Recycle(BlueprintLoadData& request) {
  request.Dispose();
  mFreeInstance.emplace_back(&request);
}

void BlueprintLoadPool::Dispose() {
  for (const Ref<BlueprintData>& data : mBlueprintDic.Values()) data->Dispose();
  mBlueprintDic.Clear();
  mNeedInstance.clear();
  mFreeInstance.clear();
  isDispose = true;
}

void BlueprintLoadPool::BlueprintLoadData::Describe(TypeBuilder<BlueprintLoadData>& type) {
  type.Field("path", &Self::path)
      .Field("backId", &Self::backId)
      .Field("obj", &Self::obj)
      .Field("isLoading", &Self::isLoading)
      .Field("isDestroy", &Self::isDestroy)
      .Method("Dispose", &Self::Dispose);
}

void BlueprintLoadPool::Describe(TypeBuilder<BlueprintLoadPool>& type) {
  type.Constructor<const std::string&>()
      .Field("EachFrameInstance", &Self::EachFrameInstance)
      .Method("SetBack", &Self::SetBack)
      .Method("Get", &Self::Get)
      .Method("Return", &Self::Return)
      .Method("OnUpdate", &Self::OnUpdate)
      .Method("Dispose", &Self::Dispose);
}

}  // namespace ostrel::resources
