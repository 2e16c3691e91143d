#pragma once

#include "base/text.h"
#include "ui/buttons/buttons.h"
#include "ui/pictures/pictures.h"

namespace ostrel::app {

/// UI functions for scripts. They go by the launcher's UI root, main canvas and cameras.
class UiUtils {
  OSTREL_STATIC_CLASS(UiUtils, "OstrelKit")

 public:
  enum class alignmentX { Left = -1, Center = 0, Right = 1 };
  OSTREL_NESTED_ENUM(alignmentX, "OstrelKit.UiUtils", Left, Center, Right)
  enum class alignmentY { Top = 1, Middle = 0, Bottom = -1 };
  OSTREL_NESTED_ENUM(alignmentY, "OstrelKit.UiUtils", Top, Middle, Bottom)

  static Weak<ui::OstrelImage> CreateImage(const Weak<Transform>& parent, const OptionalText& name);

  /// Where a point of the scene, raised by `offy`, shows in the rectangle.
  static void GetSceneToUiPoint(RectTransform& rect, Vector3 point, float offy, float& x, float& y);
  static void GetScreenToUIPoint(RectTransform& rect, float screenX, float screenY, float& localX,
                                 float& localY);
  /// The centre of the node's rectangle in BUI, and its size.
  static void GetGuidePoint(StageNode& obj, RectTransform& BUI, float& x, float& y, float& sizex,
                            float& sizey);
  /// The anchored position that puts the tip BUI beside AUI: on the side asked for, or else on the
  /// other side, or else at the edge of the UI root.
  static void GetTipsPoint(RectTransform& AUI, RectTransform& BUI, int ax, int ay, int offset,
                           float& localX, float& localY);
  /// Whether the pointer is on a collider with that tag or name, and where.
  static bool GetMouseToScenePoint(const std::string& target, float& x, float& y);

  /// Plays the button's sound and raises its onClick, whatever its state.
  static void OnClick(ui::OstrelButton& bt) { bt.OnClickInvoke(); }

  static bool IsDestroy(const Weak<StageObject>& com) { return !com; }
};

}  // namespace ostrel::app
