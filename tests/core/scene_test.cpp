/*
 * Checks scene searches, hierarchy paths, copying, fading, camera, rectangle and render texture
 * helpers against a small tree of nodes. The tree is built afresh for each Tree test, and the
 * searches return lists which are flattened to a string of node names, so that one comparison
 * covers content, order and duplicates. Several tests change the tree as they go, so their later
 * expectations depend on the earlier lines. The last test reaches records and tools through the
 * script interpreter, with resources written by the test itself.
 */
#include "core/core_test.h"
#include "core/game/cust_key.h"
#include "core/game/game_utils.h"
#include "core/game/records.h"
#include "core/game/render_tools.h"
#include "core/scene/hierarchy.h"
#include "core/scene/node_extensions.h"
#include "core/scene/rect_transform_extends.h"
#include "core/scene/ui_extensions.h"
#include "core/utils/x_resources.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/render/render_texture.h"
#include "reflect/type_builder.h"

namespace ostrel::core {
namespace {

using Nodes = StageNodeExtends;
using Rects = RectTransformExtends;

// Has no engine base class, so a search for it has to go by interface rather than by component
// type.
struct IMarked {
  virtual ~IMarked() = default;
};

class Mark final : public Behaviour, public IMarked {
  OSTREL_CLASS(Mark, Behaviour, "")
};

void Mark::Describe(TypeBuilder<Mark>&) {}

/// A holds B, which holds the inactive C, and then D. Each has a Mark, and A has two.
class Tree : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    a = StageNode::Create("A");
    b = StageNode::Create("B", *a->GetTransform());
    c = StageNode::Create("C", *b->GetTransform());
    d = StageNode::Create("D", *a->GetTransform());
    // A is listed twice to get two Marks. A search that takes one component per node therefore
    // yields "A", and one that takes them all yields "AA".
    for (const auto& node : {a, a, b, c, d}) node->AddComponent<Mark>();
    c->SetActive(false);
  }

  // Tells a missing list, "none", from an empty one, "". The cast to Component is what gives an
  // interface pointer such as IMarked a name.
  template <class T>
  static std::string Names(const std::optional<std::vector<Weak<T>>>& list) {
    if (!list) return "none";
    std::string names;
    for (const auto& each : *list) names += Cast<Component>(each)->GetName();
    return names;
  }

  Weak<StageNode> a, b, c, d;
};

TEST_F(Tree, ComponentListsTakeOneOwnComponentUnfilteredAndActOnAll) {
  std::string acted;
  // The flag true takes in the receiver. A comes first although the filter accepts only C, and
  // only one of its two Marks is taken. The action runs on B and D as well, which the filter keeps
  // out of the list.
  EXPECT_EQ(Names(Nodes::FindComponentsInChildren<Mark>(
                *a, true, [](Mark& mark) { return mark.GetName() == "C"; },
                [&](Mark& mark) { acted += mark.GetName(); })),
            "AC");
  EXPECT_EQ(acted, "ABCD");
  // With false the receiver is left out, so C is missing here and D, which has no children, gives
  // no list at all two lines on.
  EXPECT_EQ(Names(Nodes::FindComponentsInParent<Mark>(*c, false)), "BAA");
  // The search covers the whole tree even when it starts at the leaf C, with one Mark for each
  // node.
  EXPECT_EQ(Names(TransformExtends::FindAllComponents<Mark>(*c->GetTransform())), "ABCD");
  EXPECT_EQ(Names(Nodes::FindComponentsInChildren<Mark>(*d, false)), "none");
  // C is inactive and still found: the component searches do not skip inactive nodes.
  EXPECT_EQ(Nodes::FindComponentInChildren<Mark>(*b, false)->GetName(), "C");
  EXPECT_FALSE(Nodes::FindComponentInParent<Mark>(*a, false));
}

TEST_F(Tree, InterfaceSearchesDifferOnTheReceiverAndOnInactiveNodes) {
  std::string acted;
  const auto name = [](IMarked& marked) { return dynamic_cast<Mark&>(marked).GetName(); };
  // Here true lets in the inactive C, but not the receiver: A passes the filter and is still
  // absent. The action runs only on what the filter let through, unlike in the component search.
  EXPECT_EQ(Names(Nodes::FindInterfacesInChildren<IMarked>(
                *a, true, [&](IMarked& m) { return name(m) != "B"; },
                [&](IMarked& m) { acted += name(m); })),
            "CD");
  EXPECT_EQ(acted, "CD");
  EXPECT_EQ(name(*Nodes::FindInterfaceInParent<IMarked>(*d, true)), "A");
  // The Get variants do the reverse: they include the receiver with both of its Marks and leave
  // out the inactive C.
  EXPECT_EQ(Names(Nodes::GetInterfacesInChlidren<IMarked>(*a)), "AABD");
  EXPECT_EQ(Names(Nodes::GetInterfacesInParent<IMarked>(*b)), "BAA");
  // Mark is a class, not an interface, and asking for it this way finds nothing although A has
  // two.
  EXPECT_FALSE(Nodes::GetInterface<Mark>(*a));
}

TEST_F(Tree, PathsLayersAndDisposal) {
  // The given ancestor is not part of the path. D is no ancestor of C, so in the next case the
  // path runs from the root.
  EXPECT_EQ(StageNodeExtensions::GetHierarchyPath(*c, a->GetTransform()), "B/C");
  EXPECT_EQ(StageNodeExtensions::GetHierarchyPath(*c, d->GetTransform()), "A/B/C");
  // The path has to begin with the name of the node searched from. "A/" therefore means A itself,
  // and "B" matches nothing although A has such a child.
  EXPECT_EQ(TransformExtends::FindWithNodePath(*a->GetTransform(), "A/B/C"), c->GetTransform());
  EXPECT_EQ(TransformExtends::FindWithNodePath(*a->GetTransform(), "A/"), a->GetTransform());
  EXPECT_FALSE(TransformExtends::FindWithNodePath(*a->GetTransform(), "B"));
  // Searches by bare name below the direct children too: C is a grandchild of A.
  EXPECT_EQ(GameUtils::FindInChindren(a->GetTransform(), "C"), c->GetTransform());
  EXPECT_EQ(GameUtils::UObjConver<Mark>(b), GameUtils::FindObj<Mark>(*a->GetTransform(), "B"));

  b->SetLayer(4);
  // Nodes on layer 4 keep it. B is passed over but its child C still changes to 9, so an exempt
  // node does not shield what is below it.
  Nodes::SetLayer(*a, 9, 4);
  EXPECT_THAT((std::array{a->GetLayer(), b->GetLayer(), c->GetLayer()}), ElementsAre(9, 4, 9));

  // The disposal is deferred: C survives until the next step. The immediate variant further down
  // needs no step.
  Nodes::DisposeChildren(*b);
  EXPECT_TRUE(c);
  Step();
  EXPECT_FALSE(c);
  GameUtils::clearChildImmediate(*a->GetTransform());
  EXPECT_FALSE(b || d);
}

TEST_F(Tree, CopiesSitAtTheirParentsOriginAndParticlesStayVisible) {
  d->GetTransform()->SetLocalPosition({5, 5, 5});
  d->GetTransform()->SetLocalScale({2, 2, 2});
  // The copy keeps the name B without a suffix and gets a zero local position and unit local
  // scale. It therefore lands on D's own place, (5, 5, 5), whatever D's scale of 2 is.
  const Weak<Mark> copy = GameUtils::addChild(*b->GetComponent<Mark>(), d->GetTransform());
  EXPECT_EQ(copy->GetTransform()->GetPath(), "A/D/B");
  EXPECT_EQ(copy->GetTransform()->GetPosition(), (Vector3{5, 5, 5}));
  EXPECT_EQ(copy->GetTransform()->GetLocalScale(), Vector3::One());
  // With neither a source nor a parent, a new node with this fixed name is made to carry the
  // component.
  EXPECT_EQ(GameUtils::addChild<Mark>(nullptr, nullptr)->GetName(), "addChild New StageNode");

  const auto sprite = b->AddComponent<SpriteRenderer>();
  const auto particles = d->AddComponent<ParticleSystemRenderer>();
  GameUtils::SetVisible(*a, false);
  EXPECT_TRUE(!sprite->GetEnabled() && particles->GetEnabled());
}

TEST_F(Tree, AFadeEndsOnTheTargetsPlaceAndItsWorldAngles) {
  const Weak<Transform> src = b->GetTransform(), dst = d->GetTransform();
  // Turning the shared parent tells local from world angles: D has a local z angle of 0 but a
  // world angle of 30.
  a->GetTransform()->SetLocalEulerAngles({0, 0, 30});
  dst->SetLocalPosition({4, 0, 0});
  int ends = 0;
  const auto runner = a->GetComponent<Mark>();
  // Without a target the callback runs at once, inside StartFrameloop and before any step.
  runner->StartFrameloop(GameUtils::TransformFadeTo(src, nullptr, 1, [&] { ++ends; }));
  EXPECT_EQ(ends, 1);
  Step();
  runner->StartFrameloop(GameUtils::TransformFadeTo(src, dst, 30, [&] { ++ends; }));
  // The first round also runs inside StartFrameloop and already covers half of the way from 0 to
  // 4.
  EXPECT_NEAR(src->GetLocalPosition().x, 2, 1e-4);
  Step(20);
  EXPECT_EQ(ends, 2);
  // The comparison is exact, as the end sets the target's position itself instead of stopping
  // close to it.
  EXPECT_EQ(src->GetLocalPosition().x, 4);
  // The target's world angle is written as the local angle. Had the local angle been copied, this
  // would be 0.
  EXPECT_NEAR(src->GetLocalEulerAngles().z, 30, 1e-3);
}

TEST_F(Tree, CameraHelpersAgreeWithTheCamera) {
  const auto camera = a->AddComponent<Camera>();
  a->GetTransform()->SetPosition({1, 2, 3});
  a->GetTransform()->SetEulerAngles({10, 70, 5});
  const Vector3 ahead = camera->ViewportToWorldPoint({0.75f, 0.5f, 10});
  // The two matrices are compared by what they do to a point off the axis, under a rotation about
  // three axes, so that a wrong sign or order would show.
  EXPECT_NEAR(Vector3::Distance(GameUtils::GetViewMatrix(*a->GetTransform()).MultiplyPoint(ahead),
                                camera->GetWorldToCameraMatrix().MultiplyPoint(ahead)),
              0, 1e-4);
  EXPECT_TRUE(GameUtils::CheckCollision(*camera, ahead));
  EXPECT_FALSE(GameUtils::CheckCollision(*camera, camera->ViewportToWorldPoint({1.1f, 0.5f, 10})));
  // The distance is counted from the centre of the view, with the edge at 1: viewport x 0.75 lies
  // halfway between 0.5 and 1, which gives 0.5.
  EXPECT_NEAR(GameUtils::CheckCollisionDis(*camera, ahead), 0.5, 1e-3);
  // Index 7 is the upper left corner of the plane at distance 10, so the order of the points is
  // part of what is checked.
  EXPECT_NEAR(Vector3::Distance(GameUtils::GetFrustumPoints(camera, 10).at(7),
                                camera->ViewportToWorldPoint({0, 1, 10})),
              0, 1e-2);
}

TEST_F(Tree, RectanglesConvertWithoutMoving) {
  RectTransform& parent = *a->AddComponent<RectTransform>();
  RectTransform& rect = *b->AddComponent<RectTransform>();
  parent.SetSizeDelta({400, 200});
  parent.SetPivot({0.25f, 1});
  // The last two arguments are insets: left 10 and top 30, then right 20 and bottom 40. Inside 400
  // by 200 that leaves 370 by 130.
  Rects::SmartResize(rect, {0, 0.25f}, {0, 0}, {1, 1}, {10, 30, 0}, {20, 40});
  EXPECT_EQ(rect.GetOffsetMin(), (Vector2{10, 40}));
  EXPECT_EQ(rect.GetOffsetMax(), (Vector2{-20, -30}));
  EXPECT_EQ(RectTransformExtensions::GetRectSize(rect), (Vector2{370, 130}));

  const auto place = rect.GetWorldCorners();
  // Two opposite corners are enough to show that a change of pivot or anchors was offset by
  // position and size. The reference is taken once, so drift over the conversions would add up.
  const auto stayed = [&] {
    const auto now = rect.GetWorldCorners();
    return Vector3::Distance(now[0], place[0]) + Vector3::Distance(now[2], place[2]) < 1e-3;
  };
  Rects::SmartPivot(rect, {0.7f, 0.6f});
  EXPECT_TRUE(stayed());
  EXPECT_EQ(Rects::convertRelativeRTAbs(rect).GetAnchorMax(), Vector2{});
  EXPECT_TRUE(stayed());
  // Only the vertical anchors become shares: the lower edge is 40 above the bottom of 200, hence
  // 0.2, while x stays 0.
  EXPECT_EQ(Rects::convertAbsRTRelativeV(rect).GetAnchorMin(), (Vector2{0, 0.2f}));
  EXPECT_TRUE(stayed());
  EXPECT_EQ(Rects::convertAbsRTRelative(rect).GetSizeDelta(), Vector2{});
  EXPECT_TRUE(stayed());

  // A parent of no width gives nothing to divide by, and the anchors must still come out as finite
  // numbers.
  parent.SetSizeDelta({0, 200});
  EXPECT_EQ(Rects::convertAbsRTRelative(Rects::ResetRect(rect)).GetAnchorMax(), Vector2::One());

  const auto root = a->AddComponent<Canvas>();
  b->AddComponent<Canvas>();
  // B has a Canvas of its own, yet the outermost one is returned.
  EXPECT_EQ(Rects::FindRootCanvas(rect), root);
}

TEST(RectUtils, MoveAreasStartAtTheirCorner) {
  using enum GridLayoutGroup::Corner;
  // A child of 300 in a view of 100 has 200 to travel. Measured from the view's centre, its own
  // centre starts at -50 + 150 = 100 and ends at -100, so the width is negative.
  EXPECT_EQ(RectUtils::CalculateChildCenterMoveArea({100, 100}, {300, 300}, UpperLeft),
            (Rect{100, -100, -200, 200}));
  // The child is only 50 high and fits, so the height is 0. Its centre rests at the upper edge: 50
  // - 25 = 25.
  EXPECT_EQ(RectUtils::CalculateChildCenterMoveArea({100, 100}, {300, 50}, UpperRight),
            (Rect{-100, 25, 200, 0}));
  EXPECT_EQ(RectUtils::CalculateChildCenterMoveArea({100, 100}, {300, 300}, LowerLeft),
            (Rect{100, 100, -200, -200}));
}

TEST_F(Tree, ACameraDrawsIntoAnImageUntilThatIsDestroyed) {
  const auto image = b->AddComponent<RawImage>();
  image->GetRectTransform()->SetSizeDelta({64.9f, 32});
  RenderTextureTools::CreateUIRenderTexture(*image, *d);
  // Without a camera on the node nothing is created, and the call does not fail.
  EXPECT_FALSE(image->GetTexture());
  const auto camera = d->AddComponent<Camera>();
  RenderTextureTools::CreateUIRenderTexture(*image, *d);
  EXPECT_EQ(image->GetTexture(), camera->targetTexture);
  // 64.9 is cut to 64, not rounded.
  EXPECT_EQ(camera->GetPixelWidth(), 64);
  StageObject::DestroyImmediate(b);
  // Destroying the image's node hands the temporary texture back, so none may be left in use.
  EXPECT_EQ(RenderTexture::GetTemporariesInUse(), 0);

  // A size that truncates to nothing is refused, and leaves nothing on the node.
  const auto thin = StageNode::Create("Thin")->AddComponent<RawImage>();
  thin->GetRectTransform()->SetSizeDelta({0.5f, 32});
  EXPECT_THROW(RenderTextureTools::CreateUIRenderTexture(*thin, *d), Error);
  EXPECT_FALSE(thin->GetComponent<RenderTextureItem>());
  EXPECT_FALSE(thin->GetTexture());
  EXPECT_EQ(RenderTexture::GetTemporariesInUse(), 0);
}

TEST_F(Tree, ScriptsUseTheGamesRecordsAndTools) {
  // There are three ids but only two records. Key 7 finds the second record, 8 is unknown and
  // gives false, and 9 is a known id without a record, which is an error.
  WriteResource("Rig.asset", R"({"type": "CamrigConfig", "ids": [3, 7, 9],
                                 "datas": [{}, {"path": "seven"}]})");
  Lua()->Globals()->Set("rig", XResources::Load<CamrigConfig>("Rig"));
  Lua()->Globals()->Set("convert", a->AddComponent<BattleConvertUtils>());
  a->AddComponent<CustKey>();
  Step();
  // Numbers passed to BytesToLua keep their low byte, so 256 becomes 0 and -1 becomes 255, while
  // text is parsed as decimal and refused above 255. The first GetColor call has to come before
  // the second: 0.501 is close enough to get the colour already stored for 0.5.
  RunLua(R"(
    assertEqual(select(2, rig:TryGetValue(7)).path, "seven")
    assertEqual(rig:TryGetValue(8), false)
    assert(not pcall(rig.TryGetValue, rig, 9))
    assertEqual(convert:BytesToLua{1, 255, 256, -1}, "\1\255\0\255")
    assertEqual(convert:BytesToLua{"12"}, "\12")
    assert(not pcall(convert.BytesToLua, convert, {"12", "300"}))
    Host.SpriteRendererUtils.GetColor(0.5, 0.5, 0.5, 1)
    assertEqual(Host.SpriteRendererUtils.GetColor(0.501, 0.5, 0.5, 1).r, 0.5)
    presses = ""
    Host.CustKey.instens.mouseDown = function() presses = presses .. "down " end
    Host.CustKey.instens.mouseUp = function() presses = presses .. "up" end
  )");
  // Press and release are fed in together, before any step, and both still have to reach the
  // script in this order.
  InputFeed::MouseButton(0, true);
  InputFeed::MouseButton(0, false);
  Step(4);
  EXPECT_EQ(EvalLua("presses"), "down up");

  // The loader now returns an asset of another type, which must raise an error and not pass as a
  // CamrigConfig.
  XResources::InternalLoad() = [](std::string_view, const Type&) { return New<TextAsset>(); };
  EXPECT_THROW(XResources::Load<CamrigConfig>("Rig"), Error);
}

}  // namespace
}  // namespace ostrel::core
