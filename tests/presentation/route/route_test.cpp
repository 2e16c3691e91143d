/*
 * Drives an icon along numbered way-points while a background and a line texture scroll, mainly
 * through the Lua bridge. CreateMoveItem ties the nodes together under an id; each UIMovePoint
 * call then moves that item on by one section and runs its callback on arrival. The movers share a
 * section counter scheme: up to the section count the textures only count, and beyond it they
 * scroll and shift the icon. Since the movers act in frames, the scripts wait before they compare
 * positions.
 */
#include "engine/scene/game_time.h"
#include "kit/canvas_test.h"

namespace ostrel::presentation {
namespace {

using kit::IsColor;

/// Frames and fixed steps last a tenth of a second, so each frame is one step of the movers. The
/// background's picture is 100 pixels wide, red on its left half and blue on its right; the
/// line's is 200 wide. Way-points: 100 at x 0, 105 at 10, 200 at 25, 210 at 40, 300 at 50.
class RouteTest : public kit::CanvasTest {
 protected:
  // Set in the constructor because the base class's SetUp runs before the rest of this class's
  // own.
  RouteTest() { settings.frameTime = 0.1; }

  void SetUp() override {
    CanvasTest::SetUp();
    Time::SetFixedDeltaTime(0.1f);
    const auto half = New<Texture2D>(100, 10);
    for (int x = 0; x < 100; ++x) {
      for (int y = 0; y < 10; ++y) half->SetPixel(x, y, x < 50 ? Color{1, 0, 0} : Color{0, 0, 1});
    }
    WriteResource("Back.png", half->EncodeToPNG());
    // Repeat lets the scroll run past the right edge of the picture, and Point keeps the border
    // between red and blue sharp for the colour checks.
    WriteResource("Back.png.import", R"({"wrapMode": "Repeat", "filterMode": "Point"})");
    WriteResource("Line.png", New<Texture2D>(200, 2)->EncodeToPNG());
    Add("Back", {0, 0, 100, 10}, R"({"type": "RawImage", "texture": "Back.png"})");
    Add("Line", {0, 20, 100, 2}, R"({"type": "RawImage", "texture": "Line.png"})");
    Add("Plain", {0, 30, 10, 10}, "");
    Add("Icon", {0, 40, 4, 4}, R"({"type": "Image"})");
    // The names are the way-point numbers: hundreds for the section, the rest for the order within
    // it. 105 lies one level deeper, so the search must go below the direct children, and 400 is
    // inactive, so it must not be found.
    Spawn(R"({"name": "Points", "children": [
      {"name": "100", "transform": {"localPosition": [0, 0, 0]}},
      {"name": "start", "children": [{"name": "105", "transform": {"localPosition": [10, 0, 0]}}]},
      {"name": "200", "transform": {"localPosition": [25, 0, 0]}},
      {"name": "210", "transform": {"localPosition": [40, 0, 0]}},
      {"name": "300", "transform": {"localPosition": [50, 0, 0]}},
      {"name": "400", "active": false}]})");
    // The create function passes a texture speed of 0.1 of a picture per step; the icon's speed is
    // in units per step.
    RunLua(R"(
      Bridge = Host.UIUVMoveBridage
      function tr(name) return Host.Stagehost.StageNode.Find(name).transform end
      function create(counter, iconSpeed)
        return Bridge.CreateMoveItem(counter, tr("Back"), tr("Line"), tr("Icon"), tr("Points"),
                                     0.1, iconSpeed)
      end
      function icon() return tr("Icon").localPosition end
      function uv() return tr("Back").node:GetComponent("RawImage").uvRect.x end
      function mover(name) return tr(name).node:GetComponents("UIUVMove") end
    )");
  }
};

TEST_F(RouteTest, AnIconWalksItsSectionWhileTheTexturesCountTheirWay) {
  // The icon makes steps of 4 but stops on each way-point: 0, 4, 8, then 10 instead of 12. Section
  // 1 ends where section 2 begins, at x 25. The textures count 1, 2, 3 on the first two calls, and
  // as 3 is the section count, only the third call sets them scrolling.
  RunLua(R"(
    assertEqual(create(1, 4), 2)
    local info = Host.UIUVMoveManager.Instance:Find(2)
    assertEqual(#info.pointSid, 5)
    assertEqual(info.maxCount, 3)
    assertEqual(icon().x, 0)
    local arrived = 0
    Bridge.UIMovePoint(2, function() arrived = arrived + 1 end)
    local walked = {}
    for i = 1, 3 do wait(1); walked[i] = icon().x end
    assertEqual(table.concat(walked, " "), "4.0 8.0 10.0")
    waitUntil(function() return arrived == 1 end)
    assertEqual(icon().x, 25)
    -- The textures only count up to the section count before they scroll.
    local back = mover("Back")[1]
    assertEqual(back.currentIndex, 2)
    Bridge.UIMovePoint(2, function() arrived = arrived + 1 end)
    assertEqual(back.currentIndex, 3)
    assert(not back:GetStartMove())
    waitUntil(function() return arrived == 2 end)
    Bridge.UIMovePoint(2, function() arrived = arrived + 1 end)
    assert(back:GetStartMove())
  )");
  TakeErrors();
}

TEST_F(RouteTest, TheTextureScrollsASectionAndShiftsTheIconWithIt) {
  EXPECT_THAT(Draw().At(30, 5), IsColor("#FF0000"));
  // Counter 4 is past the three sections, so it stands for section 1 on the second lap. That
  // section is 25 long, from way-point 100 to 200, and 25 / 100 pixels gives moveDis 0.25. The
  // last step is cut short to land on it. The line is 200 wide, so its 0.125 takes two steps, each
  // worth 200 * 0.1 = 20 of shift.
  RunLua(R"(
    create(4, 1000)
    local back = mover("Back")[1]
    local arrived = false
    Bridge.UIMovePoint(2, function() arrived = true end)
    assertNear(back.moveDis, 0.25, 1e-6)
    local steps = {}
    for i = 1, 3 do wait(1); steps[i] = string.format("%.2f", uv()) end
    assertEqual(table.concat(steps, " "), "0.10 0.20 0.25")
    assertEqual(back.currentIndex, 5)
    assert(arrived)
    -- Its path lies one lap of the line further on, and the line's scroll pulled it back.
    local shifted = mover("Icon")[1].textureMoveCache.x
    assertEqual(shifted, -200 * 0.1 * 2)
  )");
  // The pixel at 30 now samples 0.30 + 0.25 = 0.55 of the picture, just inside the blue half.
  EXPECT_THAT(Draw().At(30, 5), IsColor("#0000FF"));
  const auto errors = TakeErrors();
  EXPECT_THAT(errors,
              ::testing::Contains(::testing::HasSubstr("Distences25  image.texture.width100")));
  EXPECT_THAT(errors, ::testing::Contains(::testing::HasSubstr("no way-point 400")));
}

TEST_F(RouteTest, FaultsAreLoggedAndTheCallbackStillRuns) {
  // A scripted route waits for its callback, so an unknown id or an empty section must still run
  // it, here within the call itself. A node without a RawImage gives -1 in place of an id, and a
  // missing start way-point leaves the icon unmoved.
  RunLua(R"(
    assertEqual(Bridge.CreateMoveItem(1, tr("Plain"), tr("Line"), tr("Icon"), tr("Points"), 1, 1), -1)
    local called = 0
    Bridge.UIMovePoint(77, function() called = called + 1 end)
    assertEqual(called, 1)
    -- Section 3 has no way-points of its own: it counts as walked at once.
    local id = create(3, 1)
    Bridge.UIMovePoint(id, function() called = called + 1 end)
    assertEqual(called, 2)
    assertEqual(mover("Icon")[1].currentIndex, 4)
    -- The nine-argument form leaves out the second line and the icons.
    local other = Bridge.CreateMoveItem(1, tr("Back"), tr("Line"), nil, tr("Icon"), {}, tr("Points"), 1, 1)
    assertEqual(other, id + 1)
    -- Without a way-point 500 to start from, the icon stays where it is.
    local before = icon()
    create(5, 1)
    assertEqual(icon().x, before.x)
    assertEqual(icon().y, before.y)
  )");
  // The three faults are looked for one by one; TakeErrors then collects whatever else the items
  // logged while they were being made.
  ExpectError("沒有id==77的實例");
  ExpectError("no way-points in section 3");
  ExpectError("no way-point 500 to start from");
  TakeErrors();
}

TEST_F(RouteTest, CountersThatAScriptSetsAnywhereGiveAnErrorOrStopAtTheEndsOfAnInt) {
  // Lua can write these fields freely, so a section count of 0 has to surface as a script error
  // before it is used as a divisor. At 0x7FFFFFFF the counter cannot go up by one without
  // overflowing, so it keeps its value while the scroll still finishes. An index of -5 would read
  // before the first way-point, so the walk begins again and ends with the counter at 2 as usual.
  RunLua(R"(
    create(1, 1)
    local back, icon = mover("Back")[1], mover("Icon")[1]
    back.maxCount, icon.maxCount = 0, 0
    assertError(function() back:Move() end, "division by zero")
    assertError(function() icon:Move(function() end) end, "division by zero")

    -- A texture at the last section an int can count finishes its scroll and stays there.
    back.maxCount, back.currentIndex = 3, 0x7FFFFFFF
    back:Move()
    assert(back:GetStartMove())
    waitUntil(function() return not back:GetStartMove() end)
    assertEqual(back.currentIndex, 0x7FFFFFFF)

    -- A way-point index before the path starts it again from its beginning.
    local arrived = false
    icon.maxCount, icon.currentIndex, icon.currentPointIndex = 3, 1, -5
    icon:Move(function() arrived = true end)
    waitUntil(function() return arrived end)
    assertEqual(icon.currentIndex, 2)
  )");
  TakeErrors();
}

TEST_F(RouteTest, TheSampleRouteWalksTwoSections) {
  // The rects need the canvas as their parent. The way-points 400 and 500 stand for the sections
  // that this component walks.
  Spawn(R"({"components": [{"type": "TestUV", "textureTr": "Back", "lineTr": "Line",
    "iconTr": "Icon", "pointTrs": "Points", "iconSpeed": 100}],
    "children": [{"name": "Back", "rect": {}, "components": [{"type": "RawImage", "texture": "Back.png"}]},
      {"name": "Line", "rect": {}, "components": [{"type": "RawImage", "texture": "Line.png"}]},
      {"name": "Icon", "rect": {}}, {"name": "Points", "children": [{"name": "400"}, {"name": "500"}]}]})",
        canvas->GetTransform());
  // Ten frames make one second, and both arrival messages must be in the console by then.
  Step(10);
  EXPECT_THAT(ConsoleText(), ::testing::HasSubstr("走完5"));
  EXPECT_THAT(ConsoleText(), ::testing::HasSubstr("走完1"));
  TakeErrors();
}

}  // namespace
}  // namespace ostrel::presentation
