#pragma once

#include <vector>

#include "core/names.h"
#include "reflect/object.h"

// Services that can all be reset or destroyed at once. Main thread only.
namespace ostrel::core {

class ISingleton {
 public:
  virtual ~ISingleton() = default;

  virtual void ResetDataI() = 0;
  virtual void DestroyI() = 0;
};

/// A registry, in the order of registration. A walk reaches what is added during it, and ends at
/// the first error.
class SingletonList {
 public:
  /// One that is there already keeps its place.
  void Add(const Ref<ISingleton>& singleton);
  void Remove(const Ref<ISingleton>& singleton);

  void ResetDataAll();
  /// Then empties the registry.
  void DestroyAll();

 private:
  void Walk(void (ISingleton::*operation)());

  // A removal leaves a gap, so that no walk loses its place.
  std::vector<Ref<ISingleton>> entries_;
  int walks_ = 0;
};

/// The registry of every DataSingleton.
struct Manager {
  static SingletonList& LIST();
};

/// A plain object that is made on first use and lasts as long as the process.
///
///     class Shop : public DataSingleton<Shop> {
///       OSTREL_CLASS(Shop, DataSingleton<Shop>, "Game")
template <class T>
class DataSingleton : public Object, public ISingleton {
 public:
  /// After DestroyAll it is still the same object, which is not registered again.
  static T& Instance() {
    static Ref<T>& INSTANCE = *new Ref<T>;
    if (INSTANCE.IsEmpty()) {
      INSTANCE = New<T>();
      static_cast<DataSingleton&>(*INSTANCE).Init();
      Manager::LIST().Add(INSTANCE);
    }
    return *INSTANCE;
  }

  // These reach the singletons of every T.
  static void ResetDataAll() { Manager::LIST().ResetDataAll(); }
  static void DestroyAll() { Manager::LIST().DestroyAll(); }

  void ResetDataI() override { ResetData(); }
  void DestroyI() override { Destroy(); }

  virtual void Init() = 0;
  virtual void ResetData() = 0;
  virtual void Destroy() = 0;
};

/// A manager, of which there may be many. From its construction on, the registry keeps it alive.
class BaseManager : public Object, public ISingleton {
  OSTREL_CLASS(BaseManager, Object, "Ostrel.Utils")

 public:
  struct Manager {
    static SingletonList& LIST();
  };

  static void ResetDataAll() { Manager::LIST().ResetDataAll(); }
  static void DestroyAll() { Manager::LIST().DestroyAll(); }

  void ResetDataI() override { ResetData(); }
  void DestroyI() override { Destroy(); }

  virtual void ResetData() = 0;
  virtual void Destroy() = 0;

 protected:
  BaseManager() { Manager::LIST().Add(this); }
};

}  // namespace ostrel::core
