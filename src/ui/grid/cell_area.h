#pragma once

#include <string>

#include "engine/math/vectors.h"
#include "engine/scene/transform.h"

namespace ostrel::ui {

/// A rectangle of grid cells, from (x1, y1) to (x2, y2) inclusive. Width and height are fixed when
/// the area is built or set; the corner setters move a corner alone and leave them as they were.
class CellArea final : public Object {
  OSTREL_CLASS(CellArea, Object, "")

 public:
  using Axis = RectTransform::Axis;

  CellArea() = default;
  CellArea(Vector2 begin, Vector2 finish) { Set(begin, finish); }
  CellArea(int x1, int y1, int x2, int y2) { Set(x1, y1, x2, y2); }

  int width = 0;
  int height = 0;
  Vector2 positionBegin;
  Vector2 positionFinish;

  void Set(Vector2 begin, Vector2 finish);
  void Set(int x1, int y1, int x2, int y2);

  int GetX1() const;
  void SetX1(int x) { positionBegin.x = static_cast<float>(x); }
  int GetY1() const;
  void SetY1(int y) { positionBegin.y = static_cast<float>(y); }
  int GetX2() const;
  void SetX2(int x) { positionFinish.x = static_cast<float>(x); }
  int GetY2() const;
  void SetY2(int y) { positionFinish.y = static_cast<float>(y); }

  int Count() const;
  int GlobalCount() const;

  bool Comprise(int x, int y) const;
  bool Comprise(Vector2 position) const;

  int GetLocalIndex(int x, int y, Axis axis) const;
  int GlobalPositionToLocalIndex(int x, int y, bool horizontal) const;
  int GetGlabalIndex(int x, int y, Axis axis) const;
  /// These raise a divide-by-zero error on an area without columns or rows.
  void GetLocalPosition(int index, Axis axis, int& x, int& y) const;
  void GetGlobalPosition(int index, Axis axis, int& x, int& y) const;
  void GetGlobalPosition(int index, bool horizontal, int& x, int& y) const;

  Vector2 LocalToGlobalPosition(Vector2 p) const { return p + positionBegin; }
  Vector2 GlobalToLocalPosition(Vector2 p) const { return p - positionBegin; }
  // These four, and the positions, stop at the ends of an int.
  int LocalToGlobalX(int v) const;
  int LocalToGlobalY(int v) const;
  int GlobalToLocalX(int v) const;
  int GlobalToLocalY(int v) const;

  /// The four corners, as integers; two absent areas are equal.
  static bool Same(const CellArea* a, const CellArea* b);
  std::string ToString() const override;
};

}  // namespace ostrel::ui
