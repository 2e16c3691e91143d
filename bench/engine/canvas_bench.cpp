/*
 * Measures the canvas with many images, mostly unchanged, and with texts whose glyphs do not fit
 * the glyph texture together. Both tests let the canvas settle before they measure, so the figures
 * leave out the first build. The image test reads static counters of draw calls and mesh builds,
 * and the text test reads the font's atlas revision before and after.
 */
#include "base/text.h"
#include "engine/canvas/canvas_batcher.h"
#include "engine/canvas/canvas_system.h"
#include "engine/canvas/font.h"
#include "engine/canvas/image.h"
#include "engine/render/graphics.h"
#include "kit/canvas_test.h"
#include "kit/figure.h"

namespace ostrel {
namespace {

class BuildCounter final : public UIBehaviour, public IMeshModifier {
  OSTREL_CLASS(BuildCounter, UIBehaviour, "")

 public:
  // One count for the modifiers of all nodes, so a test sets it to zero before the frame that it
  // looks at.
  static inline int builds = 0;
  void ModifyMesh(MeshBuilder&) override { ++builds; }
};

void BuildCounter::Describe(TypeBuilder<BuildCounter>&) {}

class CanvasBench : public kit::CanvasTest {
 protected:
  /// All of the canvas's work in a frame, without the device's.
  void StepCanvas() {
    Step();
    CanvasSystem::BatcherOf(*canvas).UpdateBatches();
  }
};

TEST_F(CanvasBench, TwoThousandImages) {
  std::vector<Weak<Image>> images;
  for (int i = 0; i < 2000; ++i) {
    // A grid of 50 columns and 40 rows whose cells touch without overlapping. The division is
    // between integers: image 1234 is in column 34 and row 24, at 136, 48.
    const auto node = Add("Image", {i % 50 * 4.0f, i / 50 * 2.0f, 4, 2},
                          R"({"type": "Image", "sprite": "UI/Sprites/Circle.png"})");
    node->AddComponent<BuildCounter>();
    images.push_back(node->GetComponent<Image>());
  }
  Draw();
  bench::Report("draw calls for 2,000 images of one texture", Graphics::GetDrawCalls(), 1);

  const auto frame = [&] { StepCanvas(); };
  // Does what drawing has left to do, so that the counted frame starts from a settled canvas.
  frame();
  BuildCounter::builds = 0;
  const size_t allocations = bench::CountAllocations(frame);
  bench::Report("allocations in a frame of an unchanged canvas", allocations, 0);
  bench::Report("meshes built in it", BuildCounter::builds, 0);

  bench::Compare(
      "changing one graphic of 2,000 / changing all", 0.1,
      [&] {
        images[1000]->SetVerticesDirty();
        frame();
      },
      [&] {
        for (const auto& image : images) image->SetVerticesDirty();
        frame();
      });
}

TEST_F(CanvasBench, TextsThatOverfillTheGlyphTexture) {
  Font::SetDefault(nullptr);
  const auto show = [&](int size) {
    std::vector<Weak<StageNode>> texts;
    for (int i = 0; i < 10; ++i) {
      std::u16string characters;
      // The ten texts share no character, so 300 different glyphs are needed: text 2 starts at
      // U+4E3C, 60 after the first.
      for (int j = 0; j < 30; ++j) characters.push_back(static_cast<char16_t>(0x4E00 + 30 * i + j));
      texts.push_back(Add("Text", {0, 1000.0f * i, 30.0f * size, 1.2f * size},
                          fmt::format(R"({{"type": "Text", "text": "{}", "fontSize": {}}})",
                                      ToUtf8(characters), size)));
    }
    Step(3);
    return texts;
  };
  const auto frame = [&] { StepCanvas(); };
  // What the texts need at once is over twice what the largest texture holds.
  const auto large = show(800);
  // Read once the texts have been shown, so that only restarts during the measured frames count.
  const uint32_t revision = Font::Default()->AtlasRevision();
  const double largeFrame = bench::Measure(frame);
  const uint32_t restarts = Font::Default()->AtlasRevision() - revision;
  // The large texts have to be gone before the small ones are timed, or both would be in that
  // frame.
  for (const auto& text : large) StageObject::Destroy(text);
  Step();

  show(20);
  const double smallFrame = bench::Measure(frame);
  bench::Report("a frame of ten texts of 30 characters at 800 px / at 20 px",
                largeFrame / smallFrame, 2);
  bench::Report("glyph textures started afresh in those frames", restarts, 0);
}

}  // namespace
}  // namespace ostrel
