#pragma once

#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/scene/behaviour.h"

namespace ostrel::resources {

/// What the two pools share: the instances of one blueprint, which live under the pool's node and
/// die with it, and one reference on its bundle for them all. Instances are reused last in, first
/// out, and are never activated or deactivated.
class BlueprintPoolBase : public Behaviour {
  OSTREL_CLASS(BlueprintPoolBase, Behaviour, "OstrelLua")

 public:
  void Return(const Weak<StageNode>& go);
  void ClearFree();

 protected:
  /// Logs an error and loads nothing while its node is inactive.
  void LoadTemplate(bool sync);
  virtual void OnTemplateLoaded() {}
  Weak<StageNode> NewInstance();
  Weak<StageNode> TakeFree();

  void OnDestroy() override;

  Ref<StageObject> mAsset;
  std::string strBlueprintPath;
  std::string strAbPath;
  std::vector<Weak<StageNode>> mFree;
  std::unordered_set<Weak<StageNode>> mInUse;

 private:
  void KeepTemplate(const Ref<StageObject>& asset, const std::string& abPath);
};

/// Hands out instances at once, loading its template synchronously on first use.
class BlueprintPool final : public BlueprintPoolBase {
  OSTREL_CLASS(BlueprintPool, BlueprintPoolBase, "OstrelLua")

 public:
  void SetBlueprintPath(const std::string& path) { strBlueprintPath = path; }
  void Init();
  /// Empty without a template.
  Weak<StageNode> Get();
};

/// Loads its template when its path is set, and spreads the making of instances over frames.
class AsyncBlueprintPool final : public BlueprintPoolBase {
  OSTREL_CLASS(AsyncBlueprintPool, BlueprintPoolBase, "OstrelLua")

 public:
  using Receiver = Callback<void(const Weak<StageNode>& instance)>;

  /// Once for each pool.
  void SetBlueprintPath(const std::string& path);
  /// 0 or less holds the waiting requests.
  void SetInstanceCountOneFrame(int count) { instanceCountOneFrame = count; }
  /// A free instance comes inside the call. If the template fails to load, none ever comes.
  void Get(const Receiver& cb);

 protected:
  void OnTemplateLoaded() override { loadObjects(); }
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void loadObjects();
  Frameloop coLoadObjects();

  std::deque<Receiver> mCbs;
  int instanceCountOneFrame = 1;
  Weak<Routine> co;
};

}  // namespace ostrel::resources
