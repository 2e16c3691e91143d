#pragma once

#include <vector>

#include "engine/assets/texture.h"
#include "engine/canvas/graphic.h"
#include "engine/input/event_data.h"

namespace ostrel::ui {

/// A board of rows by columns of sprite cells, each showing the sprite whose index its cell of the
/// matrix holds, that reports clicks on cells with a sprite. Rows run upward from the bottom.
class ArrayImage : public MaskableGraphic, public IPointerClickHandler {
  OSTREL_CLASS(ArrayImage, MaskableGraphic, "")

 public:
  using Matrix = std::vector<std::vector<int>>;

  /// All in the first one's texture.
  std::vector<Ref<Sprite>> sprites;
  /// Rows of columns; a cell outside it counts as holding -1.
  Matrix array;
  int row_count = 0;
  int col_count = 0;
  bool trim = false;
  /// The drawn board: x min, y min, x max, y max.
  Vector4 trimEncircleBox;
  Vector2 offset;
  /// Added to the column and the row of a click.
  int trim_x = 0;
  int trim_y = 0;
  /// How far each cell's picture keeps from the cell's edges.
  int space = 0;
  std::vector<int> imageData;
  Vector2 clickGrid;
  /// The column and the row of a clicked cell that holds a sprite.
  HandlerList<void(int column, int row)> m_onClick;

  void UpdateArrayView() { SetVerticesDirty(); }
  void SetSize(int width, int height);
  void SetDrawOffset(float grid_x, float grid_y);
  /// Fills a square board row by row from a table of n x n values.
  void LuaSetArrayView(const std::vector<int>& tab, float offset_x, float offset_y);
  /// -1 outside the matrix.
  int CellAt(int row, int column) const;

  bool GetTrim() const { return trim; }
  void SetTrim(bool value);

  Ref<Texture> GetMainTexture() const override;
  void OnPointerClick(PointerEventData& event) override;

 protected:
  void OnEnable() override;
  void OnPopulateMesh(MeshBuilder& mesh) override;
};

/// Outlines groups of cells of a board: a line along every cell side that has no neighbour of the
/// same group, each extended at both ends by `lineOffset`.
class GridOutline : public MaskableGraphic {
  OSTREL_CLASS(GridOutline, MaskableGraphic, "")

 public:
  struct Segment {
    OSTREL_STRUCT(Segment, "GridOutline")

    Vector2 start;
    Vector2 end;
  };

  Ref<Texture> texture;
  Ref<Sprite> sprite;
  std::vector<Segment> edge;
  /// The board's columns and rows.
  int width = 6;
  int height = 6;
  int lineWidth = 2;
  int gridWidth = 0;
  int gridHeight = 0;
  Weak<RectTransform> rect;
  /// The texture rectangle of every line: u min, v min, u max, v max.
  Vector4 uv;
  float lineOffset = 0;
  std::vector<std::vector<Vector2Int>> outLindGrids;

  /// Each count of `splitList` takes that many of the next board indexes as one group.
  void LuaAddGemGridIndex(const std::vector<int>& gridIndex, const std::vector<int>& splitList);
  void Clear();
  void UpdateView();
  Vector2Int IndexToPos(int index) const;
  static std::vector<int> Range(const std::vector<int>& array, int start, int end);
  /// 1 for each side without a neighbour: left, lower, right, upper.
  static Vector4 CheckAdjecentState(const std::vector<Vector2Int>& group, Vector2Int pos);
  /// 1 for each diagonal neighbour: upper left, lower left, lower right, upper right.
  static Vector4 CheckCorner(const std::vector<Vector2Int>& group, Vector2Int pos);
  struct CellState {
    OSTREL_STRUCT(CellState, "GridOutline")

    Vector2Int position;
    Vector4 adjacent;
    Vector4 corner;
  };
  static std::vector<CellState> StartSelectionIterate(const std::vector<Vector2Int>& group);
  /// The four corners of a line quad from `start` to `end`.
  std::vector<Vector2> GetLineDrawPoints(Vector2 start, Vector2 end) const;
  void SearchGridEffectEdge(Vector2Int /*pos*/) {}
  void GetInnerDrawEdge() {}

  Ref<Texture> GetMainTexture() const override;

 protected:
  void Start() override;
  void OnPopulateMesh(MeshBuilder& mesh) override;
};

}  // namespace ostrel::ui
