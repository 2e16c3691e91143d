/*
 * Turns draw batches into OpenGL ES calls. A caller sets a target, may clear it, and then draws.
 * Each draw picks the program for the material's keywords, binds the geometry and sends it if it
 * has changed, then sets uniforms, instance data and blend and depth state before the call goes
 * out. Programs and buffers are made on first use and kept on the shader or geometry that they
 * belong to. OpenGL keeps its state between calls, so several steps here undo what an earlier draw
 * may have left behind.
 */
#include "engine/render/graphics_device.h"

#include <algorithm>
#include <cstddef>
#include <map>

#include "engine/render/device_texture.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader_program.h"
#include "engine/render/surface.h"
#include "engine/scene/game_time.h"

namespace ostrel::engine {
namespace {

using Role = ShaderProgram::Uniform::Role;

// Far enough out that no ordinary position is clipped, so a shader can test against a rectangle
// even when there is none.
constexpr float kUnclipped = 1e9f;

struct Channel {
  GLint size;
  GLenum type;
  size_t offset;
};

// The place in this list is the attribute location, so position is 0, color is 3 and uv3 is 7.
// Vertex shaders depend on that order.
constexpr Channel kVertexChannels[] = {
    {3, GL_FLOAT, offsetof(UIVertex, position)}, {3, GL_FLOAT, offsetof(UIVertex, normal)},
    {4, GL_FLOAT, offsetof(UIVertex, tangent)},  {4, GL_UNSIGNED_BYTE, offsetof(UIVertex, color)},
    {4, GL_FLOAT, offsetof(UIVertex, uv0)},      {4, GL_FLOAT, offsetof(UIVertex, uv1)},
    {4, GL_FLOAT, offsetof(UIVertex, uv2)},      {4, GL_FLOAT, offsetof(UIVertex, uv3)},
};

// While a buffer is bound, OpenGL takes the pointer argument as a count of bytes from the buffer's
// start.
const void* BufferOffset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

class DeviceShader final : public Object {
 public:
  // One program for each set of enabled keywords. A std::map does not move its elements, so
  // references to a program stay valid as variants are added.
  std::map<uint32_t, ShaderProgram> variants;
};

class DeviceGeometry final : public Object {
 public:
  DeviceGeometry() { glGenBuffers(2, buffers_); }
  ~DeviceGeometry() override {
    // This may run after the surface has closed, when there is no context left to call.
    if (Surface::IsOpen()) glDeleteBuffers(2, buffers_);
  }

  void Bind() const {
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    for (GLuint location = 0; const Channel& channel : kVertexChannels) {
      glEnableVertexAttribArray(location);
      glVertexAttribDivisor(location, 0);
      // The bytes of the color are normalized, so 255 reaches the shader as 1.0, while floats pass
      // as they are. The pointer refers to the array buffer bound at this moment.
      glVertexAttribPointer(location++, channel.size, channel.type, channel.type != GL_FLOAT,
                            sizeof(UIVertex), BufferOffset(channel.offset));
    }
  }

  // Writes into whatever buffers are bound, so Bind has to come first.
  void Upload(const Geometry& geometry) {
    const std::span vertices(geometry.vertices);
    const std::span indices(geometry.indices);
    // One index past the vertices makes the whole geometry undrawable: indexes {0, 1, 3} with 3
    // vertices give a count of 0, and Draw then skips it. The test for empty comes first because
    // max needs at least one element.
    const bool isSound = !indices.empty() && std::ranges::max(indices) < vertices.size();
    indexCount = isSound ? static_cast<uint32_t>(indices.size()) : 0;
    glBufferData(GL_ARRAY_BUFFER, vertices.size_bytes(), vertices.data(), GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size_bytes(), indices.data(), GL_DYNAMIC_DRAW);
  }

  uint32_t indexCount = 0;

 private:
  GLuint buffers_[2] = {};
};

void Switch(GLenum feature, bool isOn) { isOn ? glEnable(feature) : glDisable(feature); }

void SetBlending(BlendMode mode) {
  Switch(GL_BLEND, mode != BlendMode::Opaque);
  // Both this mode and Multiply leave the target's alpha as it was and change only its colour.
  if (mode == BlendMode::Additive)
    return glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  if (mode == BlendMode::Multiply)
    return glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
  // Alpha scales the source colour by its alpha, while the remaining mode takes it as already
  // multiplied. Alpha itself adds up as coverage: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
  glBlendFuncSeparate(mode == BlendMode::Alpha ? GL_SRC_ALPHA : GL_ONE, GL_ONE_MINUS_SRC_ALPHA,
                      GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void SetState(const Material& material, bool overwrites) {
  const Shader& shader = *material.GetShader();
  // A material of an opaque shader fades by moving into a transparent queue.
  const bool fades = shader.blend == BlendMode::Opaque &&
                     shader.renderQueue <= DrawOrder::kLastOpaqueQueue &&
                     material.GetRenderQueue() > DrawOrder::kLastOpaqueQueue;
  SetBlending(overwrites ? BlendMode::Opaque : fades ? BlendMode::Alpha : shader.blend);
  // Without the depth test OpenGL writes no depth either, so a blit leaves the depth alone
  // whatever the mask says.
  Switch(GL_DEPTH_TEST, !overwrites);
  // A shader that ignores depth gets GL_ALWAYS instead of a disabled test, because disabling it
  // would also stop its depth writes.
  glDepthFunc(shader.depthTest ? GL_LEQUAL : GL_ALWAYS);
  glDepthMask(shader.depthWrite);
  Switch(GL_CULL_FACE, !overwrites && shader.cull != CullMode::Off);
  glCullFace(shader.cull == CullMode::Front ? GL_FRONT : GL_BACK);
}

// The batch's own block wins over the material, and the material over the global values. Null
// means that none of them has the property.
const ShaderProperties::Entry* FindProperty(const DrawBatch& batch, PropertyId id) {
  const ShaderProperties::Entry* entry = batch.properties ? batch.properties->Find(id) : nullptr;
  if (!entry) entry = batch.material->Find(id);
  return entry ? entry : Shader::Globals().Find(id);
}

Vector4 ValueOf(const DrawBatch& batch, PropertyId id, Vector4 fallback = {}) {
  const ShaderProperties::Entry* entry = FindProperty(batch, id);
  return entry ? entry->value : fallback;
}

Vector4 Bounds(const std::optional<Rect>& rect) {
  if (!rect) return {-kUnclipped, -kUnclipped, kUnclipped, kUnclipped};
  return {rect->x, rect->y, rect->XMax(), rect->YMax()};
}

// A texture of 256 by 128 gives {1/256, 1/128, 256, 128}.
Vector4 TexelSize(const Texture& texture) {
  const float width = texture.GetWidth();
  const float height = texture.GetHeight();
  return {1 / width, 1 / height, width, height};
}

// A uniform narrower than four floats takes the leading components. Types not listed are left
// untouched.
void SetUniform(const ShaderProgram::Uniform& uniform, Vector4 value) {
  switch (uniform.type) {
    case GL_FLOAT:
    case GL_BOOL:
      return glUniform1f(uniform.location, value.x);
    case GL_FLOAT_VEC2:
      return glUniform2f(uniform.location, value.x, value.y);
    case GL_FLOAT_VEC3:
      return glUniform3f(uniform.location, value.x, value.y, value.z);
    case GL_FLOAT_VEC4:
      return glUniform4f(uniform.location, value.x, value.y, value.z, value.w);
    default:
      return;
  }
}

// A divisor of 1 moves the attribute on once per instance instead of once per vertex. It reads
// from the bound array buffer, and a stride of 0 means tightly packed.
void PointAtInstances(GLuint location, GLint floats, size_t stride, size_t offset) {
  glEnableVertexAttribArray(location);
  glVertexAttribDivisor(location, 1);
  glVertexAttribPointer(location, floats, GL_FLOAT, GL_FALSE, stride, BufferOffset(offset));
}

Ref<Geometry> MakeQuad() {
  auto quad = New<Geometry>();
  for (const Vector2 corner : {Vector2{0, 0}, {0, 1}, {1, 1}, {1, 0}}) {
    UIVertex& vertex = quad->vertices.emplace_back();
    // Maps 0..1 to -1..1, so the corner {1, 0} lands at {1, -1} and keeps {1, 0} as its texture
    // coordinate. The corners run clockwise, which is the front.
    vertex.position = {corner.x * 2 - 1, corner.y * 2 - 1};
    vertex.uv0 = {corner.x, corner.y};
  }
  quad->indices = {0, 1, 2, 0, 2, 3};
  return quad;
}

}  // namespace

GraphicsDevice::GraphicsDevice() : quad_(MakeQuad()) {
  glGenBuffers(1, &instanceBuffer_);
  // Clockwise triangles face the viewer. The choice of culled face in SetState relies on this.
  glFrontFace(GL_CW);
  glDisable(GL_DITHER);
}

GraphicsDevice& GraphicsDevice::Get() {
  // Has to come before the static, whose constructor already calls OpenGL and needs the context.
  Surface::Open();
  static GraphicsDevice device;
  return device;
}

bool GraphicsDevice::Exists() { return Surface::IsOpen(); }

void GraphicsDevice::SetTarget(RenderTexture* target) {
  // Remembered for KeepAlpha and for SampledTexture, which must not hand out the texture being
  // drawn into.
  target_ = target;
  const Vector2Int size =
      target ? Vector2Int{target->GetWidth(), target->GetHeight()} : Surface::PixelSize();
  glBindFramebuffer(GL_FRAMEBUFFER, target ? DeviceTexture::Framebuffer(*target) : 0);
  glViewport(0, 0, size.x, size.y);
  // Undoes an earlier KeepAlpha, which would otherwise also hold back the alpha of clears and
  // draws on the new target.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GraphicsDevice::KeepAlpha() {
  // The window has no alpha, and a partial mask costs some devices their fast paths.
  if (target_) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
}

void GraphicsDevice::Clear(std::optional<Color> color) {
  if (color) glClearColor(color->r, color->g, color->b, color->a);
  // glClear obeys the depth mask, and the last draw may have switched it off. Without this the old
  // depth would stay.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT | (color ? GL_COLOR_BUFFER_BIT : 0));
}

// A batch that lacks geometry, material, shader, a working program or indexes in range is skipped
// silently and not counted.
void GraphicsDevice::Draw(const DrawBatch& batch, const DrawView& view) {
  if (!batch.geometry || !batch.material || !batch.material->GetShader()) return;
  const ShaderProgram& program = ProgramOf(*batch.material);
  const uint32_t available = BindGeometry(*batch.geometry);
  // Besides skipping empty ranges, this keeps the unsigned subtraction below from wrapping around.
  if (!program.name || batch.firstIndex >= available) return;

  glUseProgram(program.name);
  SetUniforms(program, batch, view);
  SetInstances(program, batch);
  SetState(*batch.material, view.overwrites);
  // The count is cut to what the geometry holds: with 300 indexes available, a batch of 600 from
  // index 90 draws 210, starting at byte 360. Without an instance list one instance is drawn.
  glDrawElementsInstanced(GL_TRIANGLES, std::min(batch.indexCount, available - batch.firstIndex),
                          GL_UNSIGNED_INT, BufferOffset(batch.firstIndex * sizeof(uint32_t)),
                          std::max<size_t>(batch.instances.size(), 1));
  // Left on, these arrays would still point into the instance buffer when another program draws.
  for (const auto& value : program.instanceValues) glDisableVertexAttribArray(value.location);
  ++drawCalls_;
}

// The source stands in for the main texture, ahead of the material's own. A source that is also
// the destination would be sampled as white, so the caller has to pass a copy.
void GraphicsDevice::Blit(Texture& source, RenderTexture& destination, Material& material) {
  SetTarget(&destination);
  Draw({.geometry = quad_.Get(), .material = &material, .texture = &source}, {{}, {}, true});
}

Ref<Texture2D> GraphicsDevice::Read(RenderTexture& texture) {
  SetTarget(&texture);
  auto picture = New<Texture2D>(texture.GetWidth(), texture.GetHeight());
  // Reads from the framebuffer that SetTarget has just bound. With four bytes per pixel, rows meet
  // the default pack alignment of 4 and have no padding.
  glReadPixels(0, 0, texture.GetWidth(), texture.GetHeight(), GL_RGBA, GL_UNSIGNED_BYTE,
               picture->EditPixels().data());
  picture->Apply();
  return picture;
}

const ShaderProgram& GraphicsDevice::ProgramOf(const Material& material) {
  Shader& shader = *material.GetShader();
  uint32_t keywords = 0;
  // Bit i stands for the shader's keyword i: with the first and third enabled, the key is 1 + 4 =
  // 5. Keywords that the shader does not declare have no effect, nor do those past the 32 bits.
  for (size_t i = 0; i < std::min<size_t>(shader.keywords.size(), 32); ++i) {
    if (material.IsKeywordEnabled(shader.keywords[i])) keywords |= 1u << i;
  }
  if (shader.deviceCopy_.IsEmpty()) shader.deviceCopy_ = New<DeviceShader>();
  auto& variants = static_cast<DeviceShader&>(*shader.deviceCopy_).variants;
  // try_emplace builds a program only when the key is new. One without a name stays in the map as
  // well, so Draw skips it without building it again.
  return variants.try_emplace(keywords, shader, keywords).first->second;
}

uint32_t GraphicsDevice::BindGeometry(Geometry& geometry) {
  if (geometry.deviceCopy_.IsEmpty()) geometry.deviceCopy_ = New<DeviceGeometry>();
  auto& copy = static_cast<DeviceGeometry&>(*geometry.deviceCopy_);
  // Binding comes before the upload, which writes to the bound buffers. Clearing the flag keeps
  // unchanged geometry from being sent with each draw.
  copy.Bind();
  if (std::exchange(geometry.isChanged_, false)) copy.Upload(geometry);
  return copy.indexCount;
}

// Draws always get a texture: white takes the place of one that is missing, destroyed or the
// current target.
Texture& GraphicsDevice::SampledTexture(const DrawBatch& batch, PropertyId id) const {
  Texture* texture = id == PropertyId::MainTexture() ? batch.texture : nullptr;
  if (!texture) {
    if (const ShaderProperties::Entry* entry = FindProperty(batch, id))
      texture = entry->texture.Get();
  }
  // A texture cannot be read while it is drawn into.
  const bool isUsable = texture && !texture->IsDestroyed() && target_ != texture;
  return isUsable ? *texture : *Texture2D::White();
}

void GraphicsDevice::SetUniforms(const ShaderProgram& program, const DrawBatch& batch,
                                 const DrawView& view) {
  GLint unit = 0;
  for (const ShaderProgram::Uniform& uniform : program.uniforms) {
    switch (uniform.role) {
      case Role::Value:
        SetUniform(uniform, ValueOf(batch, uniform.id));
        break;
      case Role::Texture:
        // Selects the unit before binding, since a bind goes to the active unit. Units are handed
        // out in the order of the uniforms, from 0.
        glActiveTexture(GL_TEXTURE0 + unit);
        DeviceTexture::Bind(SampledTexture(batch, uniform.id));
        glUniform1i(uniform.location, unit++);
        break;
      case Role::TextureTransform:
        // The fallback is a scale of 1 and an offset of 0, which leaves the coordinates as they
        // are.
        SetUniform(uniform, ValueOf(batch, uniform.id, {1, 1, 0, 0}));
        break;
      case Role::TexelSize:
        // Asks for the texture that is really sampled, so the size also fits when white has
        // replaced it.
        SetUniform(uniform, TexelSize(SampledTexture(batch, uniform.id)));
        break;
      case Role::ViewProjection:
        glUniformMatrix4fv(uniform.location, 1, GL_FALSE, view.viewProjection.m);
        break;
      case Role::CameraPosition:
        SetUniform(uniform, {view.cameraPosition.x, view.cameraPosition.y, view.cameraPosition.z});
        break;
      case Role::ClipRect:
        SetUniform(uniform, Bounds(batch.clipRect));
        break;
      case Role::Time:
        SetUniform(uniform, {Time::Now()});
        break;
    }
  }
}

// A single draw is one instance, so that every shader serves for both.
void GraphicsDevice::SetInstances(const ShaderProgram& program, const DrawBatch& batch) {
  const auto matrices =
      batch.instances.empty() ? std::span(&batch.localToWorld, 1) : batch.instances;
  const size_t valueBytes = matrices.size() * sizeof(float);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // The matrices come first, then one packed float array per instanced value. Ten instances with
  // two values take 640 + 2 * 40 = 720 bytes, with the arrays at 640 and 680. Allocating anew with
  // null lets the driver avoid waiting for draws that still use the old storage.
  glBufferData(GL_ARRAY_BUFFER, matrices.size_bytes() + program.instanceValues.size() * valueBytes,
               nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, matrices.size_bytes(), matrices.data());
  // An attribute holds at most four floats, so a matrix takes four locations in a row, one per
  // column, at bytes 0, 16, 32 and 48.
  for (GLuint column = 0; column < 4; ++column) {
    PointAtInstances(ShaderProgram::kModelLocation + column, 4, sizeof(Matrix4x4),
                     column * sizeof(Vector4));
  }

  size_t offset = matrices.size_bytes();
  for (const auto& [id, location] : program.instanceValues) {
    const ShaderProperties::Entry* entry = FindProperty(batch, id);
    // A list shorter than the instance count is not used, as the draw would read past it. The
    // offset moves on only when an array was written.
    if (entry && entry->floats.size() >= matrices.size()) {
      glBufferSubData(GL_ARRAY_BUFFER, offset, valueBytes, entry->floats.data());
      PointAtInstances(location, 1, 0, offset);
      offset += valueBytes;
    } else {
      // With the array off, OpenGL gives every instance the constant set here.
      glDisableVertexAttribArray(location);
      glVertexAttrib1f(location, entry ? entry->value.x : 0);
    }
  }
}

}  // namespace ostrel::engine
