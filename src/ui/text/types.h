#pragma once

namespace ostrel::ui {

void RegisterTextTypes();

}  // namespace ostrel::ui
