/*
 * Polls mouse button 0 in Update and passes its changes on to callbacks.
 */
#include "core/game/cust_key.h"

#include "reflect/type_builder.h"

namespace ostrel::core {

// Weak, so it does not keep the component alive.
Weak<CustKey>& CustKey::instens() {
  static Weak<CustKey> last;
  return last;
}

void CustKey::Update() {
  // Down comes first, so a press and release seen together arrive in order.
  if (Input::GetMouseButtonDown(0)) mouseDown();
  if (Input::GetMouseButtonUp(0)) mouseUp();
}

void CustKey::Describe(TypeBuilder<CustKey>& type) {
  type.Field("keyDown", &CustKey::keyDown)
      .Field("mouseDown", &CustKey::mouseDown)
      .Field("mouseUp", &CustKey::mouseUp)
      .Field("validKeyList", &CustKey::validKeyList)
      .StaticField("instens", &instens);
}

}  // namespace ostrel::core
