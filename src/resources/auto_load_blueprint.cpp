/*
 * Keeps one instance of a blueprint under the node while paths change and loads overlap.
 * SetBlueprintPath stores the path, and LoadBlueprint removes the old instance before it asks for
 * the new one. loadingPath names the load that is awaited, so OnLoaded can drop an answer that has
 * been overtaken. lastAbPath names the bundle on which a reference is held, and DestroyTarget
 * gives it back.
 */
#include "resources/auto_load_blueprint.h"

#include "engine/assets/instantiate.h"
#include "engine/device/application.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"
#include "resources/resource_manager.h"

namespace ostrel::resources {

void AutoLoadBlueprint::SetBlueprintPath(const OptionalText& path, const Callback<void()>& cb) {
  if (path == blueprintPath) return;
  loadCallback = cb;
  // If "a" is still loading when a reload asks for "a" again, no new load is due: the one in
  // flight will answer.
  isChangePath = loadingPath.empty() || loadingPath != path;
  blueprintPath = path;
  LoadBlueprint(false);
}

void AutoLoadBlueprint::ReloadBlueprint() {
  // Emptying blueprintPath first keeps SetBlueprintPath from returning early on an equal path.
  SetBlueprintPath(std::exchange(blueprintPath, ""), loadCallback);
}

void AutoLoadBlueprint::LoadBlueprint(bool force) {
  if (!isChangePath && !force) return;
  DestroyTarget();
  if (!blueprintPath) return;
  if (!Application::IsPlaying()) {
    isChangePath = false;
    return LoadPreview();
  }
  if (!GetNode()->GetActiveInHierarchy()) {
    // isChangePath stays set, so OnEnable makes up for the load.
    loadBreak = true;
    return;
  }
  isChangePath = false;
  const std::string path = loadingPath = *blueprintPath;
  const auto onLoaded = [self = Weak(this), path](const Ref<StageObject>& asset,
                                                  const std::string& abPath) {
    if (self) self->OnLoaded(path, asset, abPath);
  };
  ResourceManager::Instance().LoadObject(path, onLoaded, false);
}

void AutoLoadBlueprint::OnLoaded(const std::string& thisPath, const Ref<StageObject>& asset,
                                 const std::string& abPath) {
  const std::string awaited = loadingPath;
  // If "a" is answered after "b" was requested, loadingPath stays "b", and the answer for "b" is
  // still accepted when it comes.
  if (awaited == thisPath) loadingPath.clear();
  const bool isHidden = breakLoadOnHide && !GetNode()->GetActiveInHierarchy();
  if (awaited != blueprintPath || thisPath != blueprintPath || isDestroy || isHidden) return;

  if (const Ref<StageNode> blueprint = Cast<StageNode>(asset)) {
    // Before the instance wakes, since one of its components may destroy this one.
    if (std::exchange(lastAbPath, abPath) != abPath) {
      // Skipped when this bundle is held already, so its reference is not counted twice.
      ResourceManager::Instance().AddRefCount(abPath, {});
    }
    instance_ = Instantiate(*blueprint, GetTransform());
  } else {
    Console::LogError(thisPath + " 文件自动加载失败,AutoLoadBlueprint");
  }
  loadCallback();
}

void AutoLoadBlueprint::LoadPreview() {
  const Ref<StageNode> blueprint = Resources::Load<StageNode>(*blueprintPath);
  if (!blueprint) return Console::LogWarning("资源不存在 " + *blueprintPath);
  instance_ = Instantiate(*blueprint, GetTransform());
  instance_->GetTransform()->SetLocalPosition({});
  loadCallback();
}

void AutoLoadBlueprint::DestroyTarget() { DestroyTarget(std::exchange(instance_, nullptr)); }

void AutoLoadBlueprint::DestroyTarget(const Weak<StageNode>& target) {
  if (!lastAbPath.empty()) {
    // Emptied in the same step, so a second call cannot give the reference back again.
    ResourceManager::Instance().ReduceRefCount(std::exchange(lastAbPath, {}), {});
  }
  loadingPath.clear();
  DestroyImmediate(target);
}

void AutoLoadBlueprint::ClearBlueprint() {
  loadCallback = nullptr;
  blueprintPath = "";
  isChangePath = loadBreak = false;
  DestroyTarget();
}

void AutoLoadBlueprint::OnEnable() {
  // A missing instance counts too: OnLoaded may have dropped a blueprint that arrived while the
  // node was hidden.
  if (loadBreak || isChangePath || !instance_) ReloadBlueprint();
}

void AutoLoadBlueprint::OnDestroy() {
  // Set first, so that an answer arriving during the teardown is ignored.
  isDestroy = true;
  loadCallback = nullptr;
  DestroyTarget();
}

void AutoLoadBlueprint::Describe(TypeBuilder<AutoLoadBlueprint>& type) {
  type.Field("blueprintPath", &Self::blueprintPath).Private();
  type.Method("SetBlueprintPath", &Self::SetBlueprintPath).Defaults(Value());
  type.Field("breakLoadOnHide", &Self::breakLoadOnHide)
      .Method("GetBlueprintStageNode", &Self::GetBlueprintStageNode)
      .Method("GetBlueprintPath", &Self::GetBlueprintPath)
      .Method("ReloadBlueprint", &Self::ReloadBlueprint)
      .Method("DestroyTarget", Overload<>(&Self::DestroyTarget))
      .Method("DestroyTarget", Overload<const Weak<StageNode>&>(&Self::DestroyTarget));
}

}  // namespace ostrel::resources
