#pragma once

#include <string_view>

#include "core/names.h"
#include "engine/scene/stage_object.h"

namespace ostrel::core {

/// Loads from the built-in resources, through a function that can be replaced.
struct XResources {
  using Loader = Callback<Ref<StageObject>(std::string_view path, const Type& type)>;

  static Loader& InternalLoad();

  /// Empty when there is none; an InvalidCast error when the loader gives something else.
  template <class T>
  static Ref<T> Load(std::string_view path) {
    return Value(InternalLoad()(path, TypeOf<T>())).template As<Ref<T>>();
  }
};

}  // namespace ostrel::core
