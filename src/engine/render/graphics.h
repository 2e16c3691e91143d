#pragma once

#include <span>

#include "engine/math/rotation.h"
#include "engine/scene/stage_object.h"

namespace ostrel::engine {

class Material;
class MaterialPropertyBlock;
class Mesh;
class RenderTexture;
class Texture;
class Texture2D;

/// Drawing that is asked for by a call.
class Graphics {
  OSTREL_STATIC_CLASS(Graphics, "Stagehost")

 public:
  /// Stretches the source, which the shader gets as "_MainTex", over the destination, without
  /// blending. The two may be the same. Without a material it copies.
  static void Blit(Texture& source, RenderTexture& destination, Material* material = nullptr);

  /// For every camera that sees the layer, in this frame only. The block's values are copied.
  static void DrawMesh(Mesh& mesh, const Matrix4x4& matrix, Material& material, int layer = 0,
                       const MaterialPropertyBlock* properties = nullptr);
  /// The same for each matrix, in one draw call.
  static void DrawMeshInstanced(Mesh& mesh, Material& material, std::span<const Matrix4x4> matrices,
                                const MaterialPropertyBlock* properties = nullptr, int layer = 0);
  static bool GetSupportsInstancing();
  /// Every device here can. Switching it off lets a game try its other path.
  static void SetSupportsInstancing(bool supports);

  /// Draws what the screen would show now, stretched over the texture. Without UI it leaves out the
  /// overlay and the canvases in screen space.
  static void DrawFrame(RenderTexture& target, bool withUI = true);
  /// The same as an opaque picture of the screen's size.
  static Ref<Texture2D> ReadScreen();

  /// Of the frame that was drawn last.
  static int GetDrawCalls();
  /// Without a window, false until a picture has been needed.
  static bool HasDevice();
};

enum class AnisotropicFiltering { Disable, Enable, ForceEnable };
OSTREL_ENUM(AnisotropicFiltering, "Stagehost", Disable, Enable, ForceEnable)

class QualitySettings {
  OSTREL_STATIC_CLASS(QualitySettings, "Stagehost")

 public:
  static constexpr int kLevelCount = 7;

  static int GetQualityLevel();
  /// Sets the filtering of that preset. An index outside the presets is an Argument error.
  static void SetQualityLevel(int index);

  /// With Enable, the textures that have mipmaps get it; with ForceEnable, all smooth ones.
  static AnisotropicFiltering GetAnisotropicFiltering();
  static void SetAnisotropicFiltering(AnisotropicFiltering filtering);
};

}  // namespace ostrel::engine
