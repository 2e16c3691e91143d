#pragma once

#include <string>
#include <unordered_set>

#include "engine/scene/behaviour.h"

namespace ostrel::resources {

class ResourceRef;

class IAwakeRef {
  OSTREL_INTERFACE(IAwakeRef, "")

 public:
  virtual void AddSleepy(ResourceRef& rr) = 0;
  virtual void RemoveSleepy(ResourceRef& rr) = 0;
};

/// Holds one reference on a path for the life of its node. ResourceManager::AddRefFile attaches it.
class ResourceRef : public Behaviour {
  OSTREL_CLASS(ResourceRef, Behaviour, "")

 public:
  /// Empty when it holds nothing.
  const std::string& GetAbPath() const { return mAbPath; }
  const std::string& GetAssetName() const { return mAssetName; }

  /// Takes a reference of its own if it has been copied with its node since the last check.
  void CheckClone();
  void ReplaceResource(const std::string& newAbPath, const std::string& newAssetName);
  /// A node that was never active gets no OnDestroy, so its holder waits on the parent's AwakeRef,
  /// which releases it unless it wakes first.
  void FallSleep(IAwakeRef& _ar);

  /// Gives the reference back, once.
  void OnDestroy() override;

 protected:
  void Awake() override;

 private:
  void SleepOnActiveAncestor();

  std::string mAbPath;
  std::string mAssetName;
  Weak<IAwakeRef> ar;
  int instanceID = 0;
};

// One node can carry one holder of each kind.

class ObjectRef final : public ResourceRef {
  OSTREL_CLASS(ObjectRef, ResourceRef, "")
};

class TextureRef final : public ResourceRef {
  OSTREL_CLASS(TextureRef, ResourceRef, "")
};

class MaterialRef final : public ResourceRef {
  OSTREL_CLASS(MaterialRef, ResourceRef, "")
};

class SpriteRef final : public ResourceRef {
  OSTREL_CLASS(SpriteRef, ResourceRef, "")
};

/// On a parent that nodes were loaded under: when it is destroyed, it releases the holders of those
/// that were never active, however long ago they were destroyed themselves.
class AwakeRef final : public Behaviour, public IAwakeRef {
  OSTREL_CLASS(AwakeRef, Behaviour, "")

 public:
  void AddSleepy(ResourceRef& rr) override { SleepyRefs.emplace(&rr); }
  void RemoveSleepy(ResourceRef& rr) override { SleepyRefs.erase(&rr); }

 protected:
  void OnDestroy() override;

 private:
  std::unordered_set<Ref<ResourceRef>> SleepyRefs;
};

}  // namespace ostrel::resources
