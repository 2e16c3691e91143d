/*
 * Registers the engine's types first, then two SDK records and the language enum, for reflection.
 */
#include "sdk_infra/types.h"

#include "engine/types.h"
#include "reflect/registry.h"
#include "sdk_infra/state/records.h"
#include "sdk_infra/text/localization.h"

namespace ostrel::sdk_infra {

void RegisterTypes() {
  engine::RegisterTypes();
  Register<TovinRoleInfo, TovinPayInfo, TovinLangEnum>();
}

}  // namespace ostrel::sdk_infra
