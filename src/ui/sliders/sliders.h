#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/canvas/image.h"
#include "engine/canvas/widgets/slider.h"
#include "engine/input/event_data.h"
#include "engine/scene/frameloop.h"

namespace ostrel::engine {
class Texture2D;
}

namespace ostrel::ui {

/// A slider that picks a colour from a strip of a texture along its direction, shows it on linked
/// images, and can be put on a colour by its hex text ("RRGGBB").
class ColorSlider : public Slider {
  OSTREL_CLASS(ColorSlider, Slider, "")

 public:
  HandlerList<void()> onPointerDown;
  HandlerList<void()> onPointerUp;
  /// Its texture is the strip of colours.
  Weak<RawImage> selector;
  std::vector<Weak<Image>> linkedImages;
  /// The selector's texture, taken when it is created.
  Ref<Texture2D> texture;

  /// At the value; opaque white for an unknown direction.
  Color GetColor() const;
  std::string GetColorHex() const;
  /// Reads the middle row, and the middle column, of the strip.
  Color GetHorizontalColor(float u) const;
  Color GetVerticalColor(float v) const;
  /// A text that the strip does not hold is a key-not-found error, and leaves the value.
  void SlideToSpecificColor(const std::string& colorHex);
  void UpdateAllLinked();
  void AddLinked(const Weak<Image>& image);
  void RemoveLinked(const Weak<Image>& image);
  void RemoveAllLinked() { linkedImages.clear(); }
  /// Sets the value to 1 over a whole number drawn below the strip's length; a draw of 0 gives the
  /// maximum. Odd, and relied on.
  void RandomColor();

  float GetColorSliderValue(const std::string& colorHex);
  const std::unordered_map<std::string, float>& HorizontalColorDict();
  const std::unordered_map<std::string, float>& VerticalColorDict();
  static std::string InternalColorHash(Color32 color);
  static std::string InternalColorHash(const std::string& colorHex) { return colorHex; }

  void OnPointerDown(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnPointerUp(PointerEventData& event) override;

 protected:
  void Awake() override;

 private:
  const Texture2D& Strip() const;
  Color32 PixelAt(int column, int row) const;

  std::optional<std::unordered_map<std::string, float>> horizontalColorDict;
  std::optional<std::unordered_map<std::string, float>> verticalColorDict;
};

/// A handle that is dragged along an arc; it calls back at the arc's far end, and goes back to
/// where it rested when it is let go: a slide-to-confirm control. Angles are in degrees, from the
/// left of the centre clockwise over the top.
class ArcSlider : public UIBehaviour,
                  public IPointerEnterHandler,
                  public IPointerExitHandler,
                  public IPointerDownHandler,
                  public IPointerUpHandler {
  OSTREL_CLASS(ArcSlider, UIBehaviour, "")

 public:
  Weak<Image> handleButton;
  float circleRadius = 0;
  bool isPointerDown = false;
  Weak<Image> baseCircle;
  float handleRadius = 50;
  float ignoreInTouchRadiusHandleOffset = 0;
  float outerRaing = 0;
  /// Where the handle rests.
  Vector3 handleButtonLocation;
  float firstAngle = 30;
  float secondAngle = 150;
  float radius = 50;
  /// 0 at the first angle, 1 at the second.
  float value = 0;
  Callback<void()> CallBack;

  /// Takes the handle's place as its rest, and puts it at the arc's start.
  void Refresh();
  void AddAction(const Callback<void()>& callback) { CallBack = callback; }
  void ReSet();
  /// The place on the arc of the angle.
  Vector3 ArcPoint(float angle) const;

  void OnPointerEnter(PointerEventData& event) override;
  void OnPointerExit(PointerEventData& event) override;
  void OnPointerDown(PointerEventData& event) override;
  void OnPointerUp(PointerEventData& event) override;

 protected:
  void Start() override { Refresh(); }

 private:
  Frameloop TrackPointer();
  void Follow(Vector2 local);
};

}  // namespace ostrel::ui
