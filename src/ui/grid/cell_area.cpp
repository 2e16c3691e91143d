#include "ui/grid/cell_area.h"

#include <fmt/core.h>

#include "base/number.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {

namespace {

int Whole(float value) { return Truncate<int>(value); }
// Far corners from a wild scroll position must not overflow.
int Clamped(int64_t value) { return Truncate<int>(static_cast<double>(value)); }
int Div(int64_t a, int64_t b) { return Clamped(CheckedDivide(a, b)); }
int Mod(int64_t a, int64_t b) { return Clamped(CheckedRemainder(a, b)); }

}  // namespace

void CellArea::Set(Vector2 begin, Vector2 finish) {
  positionBegin = begin;
  positionFinish = finish;
  width = Clamped(int64_t{GetX2()} - GetX1() + 1);
  height = Clamped(int64_t{GetY2()} - GetY1() + 1);
}

void CellArea::Set(int x1, int y1, int x2, int y2) {
  Set(Vector2{static_cast<float>(x1), static_cast<float>(y1)},
      Vector2{static_cast<float>(x2), static_cast<float>(y2)});
}

int CellArea::Count() const { return Clamped(int64_t{width} * height); }

int CellArea::GlobalCount() const {
  return Clamped((int64_t{GetX2()} + 1) * (int64_t{GetY2()} + 1));
}

int CellArea::GetX1() const { return Whole(positionBegin.x); }
int CellArea::GetY1() const { return Whole(positionBegin.y); }
int CellArea::GetX2() const { return Whole(positionFinish.x); }
int CellArea::GetY2() const { return Whole(positionFinish.y); }

bool CellArea::Comprise(int x, int y) const {
  return GetX1() <= x && x <= GetX2() && GetY1() <= y && y <= GetY2();
}

bool CellArea::Comprise(Vector2 position) const {
  return Comprise(Whole(position.x), Whole(position.y));
}

int CellArea::GetLocalIndex(int x, int y, Axis axis) const {
  const int64_t x64 = x, y64 = y;
  return Clamped(axis == Axis::Vertical ? x64 + y64 * width : y64 + x64 * height);
}

int CellArea::GlobalPositionToLocalIndex(int x, int y, bool horizontal) const {
  const int64_t dx = int64_t{x} - GetX1(), dy = int64_t{y} - GetY1();
  return Clamped(horizontal ? dy + dx * height : dx + dy * width);
}

int CellArea::GetGlabalIndex(int x, int y, Axis axis) const {
  const int64_t x64 = x, y64 = y;
  return Clamped(axis == Axis::Vertical ? x64 + y64 * (int64_t{GetX2()} + 1)
                                        : y64 + x64 * (int64_t{GetY2()} + 1));
}

void CellArea::GetLocalPosition(int index, Axis axis, int& x, int& y) const {
  if (axis == Axis::Vertical) {
    x = Mod(index, width);
    y = Div(index, width);
  } else {
    x = Div(index, height);
    y = Mod(index, height);
  }
}

void CellArea::GetGlobalPosition(int index, Axis axis, int& x, int& y) const {
  // n is a far corner plus one, which may not fit an int.
  if (axis == Axis::Vertical) {
    const int64_t n = int64_t{GetX2()} + 1;
    y = Div(index, n);
    x = Mod(index, n);
  } else {
    const int64_t n = int64_t{GetY2()} + 1;
    x = Div(index, n);
    y = Mod(index, n);
  }
}

void CellArea::GetGlobalPosition(int index, bool horizontal, int& x, int& y) const {
  if (horizontal) {
    x = Clamped(int64_t{GetX1()} + Div(index, height));
    y = Clamped(int64_t{GetY1()} + Mod(index, height));
  } else {
    x = Clamped(int64_t{GetX1()} + Mod(index, width));
    y = Clamped(int64_t{GetY1()} + Div(index, width));
  }
}

int CellArea::LocalToGlobalX(int v) const { return Clamped(int64_t{v} + GetX1()); }
int CellArea::LocalToGlobalY(int v) const { return Clamped(int64_t{v} + GetY1()); }
int CellArea::GlobalToLocalX(int v) const { return Clamped(int64_t{v} - GetX1()); }
int CellArea::GlobalToLocalY(int v) const { return Clamped(int64_t{v} - GetY1()); }

bool CellArea::Same(const CellArea* a, const CellArea* b) {
  if (!a || !b) return a == b;
  return a->GetX1() == b->GetX1() && a->GetY1() == b->GetY1() && a->GetX2() == b->GetX2() &&
         a->GetY2() == b->GetY2();
}

std::string CellArea::ToString() const {
  return fmt::format("[(x1:{0}, y1:{1}), (x2:{2}, y2:{3})]", GetX1(), GetY1(), GetX2(), GetY2());
}

void CellArea::Describe(TypeBuilder<CellArea>& type) {
  type.Constructor<>()
      .Constructor<Vector2, Vector2>()
      .Constructor<int, int, int, int>()
      .Field("width", &Self::width)
      .Field("height", &Self::height)
      .Field("positionBegin", &Self::positionBegin)
      .Field("positionFinish", &Self::positionFinish)
      .Method("Set", Overload<Vector2, Vector2>(&Self::Set))
      .Method("Set", Overload<int, int, int, int>(&Self::Set))
      .Property("X1", &Self::GetX1, &Self::SetX1)
      .Property("Y1", &Self::GetY1, &Self::SetY1)
      .Property("X2", &Self::GetX2, &Self::SetX2)
      .Property("Y2", &Self::GetY2, &Self::SetY2)
      .Property("Width", [](const Self& self) { return self.width; })
      .Property("Height", [](const Self& self) { return self.height; })
      .Property("Count", &Self::Count)
      .Property("GlobalCount", &Self::GlobalCount)
      .Method("Comprise", Overload<int, int>(&Self::Comprise))
      .Method("Comprise", Overload<Vector2>(&Self::Comprise))
      .Method("GetLocalIndex", &Self::GetLocalIndex)
      .Method("GlobalPositionToLocalIndex", &Self::GlobalPositionToLocalIndex)
      .Method("GetGlabalIndex", &Self::GetGlabalIndex)
      .Method("GetLocalPosition", &Self::GetLocalPosition)
      .Method("GetGlobalPosition", Overload<int, Axis, int&, int&>(&Self::GetGlobalPosition))
      .Method("GetGlobalPosition", Overload<int, bool, int&, int&>(&Self::GetGlobalPosition))
      .Method("LocalToGlobalPosition", &Self::LocalToGlobalPosition)
      .Method("GlobalToLocalPosition", &Self::GlobalToLocalPosition)
      .Method("LocalToGlobalX", &Self::LocalToGlobalX)
      .Method("LocalToGlobalY", &Self::LocalToGlobalY)
      .Method("GlobalToLocalX", &Self::GlobalToLocalX)
      .Method("GlobalToLocalY", &Self::GlobalToLocalY)
      .Method("Equals", [](const Self& self, const CellArea* other) { return Same(&self, other); })
      .StaticMethod("Same", &Same);
}

}  // namespace ostrel::ui
