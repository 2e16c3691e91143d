/*
 * Draws ArrayImage boards and GridOutline outlines on a canvas, drives them from Lua, and checks
 * pixels, vertices, click reports and error messages. SetUp writes one texture cut into a red and
 * a green sprite, so a pixel's colour tells which sprite index a cell drew. Show centres a node at
 * (640, 360), and the expected screen positions are worked out from that point. Scripts change the
 * component first, then Step lets it rebuild and draw before the screen is read.
 */
#include "ui/meshes/mesh_graphics.h"

#include "engine/input/event_system.h"
#include "kit/engine_test.h"
#include "kit/pixels.h"

namespace ostrel::ui {
namespace {

using kit::IsColor;
using kit::Picture;

/// Two sprites side by side: "red" over the texture's first texel, and "green".
std::string CellsPng() {
  const auto texture = New<Texture2D>(16, 8);
  auto pixels = texture->EditPixels();
  for (int y = 0; y < 8; ++y) {
    // The halves are split by column alone, so the picture looks the same whichever way its rows
    // are counted.
    for (int x = 0; x < 16; ++x)
      pixels[y * 16 + x] = x < 8 ? Color32{255, 0, 0, 255} : Color32{0, 255, 0, 255};
  }
  return texture->EncodeToPNG();
}

class MeshGraphicsTest : public kit::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WriteResource("Cells.png", CellsPng());
    // Point filtering keeps the red and green texels from blending where the two sprites meet.
    WriteResource("Cells.png.import", R"({"filterMode": "Point", "sprites": [
      {"name": "red", "rect": [0, 0, 8, 8]}, {"name": "green", "rect": [8, 0, 8, 8]}]})");
    canvas = Spawn(R"({"name": "Canvas", "components": [{"type": "Canvas"},
                      {"type": "GraphicRaycaster"}]})");
  }

  /// Centred on the screen's middle, (640, 360).
  Weak<StageNode> Show(std::string_view blueprint) {
    return Spawn(blueprint, canvas->GetTransform());
  }

  Weak<StageNode> canvas;
};

// The table is read row by row, the first row at the lowest y. Entries index the sprite list from
// 0, and -1 stands for no sprite. A table of 8 entries for 9 cells is refused with a logged error,
// after which the correct table is taken.
TEST_F(MeshGraphicsTest, ABoardDrawsItsCellsRowsUpwardAndReportsClicksOnSprites) {
  Show(R"({"name": "Board", "rect": {"sizeDelta": [300, 300]}, "components": [
    {"type": "ArrayImage", "row_count": 3, "col_count": 3, "space": 5,
     "sprites": ["Cells.png#red", "Cells.png#green"]}]})");
  RunLua(R"(
    board = Host.Stagehost.StageNode.Find("Canvas/Board"):GetComponent(Host.ArrayImage)
    clicks = {}
    board.onClick:Add(function(column, row) clicks[#clicks + 1] = column .. "," .. row end)
    board:LuaSetArrayView({1, 1, 1, 1, 1, 1, 1, 1}, 0, 0)
    board:LuaSetArrayView({1, 0, -1,
                           0, 1, 1,
                           0, 0, 1}, 0, 0))");
  ExpectError("lua输入表长度是8,Image方阵为3*3,长度不一致");
  Step(2);
  const Picture picture = Picture::OfScreen();
  const auto cell = [&](int column, int row) {
    // The board covers x 490 to 790 and y 210 to 510, so its cells are 100 wide and their middles
    // start at (540, 260).
    return picture.At(540 + 100 * column, 260 + 100 * row);
  };
  EXPECT_THAT(cell(0, 0), IsColor("lime"));
  EXPECT_THAT(cell(1, 0), IsColor("red"));
  EXPECT_THAT(cell(1, 1), IsColor("lime"));
  EXPECT_THAT(cell(2, 2), IsColor("lime"));
  // A cell without a sprite samples the texture's first texel; the space around each stays clear.
  EXPECT_THAT(cell(2, 0), IsColor("red"));
  // x 492 is 2 pixels inside the board's left edge, within the 5 pixels of space.
  EXPECT_THAT(picture.At(492, 260), IsColor("black"));

  // The second click lands on cell (2, 0), which holds -1, and so reports nothing. Called
  // directly, OnPointerClick clamps a position outside the board to the nearest cell, here "2,2",
  // and trim_x shifts the column: 2 - 1 gives "1,2".
  Replay("click 540,260\nclick 740,260\nclick 640,460");
  Step();
  RunLua(R"(
    assertEqual(table.concat(clicks, " "), "0,0 1,2")
    local event = Host.Stagehost.PointerEventData()
    event.position = Host.Stagehost.Vector2(2000, 1000)
    board:OnPointerClick(event)
    assertEqual(clicks[3], "2,2")
    event.position = Host.Stagehost.Vector2(740, 460)
    board.trim_x = -1
    board:OnPointerClick(event)
    assertEqual(clicks[4], "1,2"))");
}

// SetSize takes columns before rows. With 2 by 3 cells the flat table of 9 raises a Lua error and
// the old matrix stays. Raising Col to 4 does not widen Array, so the new cells have no value to
// read and count as empty.
TEST_F(MeshGraphicsTest, ABoardThatIsNotSquareRefusesASquareTableAndReadsMissingCellsAsEmpty) {
  Show(R"({"name": "Board", "rect": {"sizeDelta": [300, 300]}, "components": [
    {"type": "ArrayImage", "sprites": ["Cells.png#red", "Cells.png#green"]}]})");
  RunLua(R"(
    board = Host.Stagehost.StageNode.Find("Canvas/Board"):GetComponent(Host.ArrayImage)
    board:SetSize(2, 3)
    board.Array = {{1, 1}, {1, 1}, {1, 1}}
    assertError(function() board:LuaSetArrayView({0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0) end, "columns")
    assertEqual(board.Array[1][1], 1)
    board.Col = 4
    board:UpdateArrayView())");
  Step(2);
  const auto board = StageNode::Find("Canvas/Board")->GetComponent<ArrayImage>();
  // Four columns of three rows, the last two outside the matrix and drawn without a sprite.
  EXPECT_EQ(board->GetMesh().VertexCount(), 4 * 12);
  // Vertex 44 is the first of the twelfth and last cell. Its uv of 0 is the texture's first texel,
  // which a cell without a sprite samples.
  EXPECT_EQ(board->GetMesh().Vertices()[4 * 11].uv0.x, 0);
  // Four columns across 300 pixels are 75 wide, so x 527 is the middle of the first, which still
  // holds sprite 1.
  EXPECT_THAT(Picture::OfScreen().At(527, 410), IsColor("lime"));
}

// SetSize refuses a huge side even when the other is 0 and the product is nothing, yet takes 0 by
// 1000. The click is on cell (1, 1); adding the trims must not wrap, so it ends at column 2, row
// 0. For the outline, the largest int plus one would wrap to the smallest: two cells taken as
// neighbours would share a side and give 6 edges, where 8 are expected.
TEST_F(MeshGraphicsTest, ScriptsMeetEachBoundAndTheEndsOfAnIntWithAnErrorOrAClamp) {
  Show(R"({"name": "Board", "rect": {"sizeDelta": [300, 300]}, "components": [
    {"type": "ArrayImage", "sprites": ["Cells.png#red", "Cells.png#green"]}]})");
  Show(R"({"name": "Outline", "rect": {"sizeDelta": [600, 600]}, "components": [
    {"type": "GridOutline", "texture": "Cells.png"}]})");
  RunLua(R"(
    local S = Host.Stagehost
    local board = S.StageNode.Find("Canvas/Board"):GetComponent(Host.ArrayImage)
    for _, size in ipairs({{0, 0x7FFFFFFF}, {0x7FFFFFFF, 0}, {2000, 2000}}) do
      assertError(function() board:SetSize(size[1], size[2]) end, "is too large")
    end
    board:SetSize(0, 1000)
    assertEqual(#board.Array, 1000)

    -- Each message names its operation once.
    board:SetSize(2, 3)
    local _, message = pcall(board.LuaSetArrayView, board, {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0)
    assertEqual(select(2, message:gsub("ArrayImage.LuaSetArrayView", "")), 1)

    -- A trim at either end of an int takes a click to the last or the first cell.
    board:SetSize(3, 3)
    board:LuaSetArrayView({1, 1, 1, 1, 1, 1, 1, 1, 1}, 0, 0)
    local clicks = {}
    board.onClick:Add(function(column, row) clicks[#clicks + 1] = column .. "," .. row end)
    local event = S.PointerEventData()
    event.position = S.Vector2(640, 360)
    board.trim_x, board.trim_y = 0x7FFFFFFF, -0x80000000
    board:OnPointerClick(event)
    assertEqual(clicks[1], "2,0")

    -- A cell at the end of an int has no neighbour past it.
    local outline = S.StageNode.Find("Canvas/Outline"):GetComponent(Host.GridOutline)
    outline.width = 1
    outline:LuaAddGemGridIndex({0x7FFFFFFF, -0x80000000}, {2})
    assertEqual(#outline.edge, 8)
  )");
}

// The second table gives the size of each group: {2, 0, 1} splits {0, 1, 7} into a pair, an empty
// group and a single cell. A new call replaces the old edges, leaving 6 for the pair and 4 for the
// single one. The offset of 2 lengthens a side of 100 to run from -2 to 102. Sizes that ask for
// more cells than were given, or a width of 0, raise an error.
TEST_F(MeshGraphicsTest, AnOutlineRunsRoundEachGroupOutsideItsCells) {
  // The uv corners coincide at 0.75, inside the green half of the texture, so the line is drawn in
  // one colour.
  Show(R"({"name": "Outline", "rect": {"sizeDelta": [600, 600]}, "components": [
    {"type": "GridOutline", "texture": "Cells.png", "uv": [0.75, 0.5, 0.75, 0.5],
     "lineWidth": 4, "lineOffset": 2}]})");
  RunLua(R"(
    outline = Host.Stagehost.StageNode.Find("Canvas/Outline"):GetComponent(Host.GridOutline)
    outline:LuaAddGemGridIndex({0}, {1})
    assertEqual(#outline.edge, 4)
    outline:LuaAddGemGridIndex({0, 1, 7}, {2, 0, 1})
    assertEqual(#outline.outLindGrids, 3)
    assertEqual(#outline.outLindGrids[2], 0)
    assertEqual(#outline.edge, 10)
    local first = outline.edge[1]
    assertEqual(first.start.y, 102); assertEqual(first["end"].y, -2)
    assertError(function() outline:LuaAddGemGridIndex({0}, {2}) end, "more than")
    outline.width = 0
    assertError(function() outline:IndexToPos(3) end, "")
    outline.width = 6)");
  // The script put the width back to 6 before this, so index 7 means column 1, row 1 when the mesh
  // is drawn.
  Step(2);
  const Picture picture = Picture::OfScreen();
  // The pair of cells from (0, 0) to (200, 100), the single one at (100, 100) to (200, 200).
  EXPECT_THAT(picture.At(690, 360), IsColor("lime"));
  EXPECT_THAT(picture.At(640, 410), IsColor("lime"));
  // This point and the next lie inside the pair's two cells. The one at (790, 460) is on the
  // border between the pair and the single cell, which is drawn because they are separate groups.
  EXPECT_THAT(picture.At(690, 410), IsColor("black"));
  EXPECT_THAT(picture.At(790, 410), IsColor("black"));
  EXPECT_THAT(picture.At(790, 460), IsColor("lime"));
  EXPECT_THAT(picture.At(840, 410), IsColor("lime"));

  RunLua("outline.lineWidth = 1; outline:UpdateView()");
  Step(2);
  // A line of width 1, thinner than the offset of 2, is expected to leave no pixel at all.
  EXPECT_EQ(Picture::OfScreen().Count(IsColor("lime")), 0);
}

}  // namespace
}  // namespace ostrel::ui
