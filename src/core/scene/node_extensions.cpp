#include "core/scene/node_extensions.h"

namespace ostrel::core {

std::string TransformExtensions::GetHierarchPathLoop(const Transform& transform,
                                                     const Weak<Transform>& root,
                                                     std::string_view path) {
  std::string result = transform.GetName();
  if (!path.empty()) result.append("/").append(path);
  for (auto above = transform.GetParent(); above && above != root; above = above->GetParent()) {
    result.insert(0, above->GetName() + "/");
  }
  return result;
}

}  // namespace ostrel::core
