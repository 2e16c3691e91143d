/*
 * Two controls driven by the pointer: one reads a colour off a texture strip at the slider's
 * value, the other drags a handle round an arc. The colour slider works both ways, from value to
 * pixel for its linked images, and from colour text to value through tables built on first use and
 * then kept. The arc slider needs Refresh first, which works out its radii, touch ring and rest
 * place; hovering then starts a frame loop that moves the handle while the pointer is pressed.
 */
#include "ui/sliders/sliders.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/texture.h"
#include "engine/canvas/rect_utility.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/input/input_module.h"
#include "engine/math/scalar.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {

namespace {

constexpr float kDegrees = 57.29578f;
// In radians, 45 times pi: 22 whole turns and a half one. The half turn is what puts angle 0 on
// the left of the circle.
constexpr float kArcTurn = 141.37167f;

// The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
// size of 0 gives index 0.
int Clamped(int index, int size) { return std::clamp(index, 0, std::max(size - 1, 0)); }

}  // namespace

// ColorSlider

void ColorSlider::Awake() {
  Slider::Awake();
  if (!selector || !selector->GetTexture()) return;
  texture = Ref<Texture2D>(Cast<Texture2D>(selector->GetTexture().Get()));
  if (!texture)
    Console::LogError(
        fmt::format("Texture is not readable: {}", selector->GetTexture()->ToString()));
}

const Texture2D& ColorSlider::Strip() const {
  if (!texture) Throw(ErrorKind::InvalidOperation, "ColorSlider has no readable texture");
  return *texture;
}

Color32 ColorSlider::PixelAt(int column, int row) const {
  // The ends of the range, and a strip of one pixel, would read past the texture.
  const Texture2D& strip = Strip();
  const int width = strip.GetWidth();
  return strip.Pixels()[static_cast<size_t>(Clamped(row, strip.GetHeight())) * width +
                        Clamped(column, width)];
}

Color ColorSlider::GetHorizontalColor(float u) const {
  const Texture2D& strip = Strip();
  // A strip 256 wide gives column 128 for 0.5; 1 gives 256, which PixelAt brings back to 255. In a
  // strip one pixel high the middle row comes out as 1 and is read as 0.
  return PixelAt(Truncate<int>(static_cast<float>(strip.GetWidth()) * u),
                 (strip.GetHeight() + 1) / 2)
      .ToColor();
}

Color ColorSlider::GetVerticalColor(float v) const {
  const Texture2D& strip = Strip();
  return PixelAt((strip.GetWidth() + 1) / 2,
                 Truncate<int>(static_cast<float>(strip.GetHeight()) * v))
      .ToColor();
}

// Takes the value as a fraction of the strip, so it expects a range of 0 to 1. Two directions are
// mirrored, and GetColorSliderValue mirrors the same two: change both together.
Color ColorSlider::GetColor() const {
  const float value = GetValue();
  switch (GetDirection()) {
    case SlideDirection::LeftToRight:
      return GetHorizontalColor(value);
    case SlideDirection::RightToLeft:
      return GetHorizontalColor(1 - value);
    case SlideDirection::BottomToTop:
      return GetVerticalColor(1 - value);
    case SlideDirection::TopToBottom:
      return GetVerticalColor(value);
  }
  return Color::White();
}

std::string ColorSlider::InternalColorHash(Color32 color) {
  return fmt::format("{:02X}{:02X}{:02X}", color.r, color.g, color.b);
}

std::string ColorSlider::GetColorHex() const { return InternalColorHash(Color32::Of(GetColor())); }

const std::unordered_map<std::string, float>& ColorSlider::HorizontalColorDict() {
  if (!horizontalColorDict) {
    // Fetched before the table is made: with no texture this throws while the table is still
    // unset, so a later call tries again.
    const Texture2D& strip = Strip();
    auto& table = horizontalColorDict.emplace();
    const int width = strip.GetWidth();
    for (int i = 0; i < width; ++i) {
      // Five columns give 0, 0.25, 0.5, 0.75 and 1. A colour that occurs twice keeps the place of
      // its last column.
      table[InternalColorHash(PixelAt(i, 0))] =
          static_cast<float>(i) / static_cast<float>(width - 1);
    }
  }
  return *horizontalColorDict;
}

const std::unordered_map<std::string, float>& ColorSlider::VerticalColorDict() {
  if (!verticalColorDict) {
    const Texture2D& strip = Strip();
    auto& table = verticalColorDict.emplace();
    const int height = strip.GetHeight();
    for (int r = 0; r < height; ++r) {
      table[InternalColorHash(PixelAt(0, r))] =
          static_cast<float>(r) / static_cast<float>(height - 1);
    }
  }
  return *verticalColorDict;
}

float ColorSlider::GetColorSliderValue(const std::string& colorHex) {
  const auto find = [&](const std::unordered_map<std::string, float>& table) {
    const auto found = table.find(InternalColorHash(colorHex));
    if (found == table.end()) {
      Throw(ErrorKind::KeyNotFound, fmt::format("the strip has no colour {}", colorHex));
    }
    return found->second;
  };
  switch (GetDirection()) {
    case SlideDirection::LeftToRight:
      return find(HorizontalColorDict());
    case SlideDirection::RightToLeft:
      return 1 - find(HorizontalColorDict());
    case SlideDirection::BottomToTop:
      return 1 - find(VerticalColorDict());
    case SlideDirection::TopToBottom:
      return find(VerticalColorDict());
  }
  return 0;
}

void ColorSlider::SlideToSpecificColor(const std::string& colorHex) {
  SetValue(GetColorSliderValue(colorHex));
  UpdateAllLinked();
}

void ColorSlider::UpdateAllLinked() {
  // Leaving before GetColor lets a slider with no linked images do without a texture.
  if (linkedImages.empty()) return;
  const Color color = GetColor();
  // Goes over a copy, so the list may change during the calls. Images that are gone are skipped
  // but stay listed.
  for (const Weak<Image>& image : std::vector(linkedImages)) {
    if (image) image->SetColor(color);
  }
}

void ColorSlider::AddLinked(const Weak<Image>& image) { linkedImages.push_back(image); }

void ColorSlider::RemoveLinked(const Weak<Image>& image) {
  const auto found = std::ranges::find(linkedImages, image);
  if (found != linkedImages.end()) linkedImages.erase(found);
}

void ColorSlider::RandomColor() {
  const Texture2D& strip = Strip();
  const int length = Axis() == 0 ? strip.GetWidth() : strip.GetHeight();
  const int draw = scalar::RandomRange(0, length);
  // Draws crowd towards the low end: 4 gives 0.25, 200 gives 0.005.
  SetValue(1.0f / static_cast<float>(draw));
  UpdateAllLinked();
}

void ColorSlider::OnPointerDown(PointerEventData& event) {
  Slider::OnPointerDown(event);
  onPointerDown();
}

void ColorSlider::OnDrag(PointerEventData& event) {
  Slider::OnDrag(event);
  UpdateAllLinked();
}

void ColorSlider::OnPointerUp(PointerEventData& event) {
  Selectable::OnPointerUp(event);
  onPointerUp();
}

// ArcSlider

Vector3 ArcSlider::ArcPoint(float angle) const {
  // Angle 0 gives (-r, 0), 90 gives (0, r) and 180 gives (r, 0). Follow measures the pointer's
  // angle the same way, so the two must agree.
  const float phi = kArcTurn - angle / kDegrees;
  return {circleRadius * std::cos(phi), circleRadius * std::sin(phi), 0};
}

void ArcSlider::Refresh() {
  circleRadius = radius;
  ignoreInTouchRadiusHandleOffset = radius - handleRadius;
  outerRaing = radius + handleRadius;
  // Read before the handle is moved below, or the arc's start would become the rest place. A later
  // Refresh takes wherever the handle is then.
  if (handleButton) handleButtonLocation = handleButton->GetTransform()->GetLocalPosition();
  if (firstAngle < 0) firstAngle += 360;
  if (secondAngle < 0) secondAngle += 360;
  if (handleButton) handleButton->GetTransform()->SetLocalPosition(ArcPoint(firstAngle));
}

void ArcSlider::ReSet() {
  if (handleButton) handleButton->GetTransform()->SetLocalPosition(handleButtonLocation);
}

void ArcSlider::OnPointerEnter(PointerEventData& /*event*/) {
  StartFrameloop(TrackPointer(), "TrackPointer");
}

void ArcSlider::OnPointerExit(PointerEventData& /*event*/) { StopFrameloop("TrackPointer"); }

void ArcSlider::OnPointerDown(PointerEventData& /*event*/) { isPointerDown = true; }

void ArcSlider::OnPointerUp(PointerEventData& /*event*/) {
  ReSet();
  isPointerDown = false;
}

Frameloop ArcSlider::TrackPointer() {
  const Weak<GraphicRaycaster> raycaster = GetComponentInParent<GraphicRaycaster>();
  const Weak<EventSystem> events = EventSystem::GetCurrent();
  if (!raycaster || !events || !events->GetCurrentInputModule()) co_return;
  while (true) {
    Vector2 local;
    // The raycaster is tested on each pass, because it may be destroyed while the loop waits for a
    // frame.
    if (isPointerDown && raycaster &&
        RectUtility::ScreenPointToLocalPoint(*GetRectTransform(), Input::GetMousePosition(),
                                             raycaster->GetEventCamera(), local)) {
      Follow(local);
    }
    co_await NextFrame();
  }
}

void ArcSlider::Follow(Vector2 local) {
  const float c = std::sqrt(local.x * local.x + local.y * local.y);
  // Only a touch inside the ring counts: with radius 100 and handle radius 20, more than 80 and
  // less than 120 from the centre.
  if (!(ignoreInTouchRadiusHandleOffset < c && c < outerRaing) || !handleButton) return;
  // Negating x measures from the left: straight up is 90, right is 180, and straight down is -90,
  // which becomes 270.
  float d = std::atan2(local.y, -local.x) * kDegrees;
  if (d < 0) d += 360;
  // With ends 300 and 60 the gap is 240 wide: 100 goes to 60, and 200 goes to 300.
  if (firstAngle > secondAngle && secondAngle < d && d < firstAngle) {
    // In the gap of an arc that runs through 0: to the nearer end.
    d = d - secondAngle > (firstAngle - secondAngle) / 2 ? firstAngle : secondAngle;
  }
  if (secondAngle > firstAngle) d = std::clamp(d, firstAngle, secondAngle);
  const Vector3 point = ArcPoint(d);
  const Weak<Transform> handle = handleButton->GetTransform();
  // The handle cannot jump across the circle.
  if (Vector3::Distance(handle->GetLocalPosition(), point) > 2 * handleRadius) return;
  handle->SetLocalPosition(point);
  bool reached = false;
  if (secondAngle > firstAngle) {
    value = (d - firstAngle) / (secondAngle - firstAngle);
    // From 30 to 150, an angle of 149 gives 0.992 and counts as the end; 148 gives 0.983 and does
    // not.
    reached = value >= 0.99f;
  } else {
    reached = std::abs(d - secondAngle) <= 1;
  }
  if (reached) {
    // Calls a copy, so the callback can put another in its place while it runs. It is called again
    // on each followed frame while the handle stays at the end.
    if (auto call = CallBack) call();
  }
}

// Descriptions

void ColorSlider::Describe(TypeBuilder<ColorSlider>& type) {
  type.Field("texture", &Self::texture).Transient().Hidden();
  type.Field("onPointerDown", &Self::onPointerDown)
      .Field("onPointerUp", &Self::onPointerUp)
      .Field("selector", &Self::selector)
      .Field("linkedImages", &Self::linkedImages)
      .Property("color", &Self::GetColor)
      .Property("colorHex", &Self::GetColorHex)
      .Method("GetHorizontalColor", &Self::GetHorizontalColor)
      .Method("GetVerticalColor", &Self::GetVerticalColor)
      .Method("SlideToSpecificColor", &Self::SlideToSpecificColor)
      .Method("UpdateAllLinked", &Self::UpdateAllLinked)
      .Method("AddLinked", &Self::AddLinked)
      .Method("RemoveLinked", &Self::RemoveLinked)
      .Method("RemoveAllLinked", &Self::RemoveAllLinked)
      .Method("RandomColor", &Self::RandomColor)
      .Method("OnPointerDown", &Self::OnPointerDown)
      .Method("OnDrag", &Self::OnDrag)
      .Method("OnPointerUp", &Self::OnPointerUp);
}

void ArcSlider::Describe(TypeBuilder<ArcSlider>& type) {
  type.Field("circleRadius", &Self::circleRadius).Transient().Hidden();
  type.Field("isPointerDown", &Self::isPointerDown).Transient().Hidden();
  type.Field("ignoreInTouchRadiusHandleOffset", &Self::ignoreInTouchRadiusHandleOffset)
      .Transient()
      .Hidden();
  type.Field("outerRaing", &Self::outerRaing).Transient().Hidden();
  type.Field("handleButtonLocation", &Self::handleButtonLocation).Transient().Hidden();
  type.Field("handleButton", &Self::handleButton)
      .Field("baseCircle", &Self::baseCircle)
      .Field("handleRadius", &Self::handleRadius)
      .Field("firstAngle", &Self::firstAngle)
      .Field("secondAngle", &Self::secondAngle)
      .Field("radius", &Self::radius)
      .Field("value", &Self::value)
      .Field("CallBack", &Self::CallBack)
      .Method("Refresh", &Self::Refresh)
      // The frame steps of the component, which scripts may call too; the per-frame one is empty.
      .Method("Start", [](ArcSlider& self) { self.Refresh(); })
      .Method("Update", [](ArcSlider&) {})
      .Method("AddAction", &Self::AddAction)
      .Method("ReSet", &Self::ReSet)
      .Method("OnPointerEnter", &Self::OnPointerEnter)
      .Method("OnPointerExit", &Self::OnPointerExit)
      .Method("OnPointerDown", &Self::OnPointerDown)
      .Method("OnPointerUp", &Self::OnPointerUp);
}

}  // namespace ostrel::ui
