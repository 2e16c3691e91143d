/*
 * Checks and creates render textures, lends them from a pool and reads them back. A loan marks its
 * texture and raises a shared count; giving it back, or destroying it while lent, lowers the count
 * once. Returned textures wait among the spares, stamped with their frame, until a request of the
 * same size, depth and format takes them or they grow too old.
 */
#include "engine/render/render_texture.h"

#include <algorithm>

#include "base/text.h"
#include "engine/engine.h"
#include "engine/render/graphics.h"
#include "engine/render/graphics_device.h"
#include "engine/render/pipeline.h"
#include "engine/scene/frame.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

constexpr int kMaxSide = 8192;
constexpr int kSpareFrames = 15;

struct Spare {
  Ref<RenderTexture> texture;
  int sinceFrame;
};

std::vector<Spare>& Spares() {
  static std::vector<Spare> spares;
  return spares;
}

int temporariesInUse = 0;

// A spare given back in frame 100 is still kept in frame 115 and can go from 116 on.
void DropOldSpares() {
  std::erase_if(Spares(), [](const Spare& spare) {
    return !spare.texture || Time::FrameCount() - spare.sinceFrame > kSpareFrames;
  });
}

Ref<RenderTexture> TakeSpare(int width, int height, int depth, RenderTextureFormat format) {
  const auto found = std::ranges::find_if(Spares(), [&](const Spare& spare) {
    const RenderTexture& texture = *spare.texture;
    return spare.texture && texture.GetWidth() == width && texture.GetHeight() == height &&
           texture.GetDepth() == depth && texture.GetFormat() == format;
  });
  if (found == Spares().end()) return nullptr;
  // Moved out first, because the erase destroys the entry.
  Ref<RenderTexture> texture = std::move(found->texture);
  Spares().erase(found);
  // The last borrower may have changed these. The picture is left as it was.
  texture->filterMode = FilterMode::Bilinear;
  texture->wrapMode = TextureWrapMode::Clamp;
  texture->useMipMap = false;
  return texture;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : width_(width), height_(height), depth_(depth), format_(format) {
  if (std::min(width, height) < 1 || std::max(width, height) > kMaxSide) {
    Throw(ErrorKind::Argument, fmt::format("a render texture cannot be {} x {}", width, height));
  }
}

RenderTexture::~RenderTexture() {
  // A texture dropped without being given back still leaves the count.
  if (isOnLoan_) --temporariesInUse;
}

Ref<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth,
                                               RenderTextureFormat format) {
  Ref<RenderTexture> texture = TakeSpare(width, height, depth, format);
  if (!texture) texture = New<RenderTexture>(width, height, depth, format);
  texture->isOnLoan_ = true;
  ++temporariesInUse;
  return texture;
}

void RenderTexture::ReleaseTemporary(const Ref<RenderTexture>& texture) {
  // The exchange clears the mark, so a second release of the same texture stops here and cannot
  // put it among the spares twice.
  if (texture.IsEmpty() || !std::exchange(texture->isOnLoan_, false)) return;
  --temporariesInUse;
  // The count is lowered by now, but nothing joins the pool during shutdown.
  if (Engine::IsShuttingDown()) return;
  Spares().push_back({texture, Time::FrameCount()});
  Frame::AddStep(Phase::EndOfFrame, &DropOldSpares);
}

int RenderTexture::GetTemporariesInUse() { return temporariesInUse; }

Ref<Texture2D> RenderTexture::ReadPixels() {
  Pipeline::CatchUp(*this);
  if (format_ == RenderTextureFormat::Default) return GraphicsDevice::Get().Read(*this);
  // Bytes are the one form that every device can read back.
  const auto bytes = New<RenderTexture>(width_, height_);
  Graphics::Blit(*this, *bytes);
  // The copy has the Default format, so this call goes one level deep and no further.
  return bytes->ReadPixels();
}

void RenderTexture::Describe(TypeBuilder<RenderTexture>& type) {
  type.Constructor<int, int, int, RenderTextureFormat>().Defaults(0, RenderTextureFormat::Default);
  type.StaticMethod("GetTemporary", &GetTemporary).Defaults(0, RenderTextureFormat::Default);
  type.StaticMethod("ReleaseTemporary", &ReleaseTemporary)
      .StaticProperty("temporariesInUse", &GetTemporariesInUse)
      .Property("depth", &RenderTexture::GetDepth)
      .Property("format", &RenderTexture::GetFormat)
      .Method("IsCreated", &RenderTexture::IsCreated)
      .Method("Release", &RenderTexture::Release)
      .Method("ReadPixels", &RenderTexture::ReadPixels);
}

}  // namespace ostrel::engine
