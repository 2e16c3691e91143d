/*
 * Draws three immediate-mode buttons on each GUI pass and hands a pressed button's level to
 * GamePerformSwitch, together with that class's own values for the other arguments.
 */
#include "devtools/tools/perform_debug_tool.h"

#include "engine/canvas/immediate_gui.h"
#include "engine/device/screen.h"
#include "presentation/quality/game_perform_switch.h"
#include "reflect/type_builder.h"

namespace ostrel::devtools {

std::array<PerformDebugTool::Button, 3> PerformDebugTool::Layout(int screenHeight) {
  // Integer division: heights 1080 and 1081 both give 540, so the buttons start at y 340, 440 and
  // 539.
  const int half = screenHeight / 2;
  return {{{"高", half - 200, 1}, {"中", half - 100, 2}, {"低", half - 1, 3}}};
}

void PerformDebugTool::OnGUI() {
  using presentation::GamePerformSwitch;
  for (const Button& button : Layout(Screen::GetHeight())) {
    if (!GUI::Button(Rect{100, static_cast<float>(button.y), 150, 60}, button.caption)) continue;
    GamePerformSwitch::SwitchPerformLevel(
        button.level, GamePerformSwitch::RENDER_SCALE, GamePerformSwitch::SHADOW_RESOLURION,
        GamePerformSwitch::MSAA, GamePerformSwitch::HDR_ENABLE, GamePerformSwitch::POST_ENABLE);
  }
}

void PerformDebugTool::Describe(TypeBuilder<PerformDebugTool>& /*type*/) {}

}  // namespace ostrel::devtools
