/*
 * Keeps the one shared loader, created on first use, which calls Resources::Load until it is
 * replaced.
 */
#include "core/utils/x_resources.h"

#include "engine/assets/resources.h"

namespace ostrel::core {

XResources::Loader& XResources::InternalLoad() {
  static Loader& loader = *new Loader(
      [](std::string_view path, const Type& type) { return Resources::Load(path, type); });
  return loader;
}

}  // namespace ostrel::core
