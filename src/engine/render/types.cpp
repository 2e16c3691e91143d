/*
 * Registers the render types for reflection and ties three file endings to their importers.
 * Shaders have an importer of their own, while materials and meshes are JSON, read member by
 * member into a new object.
 */
#include "engine/render/types.h"

#include "base/text.h"
#include "engine/assets/serialization.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particles.h"
#include "engine/render/render_pass.h"
#include "reflect/registry.h"

namespace ostrel::engine {
namespace {

template <class T>
Ref<StageObject> ImportMembers(ImportContext& file) {
  auto asset = New<T>();
  // A byte order mark is not part of JSON, so it is taken off before the parse. The file is passed
  // on along with the parsed members.
  ReadMembers(Json::Parse(WithoutBom(file.Bytes())), *asset, &file);
  return asset;
}

}  // namespace

void RegisterRenderTypes() {
  Register<Shader, BlendMode, CullMode, Material, MaterialPropertyBlock, Mesh, BoneWeight>();
  Register<Camera, CameraClearFlags, RenderTexture, RenderTextureFormat, RenderTextureDescriptor>();
  Register<Renderer, MeshRenderer, SpriteRenderer, SpriteDrawMode, LineRenderer>();
  Register<ParticleSystem, ParticleSystemRenderer, TrailRenderer>();
  Register<Graphics, QualitySettings, AnisotropicFiltering, CommandBuffer, RenderPass>();

  RegisterImporter(".shader", &Shader::Import);
  RegisterImporter(".material", &ImportMembers<Material>);
  RegisterImporter(".mesh", &ImportMembers<Mesh>);
}

}  // namespace ostrel::engine
