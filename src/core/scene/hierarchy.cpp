#include "core/scene/hierarchy.h"

#include "engine/device/application.h"

namespace ostrel::core {
namespace hierarchy {
namespace {

Component* VisitOwn(const Transform& transform, const Type& type, const Visitor& visit) {
  for (Component* component : transform.GetNode()->FindComponents(type)) {
    if (!component->IsDestroyed() && visit(*component)) return component;
  }
  return nullptr;
}

}  // namespace

Component* Walk(const Transform& start, Direction direction, bool includeSelf, const Type& type,
                const Visitor& visit) {
  Component* last = includeSelf ? VisitOwn(start, type, visit) : nullptr;
  if (last) return last;
  if (direction == Direction::Up) {
    const Weak<Transform> parent = start.GetParent();
    return parent ? Walk(*parent, direction, true, type, visit) : nullptr;
  }
  for (int i = 0, count = start.GetChildCount(); !last && i < count; ++i) {
    last = Walk(*start.GetChild(i), direction, true, type, visit);
  }
  return last;
}

void Dispose(const Transform& transform) {
  if (Application::IsPlaying()) {
    StageObject::Destroy(transform.GetNode());
  } else {
    StageObject::DestroyImmediate(transform.GetNode());
  }
}

void DisposeChildren(const Transform& transform) {
  const auto live = transform.ChildNodes();
  for (const Ref<StageNode>& child : std::vector(live.begin(), live.end())) {
    if (child) Dispose(*child->GetTransform());
  }
}

void SetLayer(Transform& transform, int layer, const std::function<bool(Transform&)>& filter,
              const std::function<void(Transform&)>& doSomething) {
  if (!filter || filter(transform)) {
    transform.GetNode()->SetLayer(layer);
    if (doSomething) doSomething(transform);
  }
  for (int i = 0, count = transform.GetChildCount(); i < count; ++i) {
    SetLayer(*transform.GetChild(i), layer, filter, doSomething);
  }
}

}  // namespace hierarchy

Weak<Transform> TransformExtends::FindWithNodePath(const Transform& tran,
                                                   std::string_view nodePath) {
  const size_t slash = nodePath.find('/');
  if (nodePath.substr(0, slash) != tran.GetName()) return nullptr;
  return tran.Find(slash == std::string_view::npos ? "" : nodePath.substr(slash + 1));
}

}  // namespace ostrel::core
