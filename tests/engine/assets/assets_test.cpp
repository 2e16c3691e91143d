/*
 * Follows assets from their files into memory: blueprints, data assets, scenes, pictures, the
 * resources folder and bundles. The fixture registers the types below so that JSON can name them,
 * and Probe records its life cycle as text for the tests to compare. Faults in resources and
 * bundles give null and a logged error, which the test takes with ExpectError or TakeErrors, while
 * reading a scene or decoding a picture throws.
 */
#include "base/crypto.h"
#include "base/ordered_map.h"
#include "engine/assets/asset.h"
#include "engine/assets/asset_bundle.h"
#include "engine/assets/bundle_writer.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/serialization.h"
#include "engine/assets/texture.h"
#include "engine/math/curve.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene.h"
#include "kit/engine_test.h"
#include "kit/http_test_server.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

class Wave : public Object {
  OSTREL_CLASS(Wave, Object, "Test")

 public:
  int count = 0;
  Weak<StageNode> spawn;
};

class TimedWave final : public Wave {
  OSTREL_CLASS(TimedWave, Wave, "Test")

 public:
  float seconds = 0;
};

class Level final : public DataAsset {
  OSTREL_CLASS(Level, DataAsset, "Test")

 public:
  OptionalText title;
  FilterMode filter = FilterMode::Point;
  std::vector<Ref<Wave>> waves;
  OrderedMap<int, Color> tints;
  KeyedCurve curve;
  Ref<Level> next;
};

// Its events text shows the order of calls: OnAfterLoad adds "loaded ", and Awake then adds
// "linked" or "alone", depending on whether peer was set by that time. A blueprint keeps "loaded "
// alone, as loading does not wake it.
class Probe final : public Behaviour, public IAfterLoad {
  OSTREL_CLASS(Probe, Behaviour, "Test")

 public:
  Weak<Probe> peer;
  Ref<StageNode> row;
  Ref<Sprite> sprite;
  Ref<Level> level;
  std::vector<Ref<Wave>> waves;
  HandlerList<void()> onHit;
  // This member shares its name with the JSON key for the class, so a file that sets it names the
  // class with "$type" instead.
  int type = 0;
  int hits = 0;
  std::string events;

  void Hit() { ++hits; }
  void OnAfterLoad() override { events += "loaded "; }

 protected:
  void Awake() override { events += peer ? "linked" : "alone"; }
};

class NeedsProbe final : public Behaviour {
  OSTREL_CLASS(NeedsProbe, Behaviour, "Test")
};

void Wave::Describe(TypeBuilder<Wave>& type) {
  type.Field("count", &Wave::count).Field("spawn", &Wave::spawn);
}
void TimedWave::Describe(TypeBuilder<TimedWave>& type) { type.Field("seconds", &Self::seconds); }
void Level::Describe(TypeBuilder<Level>& type) {
  type.Field("title", &Self::title).Field("filter", &Self::filter).Field("waves", &Self::waves);
  type.Field("tints", &Self::tints).Field("curve", &Self::curve).Field("next", &Self::next);
}
// Private and Transient apply to the field named just before them. A file may still set the
// private "type", but is refused when it sets the transient "hits".
void Probe::Describe(TypeBuilder<Probe>& type) {
  type.Field("peer", &Self::peer).Field("row", &Self::row).Field("sprite", &Self::sprite);
  type.Field("level", &Self::level).Field("waves", &Self::waves).Field("onHit", &Self::onHit);
  type.Field("type", &Self::type).Private().Field("hits", &Self::hits).Transient();
  type.Method("Hit", &Self::Hit);
}
void NeedsProbe::Describe(TypeBuilder<NeedsProbe>& type) {
  type.Attribute(New<RequireComponent>(TypeOf<Probe>()));
}

/// 2 x 2, red at the bottom left.
std::string Picture() {
  const auto texture = New<Texture2D>(2, 2);
  texture->SetPixel(0, 0, {1, 0, 0, 1});
  return texture->EncodeToPNG();
}

constexpr char kAtlas[] = R"({"filterMode": "Point", "border": [1, 0, 0, 0], "sprites": [
    {"name": "Left", "rect": [0, 0, 1, 2]}, {"name": "Right", "rect": [1, 0, 1, 2], "pivot": [0, 0]}]})";
// The part after # picks a sprite by name without regard to case: the atlas calls it Right.
constexpr char kCard[] = R"({"components": [{"type": "Probe", "sprite": "Art/Atlas.png#right"}]})";

class AssetsTest : public kit::EngineTest {
 protected:
  AssetsTest() { Register<Wave, TimedWave, Level, Probe, NeedsProbe>(); }

  // The two files differ in name by the extension alone, so a short name needs a type to decide
  // between them. Loaded in full they give four assets: the picture, its two sprites and the text.
  static std::string ArtBundle() {
    BundleWriter art("art");
    art.Add("Art/Atlas.png", Picture(), kAtlas);
    art.Add("Art/Atlas.txt", std::string("a\0b", 3));
    return art.Finish();
  }
};

TEST_F(AssetsTest, ACopyIsLinkedWithinItselfAndSharesAssets) {
  WriteResource("Row.blueprint", "{}");
  WriteResource("Panel.blueprint", R"({"layer": "UI",
    "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [4, 6], "offsetMax": [-2, 0]},
    "components": [{"type": "NeedsProbe", "enabled": false},
      {"$type": "Probe", "type": 7, "peer": "A/B", "row": "row.blueprint", "level": {"title": "One"},
       "waves": [{"type": "TimedWave", "seconds": 2, "spawn": "A"}],
       "onHit": [{"target": "A/B", "method": "Hit"}]}],
    "children": [{"name": "A", "transform": {"localPosition": [1, 2, 3]}, "children": [
      {"name": "B", "active": false, "components": [{"type": "Probe", "peer": "/"}]}]}]})");
  const Ref<StageNode> blueprint = Resources::Load<StageNode>("PANEL");
  const Weak<Probe> source = blueprint->GetComponent<Probe>();
  EXPECT_EQ(source->events, "loaded ");
  int unstored = 0;
  source->onHit.Add([&] { ++unstored; });

  const Weak<StageNode> parent = Spawn(R"({"rect": {"sizeDelta": [100, 50]}})");
  const Weak<StageNode> copy = Instantiate(*blueprint, parent->GetTransform());
  const Weak<Probe> probe = copy->GetComponent<Probe>();
  const Weak<Transform> a = copy->GetTransform()->Find("A");
  EXPECT_EQ(copy->GetName(), "Panel");
  // The three are the transform, NeedsProbe and one Probe. NeedsProbe is listed first and requires
  // a Probe, so the file's own Probe entry must not lead to a second one.
  EXPECT_EQ(copy->Components().size(), 3u);
  EXPECT_FALSE(copy->GetComponent<NeedsProbe>()->GetEnabled());
  // The panel is stretched over its 100 x 50 parent, less the offsets: 100 - 4 - 2 = 94 and 50 - 6
  // - 0 = 44.
  EXPECT_EQ(copy->GetRectTransform()->GetRect().Size(), (Vector2{94, 44}));
  EXPECT_EQ(copy->GetRectTransform()->GetOffsetMin(), (Vector2{4, 6}));
  EXPECT_EQ(a->GetLocalPosition(), (Vector3{1, 2, 3}));
  EXPECT_EQ(a->GetNode()->GetLayer(), 5);
  EXPECT_EQ(probe->events, "loaded linked");
  EXPECT_EQ(probe->type, 7);
  EXPECT_TRUE(probe->peer == a->Find("B")->GetComponent<Probe>() && probe->peer->peer == probe);
  // B is inactive, so its Awake has not run.
  EXPECT_EQ(probe->peer->events, "loaded ");
  // Assets are shared with the source, but a plain object such as a wave is copied, and its
  // references lead into the copy.
  EXPECT_TRUE(probe->row == Resources::Load("Row") && probe->level == source->level);
  EXPECT_FALSE(probe->waves[0] == source->waves[0]);
  EXPECT_TRUE(probe->waves[0]->spawn == a->GetNode());
  EXPECT_EQ(Cast<TimedWave>(probe->waves[0])->seconds, 2);

  probe->onHit();
  // The stored handler now calls the copy's B, once, and not the source's. The lambda was added at
  // run time and is not stored, so the copy does not have it.
  EXPECT_THAT((std::array{probe->peer->hits, source->peer->hits, unstored}), ElementsAre(1, 0, 0));

  // A reference out of the copied part stays as it is.
  const Weak<StageNode> part = Instantiate(*a->GetNode(), {5, 0, 0}, {}, a);
  EXPECT_TRUE(part->GetComponentInChildren<Probe>(Inactive::Include)->peer == probe);
  EXPECT_EQ(part->GetTransform()->GetPosition(), (Vector3{5, 0, 0}));
}

TEST_F(AssetsTest, AFaultNamesTheFileAndThePlace) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"children": [{}, {"nmae": "x"}]})", "children[1].nmae: there is no such member"},
      {R"({"components": [{"type": "Probe", "pear": 1}]})",
       "components[0].pear: Test.Probe has no"},
      {R"({"components": [{"type": "Probe", "hits": 1}]})",
       "components[0].hits: Test.Probe does not"},
      {R"({"components": [{"type": "Wave"}]})", "components[0].type: Test.Wave is no Component"},
      {R"({"components": [{"type": "Probe", "peer": "X"}]})",
       "components[0].peer: there is no node"},
      {R"({"components": [{"type": "Probe", "waves": [{"count": 1.5}]}]})",
       "components[0].waves[0].count: expected Int32"},
      {R"({"components": [{"type": "Probe", "level": {"filter": "Soft"}}]})",
       "components[0].level.filter: FilterMode has no \"Soft\"; its values are Point, Bilinear, "
       "Trilinear"},
      {R"({"components": [{"type": "Probe", "onHit": [{"target": ".", "method": "Miss"}]}]})",
       "components[0].onHit[0]: nothing on"},
      {R"({"components": [{"type": "Probe", "row": "Bad.blueprint"}]})",
       "components[0].row: the reference to Bad.blueprint closes a circle"},
      {R"({"rect": {"pivot": [1, 2, 3]}})", "rect.pivot: a Vector2 has only 2"},
      {R"({"layer": 99})", "layer: "},
      {"{", ""}};
  // Every case is written over the same file, so a failed load must not be remembered. Each must
  // report exactly one error, which begins with the file's name and the path to the faulty value.
  for (const auto& [json, fault] : cases) {
    WriteResource("Bad.blueprint", json);
    EXPECT_FALSE(Resources::Load("Bad")) << json;
    EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("Bad.blueprint: " + fault)));
  }

  WriteResource("Card.blueprint", kCard);
  // A missing asset is a milder fault: the error is reported, but the blueprint still loads, with
  // a null sprite.
  EXPECT_FALSE(Resources::Load<StageNode>("Card")->GetComponent<Probe>()->sprite);
  ExpectError("Card.blueprint: there is no Sprite at Art/Atlas.png#right");
}

TEST_F(AssetsTest, ADataAssetReadsBackAsItWasWritten) {
  WriteResource("One.asset",
                R"({"type": "Level", "filter": "Trilinear", "tints": {"3": "#FF000080"},
    "curve": [[0, 1], [2, 5, "Infinity"]], "waves": [null, {"type": "TimedWave", "seconds": 0.1}],
    "next": {"name": "Two", "title": ""}})");
  const Json written = WriteAsset(*Resources::Load("One"));
  // Going through text shows that the JSON itself carries everything. The type asked for is the
  // general StageObject, so the written asset must name its own class.
  const auto level = ReadValue(Json::Parse(written.Dump()), TypeOf<StageObject>()).As<Ref<Level>>();
  EXPECT_EQ(level->title, std::nullopt);
  EXPECT_EQ(level->next->title, "");
  EXPECT_EQ(level->next->GetName(), "Two");
  EXPECT_EQ(level->filter, FilterMode::Trilinear);
  EXPECT_EQ(level->tints.At(3).ToHex(), "FF000080");
  // JSON has no number for infinity, so the file spells it as text. The bound is close to the
  // largest float, about 3.4e38.
  EXPECT_GT(level->curve.keys.at(1).inTangent, 1e38f);
  EXPECT_FALSE(level->waves.at(0));
  EXPECT_EQ(Cast<TimedWave>(level->waves.at(1))->seconds, 0.1f);
}

TEST_F(AssetsTest, ASceneLinksAcrossItsRootsAndReplacesTheLoadedOne) {
  const Weak<StageNode> old = StageNode::Create("Old");
  SceneTemplate scene = SceneTemplate::Read(gameFolder.Write("Launch.scene", R"({"nodes": [
    {"name": "A", "components": [{"type": "Probe", "peer": "/B"}]},
    {"name": "B", "components": [{"type": "Probe"}]}]})"));
  // Read builds the template apart from the running scene; its nodes appear, and the old ones go,
  // with Activate.
  EXPECT_FALSE(StageNode::Find("A"));
  scene.Activate();
  EXPECT_FALSE(old);
  EXPECT_EQ(Scene::GetActive()->GetName(), "Launch");
  // A refers to B, a later root, so the links can be set only once both roots exist, and they must
  // be set before Awake.
  EXPECT_EQ(StageNode::Find("A")->GetComponent<Probe>()->events, "loaded linked");

  EXPECT_THAT([&] { SceneTemplate::Read(gameFolder.Write("Bad.scene", R"({"nodes": [3]})")); },
              ThrowsMessage<Error>(HasSubstr("Bad.scene: nodes[0]: expected an object")));
}

TEST_F(AssetsTest, PicturesDecodeFromTheBottomUpAndRefuseBadInput) {
  // 1 x 2, a white pixel above a black one, with a palette.
  const Ref<Texture2D> png =
      Texture2D::Decode(FromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAACCAMAAACuX0YVAAAABlBMVEX///"
                                   "8AAABVwtN+AAAADElEQVR4nGNgYGAEAAAFAAL1TUHOAAAAAElFTkSuQmCC"));
  EXPECT_EQ(png->GetPixel(0, 0), Color::Black());
  // By default a coordinate outside is clamped: row 9 of 2 becomes row 1, the white one. With
  // Repeat, row -1 wraps to row 1 as well, where clamping would give the black row 0.
  EXPECT_EQ(png->GetPixel(0, 9), Color::White());
  EXPECT_NEAR(png->GetPixelBilinear(0.5f, 0.5f).r, 0.5f, 0.01f);
  png->wrapMode = TextureWrapMode::Repeat;
  EXPECT_EQ(png->GetPixel(0, -1), Color::White());
  EXPECT_EQ(Texture2D::Decode(png->EncodeToPNG())->GetPixel(0, 1), Color::White());

  // 8 x 16, likewise.
  const std::string jpegFile = FromBase64(
      "/9j/4AAQSkZJRgABAQAAAQABAAD/"
      "2wBDAAEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQH/"
      "wAALCAAQAAgBAREA/8QAFQABAQAAAAAAAAAAAAAAAAAACgv/xAAUEAEAAAAAAAAAAAAAAAAAAAAA/9oACAEBAAA/"
      "AH8IA7//2Q==");
  const Ref<Texture2D> jpeg = Texture2D::Decode(jpegFile);
  EXPECT_LT(jpeg->GetPixel(0, 0).g, 0.1f);
  EXPECT_GT(jpeg->GetPixel(0, 15).g, 0.9f);

  std::string huge = jpegFile;
  // FF C0 starts the frame header. Two bytes of marker, two of length and one of precision come
  // before the height and width, hence + 5, and each side takes two bytes. 0x7001 is 28673, so
  // this file claims over 822 million pixels.
  huge.replace(huge.find("\xFF\xC0") + 5, 4, "\x70\x01\x70\x01");
  for (const std::string& bad :
       {Picture().substr(0, 45), jpegFile.substr(0, 60), huge, std::string("GIF")}) {
    EXPECT_THROW(Texture2D::Decode(bad), Error);
  }

  // A bound on pixels holds at its value, and one past it is refused from the header, before the
  // pixels are allocated: the last file ends where its scan begins, so only its header is read.
  EXPECT_EQ(PixelImage::Decode(jpegFile, 8 * 16).pixels.size(), 8u * 16);
  EXPECT_EQ(PixelImage::Decode(png->EncodeToPNG(), 2).pixels.size(), 2u);
  std::string claims = jpegFile;
  claims.replace(claims.find("\xFF\xC0") + 5, 4, std::string("\x01\x00\x01\x00", 4));
  // Every bound is one less than the picture needs: 127 for 8 x 16, 1 for 1 x 2 and 65535 for 256
  // x 256.
  for (const auto& [file, most, sides] :
       {std::tuple(jpegFile, 8 * 16 - 1, "8 x 16"), std::tuple(png->EncodeToPNG(), 1, "1 x 2"),
        std::tuple(claims.substr(0, claims.find("\xFF\xDA") + 10), 256 * 256 - 1, "256 x 256")}) {
    EXPECT_THAT([&] { PixelImage::Decode(file, most); },
                ThrowsMessage<Error>(HasSubstr(fmt::format("cannot have {} pixels", sides))));
    const auto [width, height] = PixelImage::SizeOf(file);
    EXPECT_EQ(fmt::format("{} x {}", width, height), sides);
  }
  EXPECT_THROW(PixelImage::SizeOf("GIF"), Error);
}

TEST_F(AssetsTest, TheResourcesFolderKeepsWhatIsHeld) {
  WriteResource("Art/Atlas.png", Picture());
  WriteResource("Art/Atlas.png.import", kAtlas);
  WriteResource("Art/More/Dot.png", Picture());
  WriteResource("Note.txt", "\xEF\xBB\xBFold");
  // LoadAll takes subfolders too and gives Left, Right and Dot. The sum of 3 is Right's border 1,
  // its pivot 0 and Dot's width 2, as a picture without import settings becomes one sprite of full
  // size. A path that climbs out of the folder finds nothing, even where it leads back in. The
  // note's text comes without the three marker bytes at its start.
  RunLua(R"(
    local Stagehost = Host.Stagehost
    local sprites = Stagehost.Resources.LoadAll("art", Stagehost.Sprite)
    assertEqual(#sprites, 3)
    assertEqual(sprites[2].name .. sprites[3].name, "RightDot")
    assertEqual(sprites[2].border.x + sprites[2].pivot.x + sprites[3].rect.width, 3)
    assertEqual(Stagehost.Resources.Load("art/atlas"), sprites[1].texture)
    assertEqual(Stagehost.Resources.Load("../Resources/Note"), nil)
    local request = Stagehost.Resources.LoadAsync("note")
    assertEqual(request.asset, nil)
    waitUntil(function() return request.isDone end)
    assertEqual(request.asset.text, "old")
    assertEqual(Stagehost.StageObject.Instantiate(request.asset).bytes, request.asset.bytes)
    local node = Stagehost.StageNode("Twin")
    assertEqual(Stagehost.StageObject.Instantiate(node, node.transform).transform.parent, node.transform)
  )");
  // References left in Lua would keep Dot loaded, so they are collected before the unused assets
  // are dropped.
  Lua()->CollectGarbage();

  const Ref<Texture2D> held = Resources::Load<Texture2D>("Art/Atlas");
  const Weak<StageObject> dropped = Resources::Load("Art/More/Dot");
  Resources::UnloadUnusedAssets();
  EXPECT_FALSE(dropped);
  EXPECT_TRUE(Resources::Load<Sprite>("Art/Atlas")->texture == held);
}

TEST_F(AssetsTest, ABundleResolvesReferencesAgainstTheOpenOnes) {
  BundleWriter writer("ui");
  writer.Add("UI/Card.blueprint", kCard);
  EXPECT_THAT(writer.References(), ElementsAre("Art/Atlas.png"));
  // Finish asks which bundle holds a reference and is told "art". The four bytes before the bundle
  // are no part of it, and the offset 4 passes over them on loading.
  const std::string file = dataFolder.Write("ui", "skip" + writer.Finish([](std::string_view) {
    return std::optional<std::string>("art");
  }));

  Ref<AssetBundle> ui = AssetBundle::LoadFromFile(file, 4);
  EXPECT_FALSE(Cast<StageNode>(ui->LoadAsset("card"))->GetComponent<Probe>()->sprite);
  ExpectError("there is no Sprite");
  ui->Unload(true);

  ui = AssetBundle::LoadFromFile(file, 4);
  const Ref<AssetBundle> art = AssetBundle::LoadFromMemory(ArtBundle());
  EXPECT_THAT(art->GetAllAssetNames(), ElementsAre("art/atlas.png", "art/atlas.txt"));
  const Ref<StageNode> card = Cast<StageNode>(ui->LoadAsset("ui/CARD.blueprint"));
  EXPECT_TRUE(card == ui->LoadAsset("Card.blueprint"));
  const Weak<Probe> instance = Instantiate(*card)->GetComponent<Probe>();
  EXPECT_TRUE(instance->sprite == art->LoadAllAssets(TypeOf<Sprite>()).at(1));
  // The name "atlas" fits both the picture and the text, so the type decides. The size 3 shows
  // that the zero byte did not end the content.
  EXPECT_EQ(Cast<TextAsset>(art->LoadAsset("atlas", TypeOf<TextAsset>()))->GetBytes().size(), 3u);

  ui->Unload(false);
  const Ref<AssetRequest> inFlight = art->LoadAssetAsync("atlas.txt");
  art->Unload(true);
  // Unload(false) leaves the card alive, while Unload(true) destroys the sprite even though the
  // instance refers to it, and ends the bundle behind the held Ref.
  EXPECT_TRUE(card && instance && !instance->sprite && !art);
  Step();
  EXPECT_TRUE(inFlight->GetAsset());
}

TEST_F(AssetsTest, ABundleOpensInTheBackground) {
  kit::HttpTestServer server;
  server.Reply("/art", {.body = "xx" + ArtBundle()});
  const Ref<BundleRequest> requests[] = {
      AssetBundle::LoadFromFileAsync(dataFolder.Write("art", ArtBundle())),
      AssetBundle::LoadFromMemoryAsync(ArtBundle()),
      AssetBundle::LoadFromAddress(server.Url("/art"), 2)};
  const Ref<BundleRequest> missing = AssetBundle::LoadFromAddress(server.Url("/none"));
  for (const Ref<BundleRequest>& request : requests) {
    ASSERT_TRUE(StepUntil([&] { return request->IsDone() && missing->IsDone(); }));
    EXPECT_TRUE(request->GetBundle()->Contains("atlas"));
  }
  EXPECT_FALSE(missing->GetBundle());
  EXPECT_THAT(missing->GetError(), HasSubstr("404"));
  ExpectError("/none");
}

TEST_F(AssetsTest, NoDamageToABundleGoesUnnoticed) {
  const std::string whole = ArtBundle();
  // Every shorter length is tried, and every byte with one of its bits turned over.
  for (size_t at = 0; at < whole.size(); ++at) {
    EXPECT_FALSE(AssetBundle::LoadFromMemory(whole.substr(0, at)));
    std::string flipped = whole;
    flipped[at] ^= 0x40;
    const Ref<AssetBundle> bundle = AssetBundle::LoadFromMemory(flipped);
    // A damaged bundle may still open, but then it must give fewer than the four assets of a whole
    // one.
    EXPECT_TRUE(!bundle || bundle->LoadAllAssets().size() < 4) << at;
    // One error is for the cut file and one for the flipped one. Taking them in each round keeps
    // the count at 2.
    EXPECT_EQ(TakeErrors().size(), 2u);
  }
  // An offset this large would wrap around if a size were added to it; it must be refused like one
  // just past the end.
  EXPECT_FALSE(AssetBundle::LoadFromFile(dataFolder.Write("art", whole), UINT64_MAX));
  ExpectError("/art");
}

}  // namespace
}  // namespace ostrel::engine
