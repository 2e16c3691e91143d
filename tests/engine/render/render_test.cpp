/*
 * Draws small scenes on a tiny screen and checks single pixels or the number of pixels of a
 * colour. SetUp places an orthographic camera and writes the square mesh that the helpers and
 * tests load. A test then changes a renderer, camera or material and takes a picture, which needs
 * no Step before it. Textures are read back with ReadPixels and checked in the same way. Tests
 * that provoke errors collect them from the log themselves.
 */
#include "base/text.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/device/screen.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "kit/engine_test.h"
#include "kit/pixels.h"

namespace ostrel {
namespace {

using kit::IsColor;
using kit::Picture;

/// A screen of 64 x 32, on which a world unit is a pixel and the origin the bottom left corner.
class RenderTest : public kit::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetResolution(64, 32);
    // orthographicSize is half the height: 16 gives 32 units over 32 pixels, and the centre at
    // (32, 16) puts world (0, 0) in the corner. The camera looks along +z from -10, so a smaller z
    // is nearer.
    camera = Spawn(R"({"tag": "MainCamera", "transform": {"localPosition": [32, 16, -10]},
      "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 16,
                      "backgroundColor": "#00008000"}]})")
                 ->GetComponent<Camera>();
    WriteResource("Square.mesh", R"({
      "vertices": [[0, 0, 0], [0, 8, 0], [8, 8, 0], [8, 0, 0]],
      "uv": [[0, 0], [0, 1], [1, 1], [1, 0]], "triangles": [0, 1, 2, 0, 2, 3]})");
  }

  // The mesh begins at its corner, so a square at (8, 8) covers pixels 8 to 15 both ways. Each
  // square gets a new material, so recolouring one leaves the others alone. `color` must be a text
  // that TryParse accepts.
  static Weak<MeshRenderer> Square(Vector3 position, std::string_view color,
                                   std::string_view shader = "Sprites/Default") {
    const auto renderer = StageNode::Create()->AddComponent<MeshRenderer>();
    renderer->GetTransform()->SetPosition(position);
    renderer->mesh = Resources::Load<Mesh>("Square");
    renderer->SetSharedMaterial(New<Material>(Shader::Find(shader)));
    renderer->GetSharedMaterial()->SetColor("_Color", *Color::TryParse(color));
    return renderer;
  }

  /// Red and green in the bottom row, blue and white in the top one.
  static Ref<Texture2D> FourColors() {
    auto texture = New<Texture2D>(2, 2);
    texture->filterMode = FilterMode::Point;
    texture->SetPixel(0, 0, {1, 0, 0});
    texture->SetPixel(1, 0, {0, 1, 0});
    texture->SetPixel(0, 1, {0, 0, 1});
    texture->SetPixel(1, 1, Color::White());
    texture->Apply();
    return texture;
  }

  // Joins the header and both stages into one shader file and finds it by `name`. The header takes
  // the first line and each stage marker a line of its own, which decides the line numbers in
  // shader errors.
  Ref<Material> MaterialOf(std::string_view name, std::string_view header, std::string_view vertex,
                           std::string_view fragment) {
    WriteResource(
        fmt::format("Shader/{}.shader", name),
        fmt::format("{}\n#stage vertex\n{}\n#stage fragment\n{}", header, vertex, fragment));
    return New<Material>(Shader::Find(name));
  }

  Weak<Camera> camera;
};

constexpr std::string_view kPlainVertex = "void main() { gl_Position = ToClip(aPosition); }";

TEST_F(RenderTest, AHeadlessRunMakesNoDeviceUntilAPictureIsNeeded) {
  Square({8, 8, 0}, "#FF0000");
  RenderTexture::ReleaseTemporary(RenderTexture::GetTemporary(8, 8));
  Step(3);
  EXPECT_FALSE(Graphics::HasDevice());

  // Taking the picture is what needs the device. The square fills 8 * 8 = 64 pixels, and the other
  // 1984 show the background.
  const Picture picture = Picture::OfScreen();
  EXPECT_EQ(picture.Count(IsColor("#FF0000"), {8, 8, 8, 8}), 64);
  EXPECT_EQ(picture.Count(IsColor("#000080")), 64 * 32 - 64);
}

TEST_F(RenderTest, RenderersGoByQueueSortingOrderAndDistance) {
  const auto near = Square({0, 0, 1}, "#FF0000");
  const auto far = Square({0, 0, 2}, "#00FF00");
  const auto top = [] { return Picture::OfScreen().At(4, 4); };
  EXPECT_THAT(top(), IsColor("#FF0000"));
  far->sortingOrder = 1;
  EXPECT_THAT(top(), IsColor("#00FF00"));

  // The wall is nearer than both squares, so `far` cannot cover it in spite of its higher sorting
  // order. While the wall is opaque, its alpha of 0x80 has no effect.
  const auto wall = Square({0, 0, 0}, "#FFFFFF80", "Unlit/Default");
  EXPECT_THAT(top(), IsColor("#FFFFFF")) << "an opaque surface hides what lies behind it";
  wall->sortingOrder = 2;
  // Now the wall is blended over the green square: red and blue rise from 0 to 0x80, and green
  // stays full.
  wall->GetMaterial()->EnableKeyword("_ALPHABLEND_ON");
  wall->GetMaterial()->SetRenderQueue(3000);
  EXPECT_THAT(top(), IsColor("#80FF80"));

  wall->GetNode()->SetLayer(31);
  // A mask of 1 has only bit 0 set, which leaves out the wall on layer 31. With `far` disabled,
  // the red square remains.
  camera->cullingMask = 1;
  far->SetEnabled(false);
  EXPECT_THAT(top(), IsColor("#FF0000"));
}

TEST_F(RenderTest, SpritesAndLinesHaveTheirShapes) {
  const auto sprite = StageNode::Create()->AddComponent<SpriteRenderer>();
  const auto texture = FourColors();
  // At 0.25 pixels per unit a texel is 4 units wide, so the sprite reaches from 12 to 20 both
  // ways, and its red texel fills pixels 12 to 15.
  sprite->sprite = Sprite::Create(texture, {0, 0, 2, 2}, {0.5f, 0.5f}, 0.25f);
  sprite->GetTransform()->SetPosition({16, 16, 0});
  const auto line = StageNode::Create()->AddComponent<LineRenderer>();
  line->positions = {{40, 10, 0}, {50, 10, 0}, {60, 10, 0}};
  line->startWidth = line->endWidth = 4;

  Picture picture = Picture::OfScreen();
  EXPECT_EQ(picture.Count(IsColor("#FF0000"), {12, 12, 4, 4}), 16);
  EXPECT_THAT(picture.At(13, 18), IsColor("#0000FF"));
  // Only the right half is counted, because the sprite has a white texel too. The line is 20 long
  // and 4 wide.
  EXPECT_EQ(picture.Count(IsColor("#FFFFFF"), {32, 0, 32, 32}), 20 * 4);

  sprite->flipX = true;
  // The flip brings this texel to the lower left, so finding its new colour there proves both the
  // flip and the renewed upload.
  texture->SetPixel(1, 0, {1, 1, 0});
  texture->Apply();
  EXPECT_THAT(Picture::OfScreen().At(13, 13), IsColor("#FFFF00"));

  sprite->flipX = false;
  // The border keeps the left texel at its 4 units, and the other column stretches over the
  // remaining 16 of the 20. In the bottom row, 4 units high, that makes 16 red and 64 yellow
  // pixels.
  sprite->sprite->border = {1, 0, 0, 0};
  sprite->drawMode = SpriteDrawMode::Sliced;
  sprite->size = {20, 8};
  picture = Picture::OfScreen();
  EXPECT_EQ(picture.Count(IsColor("#FF0000")), 4 * 4);
  EXPECT_EQ(picture.Count(IsColor("#FFFF00")), 16 * 4);
}

TEST_F(RenderTest, AnInstancedDrawIsOneCallAndLastsOneFrame) {
  const auto material = MaterialOf("Framed", "{}", R"(
    in float _Frame;
    out float vFrame;
    void main() { vFrame = _Frame; gl_Position = ToClip(aPosition); })",
                                   R"(
    in float vFrame;
    uniform float _Green;
    void main() { oColor = vec4(vFrame, _Green, 0.0, 1.0); })");
  const auto mesh = Resources::Load<Mesh>("Square");
  const auto at = [](float x) { return Matrix4x4::TRS({x, 0, 0}, {}, Vector3::One()); };
  const auto block = New<MaterialPropertyBlock>();
  Shader::Globals().SetFloat("_Green", 1);
  block->SetFloatArray("_Frame", std::vector{1.0f, 0.5f});
  // The block changes right after this call, so the draw must take its values at once: the squares
  // still get 1 and 0.5 as red. The block holds no _Green yet, so the global 1 applies; in the
  // draw after it the block's own 0 wins.
  Graphics::DrawMeshInstanced(*mesh, *material, std::vector{at(0), at(10)}, block.Get());
  block->SetFloat("_Frame", 0.25f);
  block->SetFloat("_Green", 0);
  Graphics::DrawMesh(*mesh, at(20), *material, 0, block.Get());
  Step();

  const Picture picture = Picture::OfScreen();
  EXPECT_THAT(picture.At(4, 4), IsColor("#FFFF00"));
  EXPECT_THAT(picture.At(14, 4), IsColor("#80FF00"));
  EXPECT_THAT(picture.At(24, 4), IsColor("#400000"));
  EXPECT_EQ(Graphics::GetDrawCalls(), 2);
  Step();
  EXPECT_THAT(Picture::OfScreen().At(4, 4), IsColor("#000080"));
}

TEST_F(RenderTest, TheOverlayIsInPixelsAndIsLeftOutOfAFrameWithoutUI) {
  struct Overlay : DrawSource {
    void Collect(DrawList& list) override {
      // Adds the square only to the list that has no camera; otherwise it would appear in the
      // cameras' world as well.
      if (!list.GetCamera())
        list.Add({}, {.geometry = &mesh->GetGeometry(), .material = white.Get()});
    }
    Ref<Mesh> mesh = Resources::Load<Mesh>("Square");
    Ref<Material> white = Material::BuiltIn("Sprites/Default");
  } overlay;
  overlay.SetDrawn(true);
  Square({4, 0, -9.5f}, "#FF0000", "Unlit/Default");

  const auto half = New<RenderTexture>(32, 16);
  Graphics::DrawFrame(*half, true);
  EXPECT_EQ(Picture(half->ReadPixels()).Count(IsColor("#FFFFFF"), {0, 0, 4, 4}), 16);
  Graphics::DrawFrame(*half, false);
  // At half size a pixel is two world units, so the red square from x 4 to 12 lies on pixels 2 to
  // 5. It is only half a unit from the camera, yet the overlay covered it in the first frame.
  EXPECT_THAT(Picture(half->ReadPixels()).At(3, 1), IsColor("#FF0000"));
}

TEST_F(RenderTest, CamerasStackByDepthAndDrawIntoTextures) {
  const auto second = Instantiate(*camera->GetNode())->GetComponent<Camera>();
  second->backgroundColor = {0, 1, 0};
  // The lower depth draws first, so the main camera's clear to blue wipes out the green. Once that
  // camera clears only depth, the green stays.
  second->depth = -1;
  EXPECT_THAT(Picture::OfScreen().At(30, 20), IsColor("#000080"));
  camera->clearFlags = CameraClearFlags::Depth;
  EXPECT_THAT(Picture::OfScreen().At(30, 20), IsColor("#00FF00"));

  second->targetTexture = RenderTexture::GetTemporary(8, 8, 1);
  // No frame is requested between setting the target and reading it, and the read must still find
  // what the second camera draws.
  EXPECT_THAT(Picture(second->targetTexture->ReadPixels()).At(4, 4), IsColor("#00FF00"));
  Square({0, 0, 0}, "#FFFFFF")->GetMaterial()->SetMainTexture(second->targetTexture);
  const Picture picture = Picture::OfScreen();
  EXPECT_THAT(picture.At(4, 4), IsColor("#00FF00"));
  // Black, because the second camera now draws elsewhere and the main one clears no colour.
  EXPECT_THAT(picture.At(30, 20), IsColor("#000000"));
}

TEST_F(RenderTest, BlitsCopyConvertInPlaceAndKeepHalfFloats) {
  const auto target = RenderTexture::GetTemporary(4, 4, 0, RenderTextureFormat::ARGBHalf);
  EXPECT_FALSE(target->IsCreated());
  Graphics::Blit(*FourColors(), *target);
  const auto scale = MaterialOf("Scale", R"({"blend": "Additive", "properties": {"_By": 4}})",
                                "out vec2 vUv;\n#include \"Shader/Blit.glsl\"", R"(
    in vec2 vUv;
    uniform sampler2D _MainTex;
    uniform float _By;
    void main() { oColor = vec4(texture(_MainTex, vUv).rgb * _By, 1.0); })");
  // Source and target are the same texture, and the old content must not be added in spite of the
  // additive blend: 1 * 4 * 0.125 = 0.5, or 0x80. Adding would give 5 and then 5.625. A target
  // limited to 1 would lose the 4 and end at 0.125.
  Graphics::Blit(*target, *target, scale.Get());
  scale->SetFloat("_By", 0.125f);
  Graphics::Blit(*target, *target, scale.Get());
  const Picture picture(target->ReadPixels());
  EXPECT_THAT(picture.At(0, 0), IsColor("#800000"));
  EXPECT_THAT(picture.At(0, 3), IsColor("#000080"));
}

TEST_F(RenderTest, AMipmappedTextureAveragesWhatItShrinks) {
  // Every fourth column white: a quarter of the light, where a sample without mipmaps finds half.
  auto stripes = New<Texture2D>(16, 16);
  stripes->filterMode = FilterMode::Trilinear;
  stripes->useMipMap = true;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x)
      stripes->SetPixel(x, y, x % 4 == 0 ? Color::White() : Color::Black());
  }
  stripes->Apply();
  const auto target = RenderTexture::GetTemporary(2, 2);
  // Each target pixel covers 8 x 8 texels, in which two of the eight columns are white: 255 / 4 is
  // about 64, or 0x40.
  Graphics::Blit(*stripes, *target);
  const Picture picture(target->ReadPixels());
  EXPECT_THAT(picture.At(0, 0), IsColor("#404040", 4));
  EXPECT_THAT(picture.At(1, 1), IsColor("#404040", 4));
}

TEST_F(RenderTest, ThePoolLendsATextureToOneHolderAtATimeAndFreesOldOnes) {
  auto first = RenderTexture::GetTemporary(8, 8);
  RenderTexture::ReleaseTemporary(first);
  // The second release must change nothing. If the pool listed the texture twice, it would lend it
  // to two holders below.
  RenderTexture::ReleaseTemporary(first);
  EXPECT_NE(RenderTexture::GetTemporary(8, 8, 1), first);
  EXPECT_EQ(RenderTexture::GetTemporary(8, 8), first);
  EXPECT_NE(RenderTexture::GetTemporary(8, 8), first);
  // The other textures were not kept by the test, so only `first` counts as in use.
  EXPECT_EQ(RenderTexture::GetTemporariesInUse(), 1);

  RenderTexture::ReleaseTemporary(first);
  // The exchange gives up the test's own reference, so the weak one shows when the pool lets go.
  const Weak<RenderTexture> watched = std::exchange(first, nullptr);
  Step(30);
  EXPECT_TRUE(watched.Lock().IsEmpty());
}

TEST_F(RenderTest, BrokenAssetsAreReportedOnceAndTheFrameGoesOn) {
  const auto broken = MaterialOf("Typo", "{}", kPlainVertex, "\nvoid main() { oColour = 1; }");
  Square({0, 0, 0}, "#FFFFFF")->SetSharedMaterial(broken);
  Square({8, 0, 0}, "#FF0000");
  Picture::OfScreen();
  EXPECT_THAT(Picture::OfScreen().At(12, 4), IsColor("#FF0000"));
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::ContainsRegex("Typo.*:6\\(.*oColour")));

  for (const auto& [file, text] : {
           std::pair{"A.shader", "{}\n#stage vertex\n"},
           {"B.shader", "{\"blend\": \"Soft\"}\n#stage vertex\n#stage fragment\n"},
           {"C.mesh", R"({"vertices": [[0, 0, 0]], "triangles": [0, 0, 1]})"},
           {"D.mesh", R"({"vertices": [[0, 0, 0]], "uv": []})"},
           {"E.material", R"({"floats": {"_A": "much"}})"},
       }) {
    WriteResource(file, text);
    // The first letter is the resource name, "A" for A.shader. In turn, the files lack a stage,
    // name an unknown blend, use vertex 1 where only vertex 0 exists, give no uv for a vertex, and
    // hold text for a number.
    EXPECT_FALSE(Resources::Load(std::string(file, 1))) << file;
    ExpectError(file);
  }
}

TEST_F(RenderTest, ScreenAndWorldPointsConvertBothWays) {
  EXPECT_EQ(Camera::GetMain(), camera);
  EXPECT_LT(Vector3::Distance(camera->WorldToScreenPoint({5, 6, 0}), {5, 6, 10}), 1e-4);
  EXPECT_EQ(camera->ScreenPointToRay({5, 6}).direction, Vector3::Forward());

  camera->orthographic = false;
  camera->fieldOfView = 90;
  camera->GetTransform()->SetPosition({});
  camera->GetTransform()->SetEulerAngles({0, 90, 0});
  // Turned by 90 degrees, the camera looks along +x with -z to its right, so the point is 10
  // ahead, 10 right and 5 up. At that depth the view reaches 20 sideways and 10 up: half of each
  // gives 32 + 16 and 16 + 8. The point's length is 15.
  const Vector3 point{10, 5, -10};
  EXPECT_LT(Vector3::Distance(camera->WorldToScreenPoint(point), {48, 24, 10}), 1e-3);
  EXPECT_LT(Vector3::Distance(camera->ScreenToWorldPoint({48, 24, 10}), point), 1e-3);
  EXPECT_LT(Vector3::Distance(camera->ScreenPointToRay({48, 24}).direction, point / 15), 1e-4);

  // The screen's centre is now 10 right and 5 up, which at depth 10 is the same point again.
  camera->SetProjectionMatrix(Matrix4x4::Ortho(0, 20, 0, 10, 1, 100));
  EXPECT_LT(Vector3::Distance(camera->ScreenToWorldPoint({32, 16, 10}), point), 1e-3);
}

TEST_F(RenderTest, ScriptsUseSharedAndOwnMaterials) {
  WriteResource("Skin.material", R"({"shader": "Shader/Unlit/Default.shader",
    "colors": {"_Color": "#00FF00"}, "textureScales": {"_MainTex": [-1, 2]}})");
  Spawn(R"({"name": "Hero", "components": [
    {"type": "MeshRenderer", "mesh": "Square.mesh", "sharedMaterial": "Skin.material"}]})");
  // Reading `material` gives the renderer its own copy, and later reads return that copy. Painting
  // it red must leave the shared one green, and the pixel drawn at the end shows that the copy is
  // used.
  RunLua(R"lua(
    local S = Host.Stagehost
    local renderer = S.StageNode.Find("Hero"):GetComponent(S.MeshRenderer)
    local shared = renderer.sharedMaterial
    assertEqual(shared.shader, S.Shader.Find("Unlit/Default"))
    assertEqual(renderer.material.name, "Skin (Instance)")
    assertEqual(renderer.material, renderer.materials[1])
    assertEqual(renderer.material:GetTextureScale("_MainTex").x, -1)

    renderer.material:SetColor(S.Shader.PropertyToID("_Color"), S.Color(1, 0, 0, 1))
    assertEqual(shared.color.g, 1)
    assert(not shared:HasProperty("_Other"))
    assertError(function() shared:SetFloat(-5, 1) end, "no shader property")
    assertError(function() S.RenderTexture.GetTemporary(0, 8) end, "0 x 8")

    local picture = S.RenderTexture.GetTemporary(64, 32)
    S.Graphics.DrawFrame(picture)
    assertEqual(picture:ReadPixels():GetPixel(4, 4).r, 1)
  )lua");
}

}  // namespace
}  // namespace ostrel
