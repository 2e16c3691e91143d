#include "engine/canvas/canvas_batcher.h"
#include "engine/canvas/canvas_system.h"
#include "engine/canvas/image.h"
#include "engine/render/graphics.h"
#include "kit/canvas_test.h"
#include "kit/figure.h"

namespace ostrel {
namespace {

class BuildCounter final : public UIBehaviour, public IMeshModifier {
  OSTREL_CLASS(BuildCounter, UIBehaviour, "")

 public:
  static inline int builds = 0;
  void ModifyMesh(MeshBuilder&) override { ++builds; }
};

void BuildCounter::Describe(TypeBuilder<BuildCounter>&) {}

using CanvasBench = kit::CanvasTest;

TEST_F(CanvasBench, TwoThousandImages) {
  std::vector<Weak<Image>> images;
  for (int i = 0; i < 2000; ++i) {
    const auto node = Add("Image", {i % 50 * 4.0f, i / 50 * 2.0f, 4, 2},
                          R"({"type": "Image", "sprite": "UI/Sprites/Circle.png"})");
    node->AddComponent<BuildCounter>();
    images.push_back(node->GetComponent<Image>());
  }
  Draw();
  bench::Report("draw calls for 2,000 images of one texture", Graphics::GetDrawCalls(), 1);

  // All of the canvas's work in a frame, without the device's.
  const auto frame = [&] {
    Step();
    CanvasSystem::BatcherOf(*canvas).UpdateBatches();
  };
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

}  // namespace
}  // namespace ostrel
