/*
 * Counts the draw calls and the allocations of a frame in which 1,000 instanced figures with
 * shadows stand before a camera.
 */
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "kit/engine_test.h"
#include "kit/figure.h"
#include "kit/pixels.h"
#include "presentation/crowd/gpu_skinning.h"

namespace ostrel::presentation {
namespace {

using CrowdBench = kit::EngineTest;

TEST_F(CrowdBench, AThousandWithShadows) {
  const auto mesh = New<Mesh>();
  mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  mesh->SetTriangles({0, 1, 2});
  const auto material = New<Material>(Shader::Find("Skinning/Instanced"));
  material->enableInstancing = true;
  StageNode::Create()->AddComponent<Camera>();
  const auto crowd = StageNode::Create()->AddComponent<GPUSkinAndInstancing>();
  crowd->Init(1000, mesh, material, *crowd->GetTransform());
  crowd->SetShadow(mesh, material);
  // The figures stand in slanted rows of 40: the division for z is in floats, so i = 41 lands at x
  // = -19 and z = 6.025.
  for (int i = 0; i < 1000; ++i)
    crowd->Set(i, {i % 40 - 20.0f, -2, 5 + i / 40.0f}, {}, i, 1, false);

  Step(2);
  kit::Picture::OfScreen();
  // Drawn one at a time, the figures and their shadows would need 2,000 calls.
  bench::Report("draw calls of a crowd of 1,000 with shadows", Graphics::GetDrawCalls(), 2);
  bench::Report("allocations in a frame of it", bench::CountAllocations([&] { Step(); }), 0);
}

}  // namespace
}  // namespace ostrel::presentation
