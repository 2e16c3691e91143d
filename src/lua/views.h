#pragma once

#include "lua/box.h"

namespace ostrel::lua {

/// The userdata of a list, a map or a handler list that is a field. It finds the field anew at each
/// use, so it shows every change and notices the destruction of the object.
struct View {
  static inline const char kTag = 0;

  /// The container as a Value.
  Value Copy() const;

  const void* tag = &kTag;
  const Property* field;
  /// Kept by the view's user value; null for a static field.
  Box* owner;
  std::string_view place;
};

bool NeedsView(const Property& property);

/// `owner` is the stack index of the receiver; `place` must last as long as the state.
void PushView(lua_State* L, int owner, const Property& field, std::string_view place);

}  // namespace ostrel::lua
