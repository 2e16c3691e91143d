/*
 * Draws two canvas graphics: a board of sprite cells that also answers clicks, and the outlines of
 * groups of grid cells. ArrayImage keeps its cells by row, and its counts, offset and box serve
 * drawing and clicking alike. GridOutline turns cell indexes into groups, the groups into edges
 * and the edges into quads. Both build their mesh in OnPopulateMesh, with four vertices and two
 * triangles for each quad, so vertex numbers follow from the order in which quads are added.
 */
#include "ui/meshes/mesh_graphics.h"

#include <algorithm>
#include <cmath>

#include "base/number.h"
#include "engine/canvas/rect_utility.h"
#include "engine/math/scalar.h"
#include "engine/scene/console.h"
#include "host/launcher.h"
#include "reflect/type_builder.h"

namespace ostrel::ui {
namespace {

/// Two triangles over the last four vertices added, from vertex `k`.
void AddQuadTriangles(MeshBuilder& mesh, int k) {
  // For k = 4 the triangles are 4, 5, 6 and 6, 7, 4, which share the diagonal from 4 to 6. The
  // four vertices must therefore be added in order around the quad.
  mesh.AddTriangle(k, k + 1, k + 2);
  mesh.AddTriangle(k + 2, k + 3, k);
}

bool Holds(const std::vector<Vector2Int>& group, Vector2Int pos) {
  return std::find(group.begin(), group.end(), pos) != group.end();
}

/// Past the ends of an int a cell has no neighbour.
bool HoldsNeighbour(const std::vector<Vector2Int>& group, Vector2Int pos, int dx, int dy) {
  // Added in 64 bits, so that stepping right from 2147483647 gives 2147483648, which no longer
  // equals itself as an int and is refused instead of overflowing.
  const int64_t x = int64_t{pos.x} + dx;
  const int64_t y = int64_t{pos.y} + dy;
  if (x != static_cast<int>(x) || y != static_cast<int>(y)) return false;
  return Holds(group, {static_cast<int>(x), static_cast<int>(y)});
}

/// Far more cells than a screen can show; it bounds the matrix and the mesh.
constexpr int64_t kMostCells = 1 << 20;

/// Each side on its own too: a board of no columns still holds a row for each of its rows.
bool Fits(int rows, int columns) {
  // The product is taken in 64 bits. 2048 by 512 is exactly the limit of 1048576 and fits; 2048 by
  // 513 does not. The limit also keeps the vertex numbers, four to a cell, well inside an int.
  return rows <= kMostCells && columns <= kMostCells &&
         static_cast<int64_t>(rows) * columns <= kMostCells;
}

// Callers rely on this before they divide by the counts, which scripts can write directly as Row
// and Col.
bool IsDrawable(int rows, int columns) { return rows > 0 && columns > 0 && Fits(rows, columns); }

/// The cell of a click along one axis, clamped to the board; the trim may be any int.
int CellOnAxis(int trim, float intoBoard, float length, int count) {
  // With a length of 100 and 5 cells, a point 45 in gives floor(2.25) = 2, and a trim of 1 makes
  // it 3. A point at -5 gives -1, which is clamped to 0. The count must be at least 1, for the
  // division and for the clamp's range; OnPointerClick sees to that.
  const int64_t cell =
      int64_t{trim} + scalar::FloorToInt(intoBoard / (length / static_cast<float>(count)));
  return static_cast<int>(std::clamp<int64_t>(cell, 0, count - 1));
}

Weak<Camera> UiCamera() {
  const auto launcher = host::Launcher::Instance();
  return launcher ? launcher->uiCamera : Weak<Camera>();
}

}  // namespace

// The board of sprite cells.

void ArrayImage::SetSize(int width, int height) {
  // Negative sizes count as 0. Any earlier cells are lost, as the whole board is refilled with 0;
  // a size that is too large is refused before that and leaves the old board as it was.
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Lua's messages name the operation already.
  if (!Fits(height, width))
    throw Error(ErrorKind::Argument, "a board of " + std::to_string(width) + " by " +
                                         std::to_string(height) + " is too large");
  // Rows come first: a width of 3 and a height of 2 give two rows of three cells.
  array.assign(height, std::vector<int>(width, 0));
  imageData.assign(static_cast<size_t>(width) * height, 0);
  row_count = height;
  col_count = width;
}

void ArrayImage::SetDrawOffset(float grid_x, float grid_y) {
  // The counts are taken again from the cells themselves, since scripts can replace the array
  // without touching them.
  row_count = static_cast<int>(array.size());
  col_count = array.empty() ? 0 : static_cast<int>(array.front().size());
  const Rect box = GetRectTransform()->GetRect();
  // The offset is given in cells and kept in local units: on a box 100 wide with 5 columns, a
  // grid_x of 0.5 becomes 10.
  offset = {box.width / static_cast<float>(col_count) * grid_x,
            box.height / static_cast<float>(row_count) * grid_y};
  // Holds the left, lower, right and upper bounds, not a position and a size.
  trimEncircleBox = {box.x + offset.x, box.y + offset.y, box.x + box.width + offset.x,
                     box.y + box.height + offset.y};
}

void ArrayImage::LuaSetArrayView(const std::vector<int>& tab, float offset_x, float offset_y) {
  SetDrawOffset(offset_x, offset_y);
  const size_t n = array.size();
  // The table has to cover a square with as many columns as there are rows. On another length the
  // cells stay as they are, though SetDrawOffset has already updated the offset and the counts.
  if (tab.size() != n * n) {
    Console::LogError("lua输入表长度是" + std::to_string(tab.size()) + ",Image方阵为" +
                      std::to_string(n) + "*" + std::to_string(n) + ",长度不一致");
    return;
  }
  // The board is taken as square; a row too short for that is refused before anything is written.
  for (const auto& row : array) {
    if (row.size() < n)
      throw Error(ErrorKind::IndexOutOfRange, "the board has " + std::to_string(row.size()) +
                                                  " columns, fewer than its " + std::to_string(n) +
                                                  " rows");
  }
  for (size_t r = 0; r < n; ++r) {
    // The table runs row by row: with n = 3, tab[5] goes to row 1, column 2. Cells of a longer row
    // past column n keep their values.
    for (size_t c = 0; c < n; ++c) array[r][c] = tab[r * n + c];
  }
  SetVerticesDirty();
}

int ArrayImage::CellAt(int row, int column) const {
  // Rows may differ in length, as scripts can write the array, so the column is checked against
  // its own row. The -1 for a place off the board is no sprite index, and both drawing and
  // clicking treat it as an empty cell.
  if (row < 0 || column < 0 || row >= static_cast<int>(array.size())) return -1;
  const auto& cells = array[row];
  return column < static_cast<int>(cells.size()) ? cells[column] : -1;
}

void ArrayImage::SetTrim(bool value) {
  trim = value;
  SetVerticesDirty();
}

Ref<Texture> ArrayImage::GetMainTexture() const {
  // The whole board is drawn with this one texture, and the cells differ only in their uv, so the
  // sprites need to share the texture of the first.
  if (!sprites.empty() && sprites.front()) return sprites.front()->texture;
  return Texture2D::White();
}

void ArrayImage::OnEnable() {
  MaskableGraphic::OnEnable();
  const Rect box = GetRectTransform()->GetRect();
  trimEncircleBox = {box.x, box.y, box.x + box.width, box.y + box.height};
  if (!IsDrawable(row_count, col_count)) return;
  // Cells that are already there are kept; only an empty array is built from the counts.
  if (array.empty()) array.assign(row_count, std::vector<int>(col_count, 0));
  if (imageData.empty()) imageData.assign(static_cast<size_t>(row_count) * col_count, 0);
}

void ArrayImage::OnPopulateMesh(MeshBuilder& mesh) {
  if (array.empty() || sprites.empty()) return;
  mesh.Clear();
  const Rect box = GetRectTransform()->GetRect();
  if (!IsDrawable(row_count, col_count)) return;
  // Safe to divide only after IsDrawable has ruled out counts of zero.
  const float cw = box.width / static_cast<float>(col_count);
  const float ch = box.height / static_cast<float>(row_count);
  const auto s = static_cast<float>(space);
  const Color32 color = Color32::Of(GetColor());
  for (int i = 0; i < col_count; ++i) {
    for (int j = 0; j < row_count; ++j) {
      // i is the column and j the row, while CellAt takes the row first.
      const int v = CellAt(j, i);
      Vector4 uv;
      // A cell whose value names no sprite still gets its quad, with all uv at zero. Leaving it
      // out would shift the vertex numbers of the cells after it.
      if (v >= 0 && v < static_cast<int>(sprites.size())) {
        if (!sprites[v]) return;
        uv = sprites[v]->GetInnerUV();
      }
      const float x = box.x + cw * static_cast<float>(i);
      const float y = box.y + ch * static_cast<float>(j);
      // The space is taken off all four sides: a cell 20 wide with a space of 2 is drawn from 2 to
      // 18. Row 0 lies at box.y, and later rows have a greater y.
      mesh.AddVertex({x + s + offset.x, y + s + offset.y, 0}, color, {uv.x, uv.y});
      mesh.AddVertex({x + s + offset.x, y + ch - s + offset.y, 0}, color, {uv.x, uv.w});
      mesh.AddVertex({x + cw - s + offset.x, y + ch - s + offset.y, 0}, color, {uv.z, uv.w});
      mesh.AddVertex({x + cw - s + offset.x, y + s + offset.y, 0}, color, {uv.z, uv.y});
      // Must match the loops, which finish a column before the next: with 3 rows, column 2 and row
      // 1 is quad 7 and starts at vertex 28.
      AddQuadTriangles(mesh, 4 * (j + i * row_count));
    }
  }
}

void ArrayImage::OnPointerClick(PointerEventData& event) {
  if (col_count <= 0 || row_count <= 0) return;
  const auto rect = GetRectTransform();
  Vector2 local;
  RectUtility::ScreenPointToLocalPoint(*rect, event.position, UiCamera(), local);
  const Vector2 p = local - offset;
  const Rect box = rect->GetRect();
  const int column = CellOnAxis(trim_x, p.x - trimEncircleBox.x, box.width, col_count);
  const int row = CellOnAxis(trim_y, p.y - trimEncircleBox.y, box.height, row_count);
  const int value = CellAt(row, column);
  // A point past the edge has been clamped to the nearest cell by now. A cell without a sprite
  // does not answer, and the handler gets the column before the row.
  if (value >= 0 && value < static_cast<int>(sprites.size())) m_onClick(column, row);
}

// The outlines of groups of cells.

void GridOutline::Start() { rect = GetRectTransform(); }

// Indexes count from 0 along each row: with a width of 5, index 7 is column 2 of row 1.
Vector2Int GridOutline::IndexToPos(int index) const {
  return {static_cast<int>(CheckedRemainder(index, width)),
          static_cast<int>(CheckedDivide(index, width))};
}

std::vector<int> GridOutline::Range(const std::vector<int>& array, int start, int end) {
  // The end is inclusive: 1..2 of {4, 5, 6, 7} gives {5, 6}. A start one past the end is allowed
  // and gives an empty list, as 0..-1 does. The end is compared with the size first, so end + 1
  // cannot overflow.
  if (start < 0 || end >= static_cast<int>(array.size()) || start > end + 1)
    throw Error(ErrorKind::IndexOutOfRange, std::to_string(start) + ".." + std::to_string(end) +
                                                " of " + std::to_string(array.size()));
  return {array.begin() + start, array.begin() + end + 1};
}

// Each count takes the next run of indexes as one group: {0, 1, 7} with counts {2, 1} makes the
// groups {0, 1} and {7}. Indexes beyond the counts are ignored, and a count of 0 makes a group
// that draws nothing.
void GridOutline::LuaAddGemGridIndex(const std::vector<int>& gridIndex,
                                     const std::vector<int>& splitList) {
  // Counts that are negative or run past the indexes have no meaning; refuse them whole.
  size_t total = 0;
  for (const int count : splitList) {
    if (count < 0) throw Error(ErrorKind::Argument, "a negative count");
    total += static_cast<size_t>(count);
  }
  if (total > gridIndex.size())
    throw Error(ErrorKind::Argument, "the counts add up to more than the indexes");
  // Only after the counts have passed, so that a refused call leaves the outlines in place.
  Clear();
  size_t next = 0;
  for (const int count : splitList) {
    std::vector<Vector2Int>& group = outLindGrids.emplace_back();
    for (int i = 0; i < count; ++i) group.push_back(IndexToPos(gridIndex[next++]));
  }
  UpdateView();
}

void GridOutline::Clear() {
  outLindGrids.clear();
  edge.clear();
  rect = GetRectTransform();
  const Vector2 size = rect->GetSizeDelta();
  // Cell sizes are whole numbers, rounded down: 100 over 8 columns gives 12, so the outline grid
  // covers 96 of the 100.
  gridWidth = scalar::FloorToInt(size.x / static_cast<float>(width));
  gridHeight = scalar::FloorToInt(size.y / static_cast<float>(height));
}

Vector4 GridOutline::CheckAdjecentState(const std::vector<Vector2Int>& group, Vector2Int pos) {
  const auto missing = [&](int dx, int dy) {
    return HoldsNeighbour(group, pos, dx, dy) ? 0.f : 1.f;
  };
  // 1 marks a side without a neighbour in the group, in the order left, y - 1, right, y + 1, which
  // UpdateView relies on. In the group {(0,0), (1,0)}, the cell (0,0) gives (1, 1, 0, 1).
  return {missing(-1, 0), missing(0, -1), missing(1, 0), missing(0, 1)};
}

Vector4 GridOutline::CheckCorner(const std::vector<Vector2Int>& group, Vector2Int pos) {
  const auto present = [&](int dx, int dy) {
    return HoldsNeighbour(group, pos, dx, dy) ? 1.f : 0.f;
  };
  // The opposite sense to CheckAdjecentState: 1 marks a diagonal neighbour that is present, so a
  // lone cell gives four zeros.
  return {present(-1, 1), present(-1, -1), present(1, -1), present(1, 1)};
}

std::vector<GridOutline::CellState> GridOutline::StartSelectionIterate(
    const std::vector<Vector2Int>& group) {
  std::vector<CellState> states;
  for (const Vector2Int pos : group)
    states.push_back({pos, CheckAdjecentState(group, pos), CheckCorner(group, pos)});
  return states;
}

// Appends to the edges without emptying them, so Clear has to run first or the old edges are drawn
// again. Neighbours are sought within one group only, so a border between two groups gets an edge
// from each.
void GridOutline::UpdateView() {
  const auto w = static_cast<float>(gridWidth);
  const auto h = static_cast<float>(gridHeight);
  const float l = lineOffset;
  for (const auto& group : outLindGrids) {
    for (const Vector2Int cell : group) {
      const Vector4 open = CheckAdjecentState(group, cell);
      const float bx = w * static_cast<float>(cell.x);
      const float by = h * static_cast<float>(cell.y);
      // Each edge runs past both of its ends by lineOffset, to close the corners: for a 10 by 10
      // cell at (0,0) and an offset of 1, the left edge goes from (0, 11) to (0, -1). The four
      // edges follow one direction around the cell, which puts the normal from GetLineDrawPoints
      // on the outside of each.
      if (open.x != 0) edge.push_back({{bx, by + h + l}, {bx, by - l}});
      if (open.y != 0) edge.push_back({{bx - l, by}, {bx + w + l, by}});
      if (open.z != 0) edge.push_back({{bx + w, by - l}, {bx + w, by + h + l}});
      if (open.w != 0) edge.push_back({{bx + w + l, by + h}, {bx - l, by + h}});
    }
  }
  SetVerticesDirty();
}

std::vector<Vector2> GridOutline::GetLineDrawPoints(Vector2 start, Vector2 end) const {
  const Vector2 d = end - start;
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  // An edge of almost no length gets a zero normal instead of a division by zero, and its quad
  // collapses to nothing.
  const Vector2 normal = length > 0.00001f ? Vector2{d.y / length, -d.x / length} : Vector2{};
  const auto half = static_cast<float>(lineWidth / 2);
  // From (0,0) to (10,0) with a lineWidth of 4, the normal is (0,-1) and the points are (0,-2),
  // (0,2), (10,2) and (10,-2). This order goes around the quad, as AddQuadTriangles needs.
  return {start + normal * half, start - normal * half, end - normal * half, end + normal * half};
}

Ref<Texture> GridOutline::GetMainTexture() const { return texture ? texture : Texture2D::White(); }

void GridOutline::OnPopulateMesh(MeshBuilder& mesh) {
  mesh.Clear();
  // Comes after the clearing, so that having no edges or no texture shows nothing; the white
  // texture of GetMainTexture is never drawn with quads from here.
  if (edge.empty() || !texture) return;
  const Color32 color = Color32::Of(GetColor());
  // Paired with the points by position: uv.x falls on the side the normal points to, uv.z on the
  // other, and uv.y to uv.w runs from start to end.
  const Vector2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
  for (size_t n = 0; n < edge.size(); ++n) {
    const std::vector<Vector2> points = GetLineDrawPoints(edge[n].start, edge[n].end);
    for (int i = 0; i < 4; ++i) mesh.AddVertex({points[i].x, points[i].y, 0}, color, uvs[i]);
    AddQuadTriangles(mesh, static_cast<int>(4 * n));
  }
}

// Several members appear under two names, such as "sprites" and "Sprites", and both reach the same
// data. Of these entries only "Trim" writes through a setter, which also marks the vertices dirty.
void ArrayImage::Describe(TypeBuilder<ArrayImage>& type) {
  type.Field("sprites", &Self::sprites).Hidden();
  type.Field("array", &Self::array).Hidden();
  type.Field("row_count", &Self::row_count).Hidden();
  type.Field("col_count", &Self::col_count).Hidden();
  type.Field("trim", &Self::trim).Hidden();
  type.Field("trimEncircleBox", &Self::trimEncircleBox)
      .Field("offset", &Self::offset)
      .Field("trim_x", &Self::trim_x)
      .Field("trim_y", &Self::trim_y)
      .Field("space", &Self::space);
  type.Field("imageData", &Self::imageData).Hidden();
  type.Field("clickGrid", &Self::clickGrid).Hidden();
  type.Field("m_onClick", &Self::m_onClick).Hidden();
  type.Field("onClick", &Self::m_onClick)
      .Transient()
      .Field("Sprites", &Self::sprites)
      .Transient()
      .Field("Array", &Self::array)
      .Transient()
      .Property("Trim", &Self::GetTrim, &Self::SetTrim)
      .Field("ImageData", &Self::imageData)
      .Transient()
      .Field("Row", &Self::row_count)
      .Transient()
      .Field("Col", &Self::col_count)
      .Transient()
      .Property("ClickGrid", [](Self& self) { return self.clickGrid; })
      .Method("UpdateArrayView", &Self::UpdateArrayView)
      .Method("SetSize", &Self::SetSize)
      .Method("SetDrawOffset", &Self::SetDrawOffset)
      .Method("LuaSetArrayView", &Self::LuaSetArrayView)
      .Method("OnPointerClick", &Self::OnPointerClick);
}

void GridOutline::Segment::Describe(TypeBuilder<Segment>& type) {
  type.Field("start", &Segment::start).Field("end", &Segment::end);
}

void GridOutline::CellState::Describe(TypeBuilder<CellState>& type) {
  type.Field("position", &CellState::position)
      .Field("adjacent", &CellState::adjacent)
      .Field("corner", &CellState::corner);
}

// New values take effect at different steps: width and height set the cell size in Clear,
// lineOffset shapes the edges in UpdateView, and lineWidth and uv are read when the mesh is built.
void GridOutline::Describe(TypeBuilder<GridOutline>& type) {
  type.Field("texture", &Self::texture)
      .Field("sprite", &Self::sprite)
      .Field("edge", &Self::edge)
      .Field("width", &Self::width)
      .Field("height", &Self::height)
      .Field("lineWidth", &Self::lineWidth)
      .Field("gridWidth", &Self::gridWidth)
      .Field("gridHeight", &Self::gridHeight)
      .Field("rect", &Self::rect)
      .Transient()
      .Field("uv", &Self::uv)
      .Field("lineOffset", &Self::lineOffset)
      .Field("outLindGrids", &Self::outLindGrids)
      .Method("LuaAddGemGridIndex", &Self::LuaAddGemGridIndex)
      .Method("Clear", &Self::Clear)
      .Method("UpdateView", &Self::UpdateView)
      .Method("IndexToPos", &Self::IndexToPos)
      .StaticMethod("Range", &Self::Range)
      .StaticMethod("CheckAdjecentState", &Self::CheckAdjecentState)
      .StaticMethod("CheckCorner", &Self::CheckCorner)
      .StaticMethod("StartSelectionIterate", &Self::StartSelectionIterate)
      .Method("GetLineDrawPoints", &Self::GetLineDrawPoints)
      .Method("SearchGridEffectEdge", &Self::SearchGridEffectEdge)
      .Method("GetInnerDrawEdge", &Self::GetInnerDrawEdge);
}

}  // namespace ostrel::ui
