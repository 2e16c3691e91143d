/*
 * Gives scripts and the engine immediate drawing, pictures of the screen, and the quality
 * settings. Requests to draw a mesh are not carried out at once: they are copied into one shared
 * DrawSource, which hands them to each pass until the frame's steps retire them. Pictures of the
 * screen are drawn into a temporary texture that is lent to a callback and released afterwards.
 * The settings are plain globals that other code reads when it needs them.
 */
#include "engine/render/graphics.h"

#include "base/scope_exit.h"
#include "engine/device/screen.h"
#include "engine/engine.h"
#include "engine/render/graphics_device.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/pipeline.h"
#include "engine/render/render_texture.h"
#include "engine/scene/frame.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

bool supportsInstancing = true;
int qualityLevel = QualitySettings::kLevelCount - 1;
AnisotropicFiltering anisotropicFiltering = AnisotropicFiltering::Enable;

/// The draws that last one frame. A picture that is taken before a frame has asked for any shows
/// those of the frame before.
class OneFrameDraws final : public DrawSource {
 public:
  static OneFrameDraws& Get() {
    static OneFrameDraws draws;
    return draws;
  }

  void Add(Mesh& mesh, Material& material, std::span<const Matrix4x4> matrices,
           const ShaderProperties* properties, int layer) {
    // The first request after a frame has ended starts again at entry 0. Until then the old
    // entries stay in place for any pass that still asks.
    if (std::exchange(isOver_, false)) count_ = 0;
    if (count_ == draws_.size()) draws_.emplace_back();
    Draw& draw = draws_[count_++];
    draw.mesh = &mesh;
    draw.material = &material;
    // Copied, so the caller's array need not outlive the call; assign reuses the memory of the
    // entry.
    draw.matrices.assign(matrices.begin(), matrices.end());
    draw.layer = layer;
    if (properties) {
      draw.properties = *properties;
    } else {
      // The entry may be left from an earlier frame, whose values would otherwise leak into this
      // draw.
      draw.properties.Clear();
    }
  }

  void Collect(DrawList& list) override {
    // Entries from `count_` on are leftovers waiting to be overwritten or dropped.
    for (const Draw& draw : std::span(draws_).first(count_)) {
      if (!draw.mesh || !draw.material || !list.SeesLayer(draw.layer)) continue;
      // Transforming the zero vector gives the first instance's position, which stands for all of
      // them in sorting. `front` needs at least one matrix, which DrawMeshInstanced ensures. The
      // batch points into this entry, so nothing may be added while the pass runs.
      list.Add({0, draw.material->GetRenderQueue(), draw.matrices.front().MultiplyPoint3x4({})},
               {.geometry = &draw.mesh->GetGeometry(),
                .material = draw.material.Get(),
                .properties = &draw.properties,
                .instances = draw.matrices});
    }
  }

 private:
  // Holds references to the mesh and the material, so a request does not depend on the caller
  // keeping them.
  struct Draw {
    Ref<Mesh> mesh;
    Ref<Material> material;
    std::vector<Matrix4x4> matrices;
    ShaderProperties properties;
    int layer = 0;
  };

  OneFrameDraws() {
    SetDrawn(true);
    // These functions run long after the constructor has returned; calling Get from within it
    // would re-enter the static's initialization.
    Frame::AddStep(Phase::Sound, [] { Get().Expire(); });
    Frame::AddStep(Phase::EndOfFrame, [] { Get().isOver_ = true; });
    // Lets go of meshes and materials at shutdown, rather than when statics are destroyed.
    Engine::AtShutdown([] { Get().DropFrom(0); });
  }

  // If `isOver_` is still set, nothing was requested since the last frame ended and all entries
  // go. Otherwise only the surplus goes: with 5 draws in the last frame and 2 in this one, the
  // last 3 are dropped.
  void Expire() { DropFrom(isOver_ ? 0 : count_); }
  // Sets `count_` along with the size, so the count never points past the entries.
  void DropFrom(size_t index) { draws_.resize(count_ = index); }

  // The entries are written over from frame to frame, so that their arrays are not made anew.
  std::vector<Draw> draws_;
  size_t count_ = 0;
  bool isOver_ = false;
};

/// Hands a picture of the screen to `use`.
template <class Use>
auto WithScreen(bool withUI, Use use) {
  const auto screen = RenderTexture::GetTemporary(Screen::GetWidth(), Screen::GetHeight(), 24);
  // Runs after `use` has produced its result, and also when it throws. The callback must therefore
  // not keep the texture.
  const ScopeExit release([&] { RenderTexture::ReleaseTemporary(screen); });
  Pipeline::DrawScreen(screen.Get(), withUI);
  return use(*screen);
}

}  // namespace

void Graphics::Blit(Texture& source, RenderTexture& destination, Material* material) {
  Pipeline::CatchUp(source);
  const Ref<Material> copy = Material::BuiltIn("Hidden/Copy");
  GraphicsDevice& device = GraphicsDevice::Get();
  // GL leaves the result undefined when a texture is read while it is drawn into, so a blit onto
  // itself takes the longer way below.
  if (&source != &destination)
    return device.Blit(source, destination, material ? *material : *copy);
  // A plain copy of a texture onto itself would change nothing.
  if (!material) return;

  // Takes the destination's format, so that half float values survive the detour, and no depth
  // buffer, as a copy needs none.
  const auto scratch = RenderTexture::GetTemporary(source.GetWidth(), source.GetHeight(), 0,
                                                   destination.GetFormat());
  const ScopeExit release([&] { RenderTexture::ReleaseTemporary(scratch); });
  device.Blit(source, *scratch, *copy);
  device.Blit(*scratch, destination, *material);
}

void Graphics::DrawMesh(Mesh& mesh, const Matrix4x4& matrix, Material& material, int layer,
                        const MaterialPropertyBlock* properties) {
  // The span covers a single matrix that belongs to the caller, which is enough because Add copies
  // it before returning.
  DrawMeshInstanced(mesh, material, {&matrix, 1}, properties, layer);
}

void Graphics::DrawMeshInstanced(Mesh& mesh, Material& material,
                                 std::span<const Matrix4x4> matrices,
                                 const MaterialPropertyBlock* properties, int layer) {
  // An empty request is dropped here because Collect reads the first matrix.
  if (!matrices.empty()) OneFrameDraws::Get().Add(mesh, material, matrices, properties, layer);
}

bool Graphics::GetSupportsInstancing() { return supportsInstancing; }
void Graphics::SetSupportsInstancing(bool supports) { supportsInstancing = supports; }

void Graphics::DrawFrame(RenderTexture& target, bool withUI) {
  WithScreen(withUI, [&](RenderTexture& screen) { Blit(screen, target); });
}

Ref<Texture2D> Graphics::ReadScreen() {
  return WithScreen(true, [](RenderTexture& screen) { return screen.ReadPixels(); });
}

int Graphics::GetDrawCalls() { return Pipeline::DrawCalls(); }
bool Graphics::HasDevice() { return GraphicsDevice::Exists(); }

void Graphics::Describe(TypeBuilder<Graphics>& type) {
  const auto drawInstanced = [](Mesh& mesh, Material& material,
                                const std::vector<Matrix4x4>& matrices,
                                const MaterialPropertyBlock* properties, int layer) {
    // Scripts pass a vector, which converts to the span that the real method takes.
    DrawMeshInstanced(mesh, material, matrices, properties, layer);
  };
  type.StaticMethod("Blit", &Blit).Defaults(nullptr);
  // The defaults fill the last parameters: layer 0 and no properties.
  type.StaticMethod("DrawMesh", &DrawMesh).Defaults(0, nullptr);
  type.StaticMethod("DrawMeshInstanced", drawInstanced).Defaults(nullptr, 0);
  type.StaticMethod("DrawFrame", &DrawFrame).Defaults(true);
  type.StaticMethod("ReadScreen", &ReadScreen)
      .StaticProperty("supportsInstancing", &GetSupportsInstancing, &SetSupportsInstancing)
      .StaticProperty("drawCalls", &GetDrawCalls);
}

int QualitySettings::GetQualityLevel() { return qualityLevel; }

void QualitySettings::SetQualityLevel(int index) {
  // Tested before anything is stored, so a refused index leaves both settings as they were.
  if (index < 0 || index >= kLevelCount) {
    Throw(ErrorKind::Argument, "there is no quality preset " + std::to_string(index));
  }
  qualityLevel = index;
  // Presets 0 and 1 switch filtering off and higher ones enable it. This overwrites a value set by
  // hand, so choose the level first and adjust the filtering afterwards.
  anisotropicFiltering = index < 2 ? AnisotropicFiltering::Disable : AnisotropicFiltering::Enable;
}

AnisotropicFiltering QualitySettings::GetAnisotropicFiltering() { return anisotropicFiltering; }

void QualitySettings::SetAnisotropicFiltering(AnisotropicFiltering filtering) {
  anisotropicFiltering = filtering;
}

void QualitySettings::Describe(TypeBuilder<QualitySettings>& type) {
  type.StaticMethod("GetQualityLevel", &GetQualityLevel)
      .StaticMethod("SetQualityLevel", &SetQualityLevel)
      .StaticProperty("anisotropicFiltering", &GetAnisotropicFiltering, &SetAnisotropicFiltering);
}

}  // namespace ostrel::engine
