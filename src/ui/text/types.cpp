/*
 * Registers the text types with reflection in one call and gives the engine's Text the
 * typewriter's functions.
 */
#include "ui/text/types.h"

#include "reflect/registry.h"
#include "ui/text/input_checker.h"
#include "ui/text/input_field_extras.h"
#include "ui/text/ostrel_glyph_text.h"
#include "ui/text/ostrel_text.h"
#include "ui/text/text_number.h"
#include "ui/text/text_tween.h"
#include "ui/text/typewriter.h"

namespace ostrel::ui {

void RegisterTextTypes() {
  Register<IOstrelText, OstrelFontStyles, OstrelTextAlignmentOptions, LanguageTextUtils>();
  Register<OstrelText, OstrelTextExtends, OstrelGlyphText, OstrelGlyphTextExtends>();
  Register<IOstrelInputField, OstrelInputField, XGTXInputField, InputChecker, OstrelTextNumber>();
  Register<OstrelTypeText, GlyphTextTypeText, TextExtend, TextTween>();
  // Only adds methods to the description of Text, so that scripts can call TypeText on a text
  // directly.
  Extend<Text, &TextExtend::DescribeExtensions>();
}

}  // namespace ostrel::ui
