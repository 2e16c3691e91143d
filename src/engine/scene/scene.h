#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/stage_node.h"

namespace ostrel::engine {

/// Owns root nodes. Once unloaded it counts as destroyed.
class Scene final : public Object {
  OSTREL_CLASS(Scene, Object, "Stagehost")

 public:
  /// Use Create.
  Scene(std::string_view name, std::string_view path) : name_(name), path_(path) {}

  const std::string& GetName() const { return name_; }
  const std::string& GetPath() const { return path_; }
  /// A live view, in order.
  std::span<const Ref<StageNode>> Roots() const { return roots_; }

  /// Takes over a template or another scene's root. Awake and OnEnable run inside the call.
  void AddRoot(const Ref<StageNode>& node);
  /// All are in the scene before the first wakes.
  void AddRoots(std::span<const Ref<StageNode>> nodes);

  /// Where new nodes go. An empty scene is made when there is none.
  static Weak<Scene> GetActive();
  /// The home of the nodes that outlive scene loads. It is not among the loaded scenes.
  static Weak<Scene> GetPersistent();
  static std::vector<Weak<Scene>> Loaded();

  /// Adds an empty scene to the loaded ones.
  static Weak<Scene> Create(std::string_view name, std::string_view path = {});
  static void SetActive(Scene& scene);
  /// Destroys its nodes at once.
  static void Unload(Scene& scene);

  /// Differs from an earlier reading whenever a node anywhere has since changed its parent, its
  /// place among its siblings or its activity.
  static uint32_t HierarchyStamp();

 private:
  friend class Frame;
  friend class StageNode;
  friend class Transform;

  void DestroyRoots();

  std::string name_;
  std::string path_;
  std::vector<Ref<StageNode>> roots_;
};

}  // namespace ostrel::engine
