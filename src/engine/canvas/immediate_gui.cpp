/*
 * Gathers the labels and buttons asked for during a frame and draws them as one batch with the
 * font's texture. Each call flips its rectangle to a lower left origin and adds a widget to the
 * single Overlay, which builds the mesh when a draw list is collected. Buttons answer at once from
 * the mouse state and share one remembered press position.
 */
#include "engine/canvas/immediate_gui.h"

#include <climits>

#include "base/text.h"
#include "engine/canvas/graphic.h"
#include "engine/canvas/text_generator.h"
#include "engine/device/screen.h"
#include "engine/input/input.h"
#include "engine/render/draw_source.h"
#include "engine/render/material.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

constexpr Color32 kButtonIdle{40, 44, 52, 210};
constexpr Color32 kButtonHovered{64, 70, 84, 230};
constexpr Color32 kButtonPressed{20, 22, 28, 240};

struct Widget {
  /// On the screen, from its lower left corner.
  Rect rect;
  // Owned, because the caller's string_view may be gone by the time Collect builds the mesh.
  std::string text;
  GUIStyle style;
  /// Only a button has one.
  std::optional<Color32> background = {};
};

/// The widgets of this frame. They become a mesh only if the frame is drawn.
class Overlay final : public DrawSource {
 public:
  static void Add(Widget widget) {
    static Overlay overlay;
    // The first widget of a new frame drops those of the last one.
    if (Change(overlay.frame_, Time::FrameCount())) overlay.widgets_.clear();
    overlay.widgets_.push_back(std::move(widget));
    overlay.SetDrawn(true);
  }

  void Collect(DrawList& list) override {
    // The frame check keeps old widgets from showing when nothing was added in this frame.
    if (list.GetCamera() || frame_ != Time::FrameCount()) return;
    Font& font = *Font::Default();
    const uint32_t revision = font.AtlasRevision();
    BuildMesh();
    // Laying out text can change the font atlas and leave UVs written earlier in the pass out of
    // date, so the whole mesh is built again.
    if (revision != font.AtlasRevision()) BuildMesh();

    geometry_->vertices.assign(mesh_.Vertices().begin(), mesh_.Vertices().end());
    geometry_->indices.assign(mesh_.Indices().begin(), mesh_.Indices().end());
    geometry_->MarkChanged();
    material_ = Material::BuiltIn(Graphic::kDefaultShader);
    list.Add({.sortingOrder = INT_MAX}, DrawBatch{.geometry = geometry_.Get(),
                                                  .material = material_.Get(),
                                                  .texture = font.GetTexture().Get()});
  }

 private:
  void BuildMesh() {
    mesh_.Clear();
    for (const Widget& widget : widgets_) {
      const Vector2 solid = Font::kSolidUV;
      if (widget.background) {
        // All four corners share one UV point, so the background takes a single colour from the
        // font texture and needs no batch of its own.
        mesh_.AddRect(widget.rect, *widget.background, {solid.x, solid.y, solid.x, solid.y});
      }
      AddText(widget);
    }
  }

  void AddText(const Widget& widget) {
    generator_.Populate(
        ToUtf16(widget.text),
        {.font = Font::Default(),
         .color = widget.style.textColor,
         .fontSize = static_cast<float>(widget.style.fontSize),
         .alignment = widget.background ? TextAnchor::MiddleCenter : TextAnchor::UpperLeft,
         .extents = widget.rect.Size(),
         .pivot = {0, 0}});
    const int first = mesh_.VertexCount();
    generator_.AddGlyphsTo(mesh_);
    const Vector3 corner{std::round(widget.rect.x), std::round(widget.rect.y), 0};
    // Only the vertices this widget added are moved. The corner is rounded so that the text starts
    // on a whole pixel: 10.4 becomes 10.
    for (UIVertex& vertex : mesh_.Vertices().subspan(first)) vertex.position += corner;
  }

  int frame_ = -1;
  std::vector<Widget> widgets_;
  TextGenerator generator_;
  MeshBuilder mesh_;
  Ref<Geometry> geometry_ = New<Geometry>();
  Ref<Material> material_;
};

Rect OnScreen(Rect rect) {
  // On a screen 1080 high, a rectangle at y 20 with height 30 ends at 50 and moves to 1030.
  rect.y = static_cast<float>(Screen::GetHeight()) - rect.YMax();
  return rect;
}

}  // namespace

void GUI::Label(Rect rect, std::string_view text, GUIStyle style) {
  Overlay::Add({OnScreen(rect), std::string(text), style});
}

bool GUI::Button(Rect rect, std::string_view caption) {
  static Vector2 pressedAt{-1, -1};
  if (Input::GetMouseButtonDown(0)) pressedAt = Input::GetMousePosition();

  rect = OnScreen(rect);
  const bool hovered = rect.Contains(Input::GetMousePosition());
  // Both the press and the pointer must lie inside. Pressing here and letting go elsewhere gives
  // false; dragging back before letting go gives true. The press position outlives the release, so
  // the colour and the result also test the button's state.
  const bool armed = hovered && rect.Contains(pressedAt);
  Color32 background = hovered ? kButtonHovered : kButtonIdle;
  if (armed && Input::GetMouseButton(0)) background = kButtonPressed;
  Overlay::Add({rect, std::string(caption), {}, background});
  return armed && Input::GetMouseButtonUp(0);
}

void GUIStyle::Describe(TypeBuilder<GUIStyle>& type) {
  type.Field("fontSize", &GUIStyle::fontSize).Field("textColor", &GUIStyle::textColor);
}

void GUI::Describe(TypeBuilder<GUI>& type) {
  type.StaticMethod("Label", &Label).Defaults(GUIStyle()).StaticMethod("Button", &Button);
}

}  // namespace ostrel::engine
