/*
 * Keeps the list of loaded scenes, the active one and a persistent one apart from them, and moves
 * root nodes in and out of scenes. Nodes enter through AddRoots, which places them all before any
 * hook runs. Unload destroys the roots while the scene still counts as alive, and only then marks
 * it destroyed and drops it from the list.
 */
#include "engine/scene/scene.h"

#include "engine/scene/life_cycle.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

struct Scenes {
  std::vector<Ref<Scene>> loaded;
  Weak<Scene> active;
  Ref<Scene> persistent = New<Scene>("Persistent", "");
};

Scenes& AllScenes() {
  // Never deleted, so no scene is torn down during static destruction at exit.
  static Scenes& scenes = *new Scenes;
  return scenes;
}

}  // namespace

void Scene::AddRoot(const Ref<StageNode>& node) { AddRoots({&node, 1}); }

void Scene::AddRoots(std::span<const Ref<StageNode>> nodes) {
  if (IsDestroyed()) Throw(ErrorKind::InvalidOperation, "the scene " + name_ + " is unloaded");
  LifeCycle::Behaviours changed;
  // Walks a copy, since the span may view the very list that SetParent or Detach changes.
  for (const Ref<StageNode>& node : std::vector(nodes.begin(), nodes.end())) {
    node->GetTransform()->SetParent(nullptr);
    if (node->scene_ == this || node->IsTearingDown()) continue;
    roots_.push_back(node->Detach());
    node->scene_ = this;
    LifeCycle::SettleActivity(*node, changed);
  }
  LifeCycle::Refresh(changed);
}

Weak<Scene> Scene::GetActive() {
  Scenes& scenes = AllScenes();
  // An unloaded scene's handle tests false, so the first loaded scene takes over here.
  if (!scenes.active) {
    scenes.active = scenes.loaded.empty() ? Create("Untitled") : Weak<Scene>(scenes.loaded.front());
  }
  return scenes.active;
}

Weak<Scene> Scene::GetPersistent() { return AllScenes().persistent; }

std::vector<Weak<Scene>> Scene::Loaded() {
  return {AllScenes().loaded.begin(), AllScenes().loaded.end()};
}

Weak<Scene> Scene::Create(std::string_view name, std::string_view path) {
  return AllScenes().loaded.emplace_back(New<Scene>(name, path));
}

void Scene::SetActive(Scene& scene) { AllScenes().active = &scene; }

void Scene::DestroyRoots() {
  // What the hooks make meanwhile goes in the next round; the limit ends a node that makes itself
  // anew whenever it dies.
  for (int round = 0; round < 16 && !roots_.empty(); ++round) {
    const std::vector<Ref<StageNode>> roots = roots_;
    for (size_t i = roots.size(); i-- > 0;) {
      // A hook of an earlier root may have moved this one elsewhere or destroyed it.
      if (roots[i]->scene_ == this) LifeCycle::DestroyNow(*roots[i]);
    }
  }
}

void Scene::Unload(Scene& scene) {
  if (&scene == GetPersistent()) Throw(ErrorKind::Argument, "the persistent scene stays loaded");
  // The list may hold the last reference, and the scene is still used after the erase below.
  LifeCycle::KeepForThisFrame(&scene);
  scene.DestroyRoots();
  scene.MarkDestroyed();
  std::erase(AllScenes().loaded, &scene);
  // Roots that outlasted the rounds are detached, or their scene_ would point to a scene that is
  // gone.
  for (const Ref<StageNode>& left : std::vector(scene.roots_)) {
    LifeCycle::KeepForThisFrame(left->Detach());
    LifeCycle::RefreshActivity(*left);
  }
}

uint32_t Scene::HierarchyStamp() { return LifeCycle::HierarchyStamp(); }

void Scene::Describe(TypeBuilder<Scene>& type) {
  type.Property("name", &Self::GetName)
      .Property("path", &Self::GetPath)
      .Method("GetRoots", [](const Scene& self) { return self.roots_; })
      .StaticProperty("active", &GetActive)
      .StaticProperty("loaded", &Loaded);
}

}  // namespace ostrel::engine
