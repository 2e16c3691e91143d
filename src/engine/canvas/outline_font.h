#pragma once

#include "engine/canvas/font.h"

// Fonts on FreeType, behind Font::Default and Font::Decode.
namespace ostrel::engine {

/// The machine is searched when the first glyph is needed.
Ref<Font> OpenSystemFont();
Ref<Font> OpenFontFile(std::string file);

}  // namespace ostrel::engine
