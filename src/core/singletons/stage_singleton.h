#pragma once

#include "core/singletons/singleton.h"
#include "engine/scene/behaviour.h"

namespace ostrel::core {

/// The part of StageSingleton that does not depend on the class.
class StageSingletonBase : public UIBehaviour, public ISingleton {
 public:
  /// The registry of every StageSingleton.
  struct Manager {
    static SingletonList& LIST();
  };

  // These reach the singletons of every class.
  static void ResetDataAll() { Manager::LIST().ResetDataAll(); }
  static void DestroyAll() { Manager::LIST().DestroyAll(); }

  void ResetDataI() override { ResetData(); }
  void DestroyI() override { Destroy(); }

  virtual void ResetData() = 0;
  /// Once for each object, when it first becomes the instance.
  virtual void Init() = 0;
  /// Called by DestroyAll; it has nothing to do with StageObject::Destroy.
  virtual void Destroy() = 0;

 protected:
  void OnDestroy() override;

  static Weak<StageNode> CreateNodeFor(const Type& type, bool keepAcrossScenes);
  static void InitAndRegister(const Weak<StageSingletonBase>& instance);

 private:
  bool isinited = false;
};

/// A component that is the one instance of its class: the last to wake. A class that overrides
/// Awake or OnDestroy calls this one's.
///
///     class Jukebox : public StageSingleton<Jukebox> {
///       OSTREL_CLASS(Jukebox, StageSingleton<Jukebox>, "Game")
template <class T>
class StageSingleton : public StageSingletonBase {
 public:
  /// Never creates one.
  static Weak<T> Instance() { return INSTANCE(); }

  /// Makes the node's T, which is added when missing, the instance.
  static void InitSingleton(const Weak<StageNode>& obj) {
    INSTANCE() = obj->GetOrAddComponent<T>();
    InitAndRegister(INSTANCE());
  }

  /// Unless there is an instance, makes one on a new node that is named after the class.
  static void InitSingleton(bool bDontDestroyOnLoad) {
    if (!INSTANCE()) InitSingleton(CreateNodeFor(TypeOf<T>(), bDontDestroyOnLoad));
  }

 protected:
  void Awake() override { InitSingleton(GetNode()); }

  /// For the Describe of a class whose singleton operations Lua sees. A class may hide
  /// InitSingleton with its own, which Lua then calls.
  static void DescribeSingleton(TypeBuilder<T>& type) {
    type.StaticProperty("Instance", [] { return Instance().Get(); })
        .StaticMethod("InitSingleton", [](StageNode& obj) { T::InitSingleton(Weak(&obj)); })
        .StaticMethod("InitSingleton", [](bool keep) { T::InitSingleton(keep); })
        .StaticMethod("ResetDataAll", &ResetDataAll)
        .StaticMethod("DestroyAll", &DestroyAll);
  }

 private:
  static Weak<T>& INSTANCE() {
    static Weak<T>& instance = *new Weak<T>;
    return instance;
  }
};

}  // namespace ostrel::core
