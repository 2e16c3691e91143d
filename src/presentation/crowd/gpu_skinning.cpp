/*
 * Draws two kinds of crowd, handing the shader a frame number per instance through _Frame.
 * GPUSkinAndInstancing takes places and frames from a caller: Init makes room, Set fills in the
 * instances, and each Update turns them into matrices before drawing bodies and then shadows. That
 * order matters because the shadows overwrite the matrices. GPUSkinInstanceRenderer follows scene
 * nodes instead; Start fixes the number of slots and the first frames, and Update moves the frames
 * on by itself.
 */
#include "presentation/crowd/gpu_skinning.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "engine/render/graphics.h"
#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation {
namespace {

constexpr int kLargestCrowd = 1'000'000;
// Lifts the shadows off a ground at the reference node's height, so that the two do not share a
// plane.
constexpr float kShadowLift = 0.01f;

PropertyId FrameProperty() {
  static const PropertyId id("_Frame");
  return id;
}

// Bones 3 and 7 with weights 0.75 and 0.25 become the tangent (3, 0.75, 7, 0.25). A mesh without
// bone weights keeps the tangents it has.
void PackBonesIntoTangents(Mesh& mesh) {
  if (mesh.GetBoneWeights().empty()) return;
  std::vector<Vector4> tangents;
  for (const BoneWeight& bones : mesh.GetBoneWeights()) {
    tangents.push_back({static_cast<float>(bones.boneIndex0), bones.weight0,
                        static_cast<float>(bones.boneIndex1), bones.weight1});
  }
  mesh.SetTangents(tangents);
}

/// An instance whose node is gone shrinks to nothing.
Matrix4x4 PlaceOf(const Weak<Transform>& node) {
  if (!node) return Matrix4x4::TRS({}, {}, {});
  return Matrix4x4::TRS(node->GetPosition(), node->GetRotation(), node->GetLossyScale());
}

/// A count of instances, from 0 to `most`; `of` says what bounds it.
size_t CheckedCount(int count, size_t most, std::string_view of) {
  // Checked before the cast, which would turn -1 into a huge size_t and give the wrong message.
  if (count < 0) Throw(ErrorKind::Argument, fmt::format("a count of {} is negative", count));
  if (static_cast<size_t>(count) > most) {
    Throw(ErrorKind::Argument, fmt::format("a count of {} is more than {}", count, of));
  }
  return static_cast<size_t>(count);
}

}  // namespace

void GPUSkinAndInstancing::Init(int count, const Ref<Mesh>& crowdMesh,
                                const Ref<Material>& crowdMaterial, Transform& reference) {
  // Comes before any member changes, so a refused count leaves the crowd as it was.
  const size_t size =
      CheckedCount(count, kLargestCrowd, fmt::format("the {} of the largest crowd", kLargestCrowd));
  initScale_ = GetTransform()->GetLocalScale();
  scale = initScale_;
  properties = New<MaterialPropertyBlock>();
  mCount = count;
  list.resize(size);
  // Every slot gets a fresh object, so a second Init drops all earlier placements.
  std::ranges::generate(list, &New<InstanceData>);
  matrices.resize(size);
  frames.resize(size);
  scales_.resize(size);
  mesh = crowdMesh;
  material = crowdMaterial;
  tra = &reference;
}

void GPUSkinAndInstancing::SetShadow(const Ref<Mesh>& flatMesh, const Ref<Material>& flatMaterial) {
  showShadow = true;
  shadowMesh = flatMesh;
  shadowMaterial = flatMaterial;
}

void GPUSkinAndInstancing::SetCount(int count) {
  // The bound is the room made by Init, not the present count: after Init with 100, 40 and then
  // 100 again are accepted, 101 is not.
  mCount = static_cast<int>(CheckedCount(
      count, matrices.size(), fmt::format("the {} instances that Init made", matrices.size())));
}

void GPUSkinAndInstancing::Set(int i, Vector3 position, Vector3 angles, float frame, float sc,
                               bool useLookRotation) {
  InstanceData& instance = *At(list, i);
  instance.x = position.x;
  instance.y = position.y;
  instance.z = position.z;
  instance.rx = angles.x;
  instance.ry = angles.y;
  instance.rz = angles.z;
  instance.frame = frame;
  instance.sc = sc;
  mUseLookRotation = useLookRotation;
}

void GPUSkinAndInstancing::ConvertPosWorldToLocal() {
  // The flag doubles as a guard against subtracting twice. With the node at x = 10, an instance at
  // 12 is stored as 2, and PlaceInstances adds the 10 back; from then on the crowd moves with the
  // node.
  if (std::exchange(UseRelativePos, true)) return;
  const Vector3 origin = GetTransform()->GetPosition();
  for (const Ref<InstanceData>& instance : list) {
    instance->x -= origin.x;
    instance->y -= origin.y;
    instance->z -= origin.z;
  }
}

void GPUSkinAndInstancing::Update() {
  if (mCount == 0 || !tra) return;
  PlaceInstances();
  if (mesh && material) DrawBodies();
  if (showShadow && shadowMesh && shadowMaterial) DrawShadows();
}

// The offset is added to a position first, then the sum is turned by `facing` and moved by
// `origin`, so turning the reference node swings the whole crowd round it.
void GPUSkinAndInstancing::PlaceInstances() {
  const Quaternion facing = tra->GetRotation();
  const Vector3 origin = tra->GetPosition();
  const Vector3 offset = UseRelativePos ? GetTransform()->GetPosition() : Vector3();
  // Otherwise an unscaled first instance would take the last one's scale from the frame before.
  scale = initScale_;
  for (int i = 0; i < mCount; ++i) {
    const InstanceData& instance = *At(list, i);
    const Vector3 dic{instance.rx, instance.ry, instance.rz};
    const Quaternion rotation = dic == Vector3()   ? facing
                                : mUseLookRotation ? facing * Quaternion::LookRotation(dic)
                                                   : facing * Quaternion::Euler(dic);
    // With an initial scale of 1 and sc values of 0, 2 and 0, three instances get the scales 1, 2
    // and 2.
    if (instance.sc != 0) scale = Vector3::One() * instance.sc;
    const Vector3 position = Vector3{instance.x, instance.y, instance.z} + offset;
    matrices[i] = Matrix4x4::TRS(facing * position + origin, rotation, scale);
    frames[i] = instance.frame;
    scales_[i] = scale;
  }
}

void GPUSkinAndInstancing::DrawBodies() {
  // The matrices are cut to mCount while the frames go over whole; entries past mCount belong to
  // no drawn instance.
  if (material->enableInstancing && Graphics::GetSupportsInstancing()) {
    properties->SetFloatArray(FrameProperty(), frames);
    return Graphics::DrawMeshInstanced(*mesh, *material, std::span(matrices).first(mCount),
                                       properties.Get());
  }
  for (int i = 0; i < mCount; ++i) {
    properties->SetFloat(FrameProperty(), frames[i]);
    Graphics::DrawMesh(*mesh, matrices[i], *material, 0, properties.Get());
  }
}

void GPUSkinAndInstancing::DrawShadows() {
  // Looking up turns the mesh's forward axis along the reference node's up direction, which lays
  // the shadow flat.
  const Quaternion flat = tra->GetRotation() * Quaternion::LookRotation(Vector3::Up());
  const float ground = tra->GetPosition().y + kShadowLift;
  const std::span shadows = std::span(matrices).first(mCount);
  for (int i = 0; i < mCount; ++i) {
    // x and z come from the translation column, while the height is the same for all: with the
    // reference at y = 2, a body at (4, 7, 1) gets its shadow at (4, 2.01, 1). The body matrices
    // can be overwritten, as the bodies have been drawn and PlaceInstances rebuilds them in the
    // next Update.
    shadows[i] = Matrix4x4::TRS({shadows[i](0, 3), ground, shadows[i](2, 3)}, flat, scales_[i]);
  }
  if (Graphics::GetSupportsInstancing()) {
    return Graphics::DrawMeshInstanced(*shadowMesh, *shadowMaterial, shadows);
  }
  for (const Matrix4x4& shadow : shadows) Graphics::DrawMesh(*shadowMesh, shadow, *shadowMaterial);
}

void GPUSkinAndInstancing::InstanceData::Describe(TypeBuilder<InstanceData>& type) {
  type.Constructor<>()
      .Field("x", &InstanceData::x)
      .Field("y", &InstanceData::y)
      .Field("z", &InstanceData::z)
      .Field("rx", &InstanceData::rx)
      .Field("ry", &InstanceData::ry)
      .Field("rz", &InstanceData::rz)
      .Field("frame", &InstanceData::frame)
      .Field("sc", &InstanceData::sc);
}

void GPUSkinAndInstancing::Describe(TypeBuilder<GPUSkinAndInstancing>& type) {
  using C = GPUSkinAndInstancing;
  type.Field("list", &C::list).Transient();
  type.Field("mCount", &C::mCount).Transient().ReadOnly();
  type.Field("UseRelativePos", &C::UseRelativePos)
      .Field("showShadow", &C::showShadow)
      .Method("Init", &C::Init)
      .Method("Init",
              [](C& crowd, int count, const Ref<Mesh>& mesh, const Ref<Material>& material,
                 StageNode& reference) {
                crowd.Init(count, mesh, material, *reference.GetTransform());
              })
      .Method("SetShadow", &C::SetShadow)
      .Method("SetCount", &C::SetCount)
      .Method("Set", &C::Set)
      .Method("Set",
              [](C& crowd, int i, float x, float y, float z, float rx, float ry, float rz,
                 float frame, float sc, bool useLookRotation) {
                crowd.Set(i, {x, y, z}, {rx, ry, rz}, frame, sc, useLookRotation);
              })
      .Method("SetUseRelativePos", &C::SetUseRelativePos)
      .Method("ConvertPosWorldToLocal", &C::ConvertPosWorldToLocal);
}

void GPUSkinInstanceRenderer::Start() {
  m_MaterialProperties = New<MaterialPropertyBlock>();
  for (const Ref<InstanceData>& instance : m_List) {
    // Added as double, since the sum of two ints can overflow. An offset of 5 in a range from 10
    // to 40 starts at 15; an offset of 50 starts at 60, which the first Advance sets back to 10.
    instance->frame =
        Truncate<int>(static_cast<double>(instance->frameOffset) + FirstFrameOf(*instance));
  }
  m_Matrices.resize(m_List.size());
  m_Frames.resize(m_List.size());
  if (m_Mesh) PackBonesIntoTangents(*m_Mesh);
}

void GPUSkinInstanceRenderer::Update() {
  // The list can shrink or grow after Start, while the matrices keep their size.
  const size_t count = std::min(m_List.size(), m_Matrices.size());
  for (size_t i = 0; i < count; ++i) {
    InstanceData& instance = *m_List[i];
    m_Matrices[i] = PlaceOf(instance.Trans);
    Advance(instance);
    m_Frames[i] = static_cast<float>(instance.frame);
  }
  // Checked only after the loop, so frames also move on while the mesh or material is absent.
  if (count == 0 || !m_Mesh || !m_Material) return;
  m_MaterialProperties->SetFloatArray(FrameProperty(), m_Frames);
  Graphics::DrawMeshInstanced(*m_Mesh, *m_Material, std::span(m_Matrices).first(count),
                              m_MaterialProperties.Get());
}

int GPUSkinInstanceRenderer::FirstFrameOf(const InstanceData& instance) const {
  return instance.enableOverrideFrameRange ? instance.frameMin : m_FrameRangeMin;
}

void GPUSkinInstanceRenderer::Advance(InstanceData& instance) {
  if (instance.speed > 0) {
    const float secondsPerFrame = 1 / FPS;
    // At 30 FPS, speed 1 and 0.02 s per update, each instance adds 0.6. With two of them the first
    // brings the sum to 0.6 and the second to 1.2, so the second steps one frame and 0.2 is left.
    _addedFrame += instance.speed * Time::DeltaTime() / secondsPerFrame;
    // An infinite or NaN sum would never become finite again by further additions.
    if (!std::isfinite(_addedFrame)) _addedFrame = 0;
    if (_addedFrame > 1) {
      instance.frame = Truncate<int>(instance.frame + std::floor(double{_addedFrame}));
      _addedFrame = std::fmod(_addedFrame, 1.0f);
    }
  }
  const int last = instance.enableOverrideFrameRange ? instance.frameMax : m_FrameRangeMax;
  // Runs for instances with speed 0 too. The last frame itself is shown, and overshoot is dropped:
  // 42 in a range from 10 to 40 becomes 10, not 11.
  if (instance.frame > last) instance.frame = FirstFrameOf(instance);
}

void GPUSkinInstanceRenderer::InstanceData::Describe(TypeBuilder<InstanceData>& type) {
  type.Constructor<>()
      .Field("Trans", &InstanceData::Trans)
      .Field("frameOffset", &InstanceData::frameOffset)
      .Field("speed", &InstanceData::speed)
      .Field("enableOverrideFrameRange", &InstanceData::enableOverrideFrameRange)
      .Field("frameMin", &InstanceData::frameMin)
      .Field("frameMax", &InstanceData::frameMax)
      .Field("frame", &InstanceData::frame);
}

void GPUSkinInstanceRenderer::Describe(TypeBuilder<GPUSkinInstanceRenderer>& type) {
  using R = GPUSkinInstanceRenderer;
  type.Field("m_List", &R::m_List)
      .Field("m_Mesh", &R::m_Mesh)
      .Field("m_Material", &R::m_Material)
      .Field("m_FrameRangeMin", &R::m_FrameRangeMin)
      .Field("m_FrameRangeMax", &R::m_FrameRangeMax)
      .Field("FPS", &R::FPS);
}

}  // namespace ostrel::presentation
