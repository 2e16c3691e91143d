/*
 * Makes the canvas types known to the reflection registry and sets up the import of font files.
 */
#include "engine/canvas/types.h"

#include "engine/assets/importer.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/glyph_text.h"
#include "engine/canvas/image.h"
#include "engine/canvas/immediate_gui.h"
#include "engine/canvas/layout_group.h"
#include "engine/canvas/rect_mask.h"
#include "engine/canvas/rect_utility.h"
#include "engine/canvas/shadow.h"
#include "reflect/registry.h"

namespace ostrel::engine {

void RegisterCanvasTypes() {
  // Enums and nested types are listed beside the classes that use them, so a type added to these
  // headers has to be entered here by hand. Dropdown and ScrollRect, from the widgets folder, are
  // not in these lists.
  Register<Canvas, RenderMode, CanvasScaler, CanvasScaler::ScaleMode, CanvasScaler::ScreenMatchMode,
           CanvasGroup, RectMask, RectUtility, Shadow, GUI, GUIStyle>();
  Register<Graphic, MaskableGraphic, Image, Image::ImageType, Image::FillMethod, RawImage>();
  Register<Font, FontStyle, TextAnchor, HorizontalWrapMode, VerticalWrapMode, TextGraphic, Text,
           GlyphText, VertexGradient>();
  Register<Layout, LayoutElement, ContentSizeFitter, ContentSizeFitter::FitMode, AspectRatioFitter,
           AspectRatioFitter::AspectMode, RectOffset, LayoutGroup, LinearLayoutGroup,
           HorizontalLayoutGroup, VerticalLayoutGroup, GridLayoutGroup, GridLayoutGroup::Corner,
           GridLayoutGroup::Axis, GridLayoutGroup::Constraint>();

  for (const char* extension : {".ttf", ".otf", ".ttc"}) {
    // The three extensions share one importer, which picks no format itself: Font::Decode gets the
    // bytes in a string of its own.
    RegisterImporter(extension, [](ImportContext& file) -> Ref<StageObject> {
      return Font::Decode(std::string(file.Bytes()));
    });
  }
}

}  // namespace ostrel::engine
