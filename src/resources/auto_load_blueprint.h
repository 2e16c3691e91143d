#pragma once

#include <string>

#include "base/text.h"
#include "engine/scene/behaviour.h"

namespace ostrel::resources {

/// Shows one instance of a blueprint under its node, and holds a reference on its bundle meanwhile.
/// It loads when it is enabled and when its path changes.
class AutoLoadBlueprint final : public Behaviour {
  OSTREL_CLASS(AutoLoadBlueprint, Behaviour, "")

 public:
  /// Whether a blueprint that arrives while the node is inactive is dropped.
  bool breakLoadOnHide = true;

  const Weak<StageNode>& GetBlueprintStageNode() const { return instance_; }
  const OptionalText& GetBlueprintPath() const { return blueprintPath; }

  /// `cb` runs when the load has been answered, well or not. The path that it has already changes
  /// nothing, not even the callback.
  void SetBlueprintPath(const OptionalText& path, const Callback<void()>& cb);
  void ReloadBlueprint();
  void LoadBlueprint(bool force);

  /// These also drop the reference, and a load in flight.
  void DestroyTarget();
  void DestroyTarget(const Weak<StageNode>& target);
  void ClearBlueprint();

 protected:
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void OnLoaded(const std::string& thisPath, const Ref<StageObject>& asset,
                const std::string& abPath);
  void LoadPreview();

  OptionalText blueprintPath;
  Weak<StageNode> instance_;
  Callback<void()> loadCallback;
  /// A load of `blueprintPath` is due.
  bool isChangePath = false;
  /// Once a load has been skipped on an inactive node, every enabling reloads.
  bool loadBreak = false;
  std::string loadingPath;
  std::string lastAbPath;
  bool isDestroy = false;
};

}  // namespace ostrel::resources
