/*
 * Turns renderers into draw batches. Collect checks the layer and calls the subclass's Submit,
 * which builds or picks geometry and calls Draw; Draw then adds the batch to the list once per
 * material. Materials stay shared until GetMaterial or GetMaterials swaps them for copies, which
 * the renderer remembers by weak references. Sprites and lines keep their own geometry: a sprite's
 * is rebuilt when its vertices change, a line's on each Submit, because it turns toward the
 * camera.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <array>

#include "engine/math/scalar.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

constexpr std::string_view kSpriteShader = "Sprites/Default";
constexpr int kMaxLinePositions = 1'000'000;

/// Joins the vertices, which lie row by row, into quads.
void IndexGrid(Geometry& geometry, uint32_t columns) {
  // With 4 columns and 16 vertices, i runs to 11 and skips 3, 7 and 11, the row ends, which leaves
  // 9 quads. The first is 0, 4, 5 and 0, 5, 1.
  geometry.indices.clear();
  for (uint32_t i = 0; i + columns < geometry.vertices.size(); ++i) {
    if ((i + 1) % columns == 0) continue;
    geometry.indices.insert(geometry.indices.end(),
                            {i, i + columns, i + columns + 1, i, i + columns + 1, i + 1});
  }
  // Covers the vertices too, so callers fill them before calling.
  geometry.MarkChanged();
}

/// The four cuts across one axis of a sliced sprite. Borders that do not fit shrink.
std::array<float, 4> SliceAxis(float length, float pivot, float lowBorder, float highBorder) {
  const float borders = lowBorder + highBorder;
  // Length 2 with borders 1 and 3 gives 0.5; at pivot 0.5 the cuts are -1, -0.5, -0.5 and 1, so
  // the middle has no width.
  const float fit = borders > 0 && borders > length ? length / borders : 1;
  const float start = -pivot * length;
  return {start, start + lowBorder * fit, start + length - highBorder * fit, start + length};
}

}  // namespace

Ref<Material> Renderer::GetSharedMaterial() const {
  return materials_.empty() ? GetDefaultMaterial() : materials_.front();
}

void Renderer::SetSharedMaterial(const Ref<Material>& material) {
  // With at most one slot, setting none empties the list and the default material serves again.
  // With more, only the first slot becomes empty, so the others keep their indices.
  if (materials_.size() <= 1 && material.IsEmpty()) return materials_.clear();
  if (materials_.empty()) materials_.emplace_back();
  materials_.front() = material;
}

std::vector<Ref<Material>> Renderer::GetSharedMaterials() const {
  if (!materials_.empty()) return materials_;
  if (Ref<Material> fallback = GetDefaultMaterial()) return {fallback};
  return {};
}

void Renderer::SetSharedMaterials(std::vector<Ref<Material>> materials) {
  materials_ = std::move(materials);
}

Ref<Material> Renderer::GetMaterial() {
  // Writes the default into the list if that was empty, so that the copy made from it stays with
  // this renderer.
  materials_ = GetSharedMaterials();
  if (materials_.empty()) return nullptr;
  MakeOwn(materials_.front());
  return materials_.front();
}

std::vector<Ref<Material>> Renderer::GetMaterials() {
  materials_ = GetSharedMaterials();
  for (Ref<Material>& material : materials_) MakeOwn(material);
  return materials_;
}

void Renderer::MakeOwn(Ref<Material>& material) {
  std::erase_if(ownMaterials_, [](const Weak<Material>& own) { return !own; });
  // A material copied here before is left alone, so repeated reads return the same one. Two slots
  // that share a material get a copy each, since the copies are remembered and not the original.
  if (!material || std::ranges::count(ownMaterials_, Weak<Material>(material)) > 0) return;
  material = material->Clone();
  material->SetName(material->GetName() + " (Instance)");
  ownMaterials_.emplace_back(material);
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock* block) {
  if (!block) return properties_.Reset();
  if (!properties_) properties_ = New<MaterialPropertyBlock>();
  // Assigns the values into the renderer's own block, so setting others on the caller's block
  // later does not show here.
  static_cast<ShaderProperties&>(*properties_) = *block;
}

void Renderer::Collect(DrawList& list) {
  if (list.SeesLayer(GetNode()->GetLayer())) Submit(list);
}

void Renderer::Draw(DrawList& list, DrawBatch batch) {
  if (!batch.properties) batch.properties = properties_.Get();
  const Vector3 position = GetTransform()->GetPosition();
  const auto add = [&](const Ref<Material>& material) {
    // An empty slot draws nothing; the default serves only when there are no slots at all.
    if (!material) return;
    batch.material = material.Get();
    list.Add({sortingOrder, material->GetRenderQueue(), position}, batch);
  };
  if (materials_.empty()) add(GetDefaultMaterial());
  std::ranges::for_each(materials_, add);
}

void Renderer::Describe(TypeBuilder<Renderer>& type) {
  using R = Renderer;
  type.Field("sortingOrder", &R::sortingOrder).Field("renderingLayerMask", &R::renderingLayerMask);
  type.Property("sharedMaterial", &R::GetSharedMaterial, &R::SetSharedMaterial).Stored();
  type.Property("sharedMaterials", &R::GetSharedMaterials, &R::SetSharedMaterials).Stored();
  type.Property("material", &R::GetMaterial, &R::SetMaterial)
      .Property("materials", &R::GetMaterials, &R::SetMaterials)
      .Method("SetPropertyBlock", &R::SetPropertyBlock);
}

void MeshRenderer::Submit(DrawList& list) {
  if (!mesh) return;
  Draw(list,
       {.geometry = &mesh->GetGeometry(), .localToWorld = GetTransform()->GetLocalToWorldMatrix()});
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& type) {
  type.Field("mesh", &MeshRenderer::mesh);
}

Ref<Material> SpriteRenderer::GetDefaultMaterial() const {
  return Material::BuiltIn(kSpriteShader);
}

void SpriteRenderer::Submit(DrawList& list) {
  if (!sprite || !sprite->texture) return;
  const float unit = 1 / sprite->pixelsPerUnit;
  // A simple sprite with a rect of 200 x 100 pixels at 100 pixels per unit is 2 x 1.
  const Vector2 extent = drawMode == SpriteDrawMode::Sliced ? size : sprite->rect.Size() * unit;
  const Vector4 border = sprite->border * unit;
  const auto xs = SliceAxis(extent.x, sprite->pivot.x, border.x, border.z);
  const auto ys = SliceAxis(extent.y, sprite->pivot.y, border.y, border.w);
  const Vector4 outer = sprite->GetOuterUV();
  const Vector4 inner = sprite->GetInnerUV();
  const std::array us{outer.x, inner.x, inner.z, outer.z};
  const std::array vs{outer.y, inner.y, inner.w, outer.w};

  std::array<UIVertex, 16> grid;
  // Vertex 6 is in column 2 and row 1. A flip negates the position and keeps the uv, which mirrors
  // the picture about the pivot.
  for (size_t i = 0; i < grid.size(); ++i) {
    grid[i].position = {flipX ? -xs[i % 4] : xs[i % 4], flipY ? -ys[i / 4] : ys[i / 4]};
    grid[i].color = Color32::Of(color);
    grid[i].uv0 = {us[i % 4], vs[i / 4]};
  }
  const auto same = [](const UIVertex& a, const UIVertex& b) {
    return a.position.Equals(b.position) && a.color == b.color && a.uv0 == b.uv0;
  };
  // On the first call the stored vertices are empty and so differ, which fills them.
  if (!std::ranges::equal(grid, geometry_->vertices, same)) {
    geometry_->vertices.assign(grid.begin(), grid.end());
    IndexGrid(*geometry_, 4);
  }
  Draw(list, {.geometry = geometry_.Get(),
              .localToWorld = GetTransform()->GetLocalToWorldMatrix(),
              .texture = sprite->texture.Get()});
}

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& type) {
  type.Field("sprite", &SpriteRenderer::sprite)
      .Field("color", &SpriteRenderer::color)
      .Field("flipX", &SpriteRenderer::flipX)
      .Field("flipY", &SpriteRenderer::flipY)
      .Field("drawMode", &SpriteRenderer::drawMode)
      .Field("size", &SpriteRenderer::size);
}

void LineRenderer::SetPositionCount(int count) {
  // Checked before the resize, where a negative count would turn into a huge unsigned size.
  if (count < 0 || count > kMaxLinePositions) {
    Throw(ErrorKind::Argument, "a line cannot have " + std::to_string(count) + " positions");
  }
  positions.resize(count);
}

Vector3 LineRenderer::GetPosition(int index) const { return At(positions, index); }
void LineRenderer::SetPosition(int index, Vector3 position) { At(positions, index) = position; }

Ref<Material> LineRenderer::GetDefaultMaterial() const { return Material::BuiltIn(kSpriteShader); }

void LineRenderer::Submit(DrawList& list) {
  const int last = GetPositionCount() - 1;
  // A single position has no direction, and would make last, the divisor below, 0.
  if (last < 1) return;
  const Matrix4x4 toWorld = useWorldSpace ? Matrix4x4() : GetTransform()->GetLocalToWorldMatrix();
  const auto point = [&](int i) {
    // The clamp lets the ends ask for a neighbour that is not there: point(-1) is point(0), so an
    // end takes the direction of its one segment.
    return toWorld.MultiplyPoint3x4(positions[std::clamp(i, 0, last)]);
  };
  const Vector3 view = list.GetCamera()->GetTransform()->GetForward();

  geometry_->vertices.clear();
  for (int i = 0; i <= last; ++i) {
    const float along = static_cast<float>(i) / last;
    // At right angles to both the line and the view. Widths 1 and 3 over three positions give 1, 2
    // and 3.
    const Vector3 across = Vector3::Cross(point(i + 1) - point(i - 1), view).Normalized() *
                           scalar::Lerp(startWidth, endWidth, along);
    for (const float side : {0.0f, 1.0f}) {
      UIVertex& vertex = geometry_->vertices.emplace_back();
      vertex.position = point(i) + across * (side - 0.5f);
      vertex.color = Color32::Of(Color::Lerp(startColor, endColor, along));
      vertex.uv0 = {along, 1 - side};
    }
  }
  IndexGrid(*geometry_, 2);
  // The vertices are already in world space, so the batch gets no matrix.
  Draw(list, {.geometry = geometry_.Get()});
}

void LineRenderer::Describe(TypeBuilder<LineRenderer>& type) {
  type.Field("startWidth", &LineRenderer::startWidth)
      .Field("endWidth", &LineRenderer::endWidth)
      .Field("startColor", &LineRenderer::startColor)
      .Field("endColor", &LineRenderer::endColor)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("positions", &LineRenderer::positions)
      .Property("positionCount", &LineRenderer::GetPositionCount, &LineRenderer::SetPositionCount)
      .Method("GetPosition", &LineRenderer::GetPosition)
      .Method("SetPosition", &LineRenderer::SetPosition);
}

}  // namespace ostrel::engine
