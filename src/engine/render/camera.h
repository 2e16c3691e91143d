#pragma once

#include <optional>
#include <vector>

#include "engine/math/color.h"
#include "engine/scene/behaviour.h"

namespace ostrel::engine {

class RenderTexture;

/// What a camera wipes before it draws: colour and depth, only depth, or nothing.
enum class CameraClearFlags { SolidColor, Depth, Nothing };
OSTREL_ENUM(CameraClearFlags, "Stagehost", SolidColor, Depth, Nothing)

/// Draws what lies along its node's forward axis, onto the screen or into a texture.
class Camera final : public Behaviour {
  OSTREL_CLASS(Camera, Behaviour, "Stagehost")

 public:
  /// The first enabled camera whose node has the tag "MainCamera".
  static Weak<Camera> GetMain();
  /// The one that is drawing now, if any.
  static Weak<Camera> GetCurrent();
  /// The enabled ones, in the order of their enabling.
  static const std::vector<Weak<Camera>>& GetAllCameras();

  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor = Color::Black();
  /// Cameras draw from the lowest depth to the highest.
  float depth = 0;
  /// A bit for each layer that it sees.
  int cullingMask = -1;
  bool orthographic = false;
  /// Half the height of an orthographic view.
  float orthographicSize = 5;
  /// Vertical, in degrees.
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  /// None is the screen.
  Ref<RenderTexture> targetTexture;

  /// Of its target.
  int GetPixelWidth() const;
  int GetPixelHeight() const;
  float GetAspect() const;

  /// Clip z runs from -1 to 1.
  Matrix4x4 GetProjectionMatrix() const;
  /// Holds, whatever the fields say, until it is reset.
  void SetProjectionMatrix(const Matrix4x4& matrix) { projection_ = matrix; }
  void ResetProjectionMatrix() { projection_.reset(); }
  /// The view is along -z. The node's scale plays no part.
  Matrix4x4 GetWorldToCameraMatrix() const;

  // The z of a screen or a viewport point is its distance along the forward axis. The viewport runs
  // from (0, 0) at the bottom left to (1, 1).
  Vector3 WorldToScreenPoint(Vector3 point) const;
  Vector3 ScreenToWorldPoint(Vector3 point) const;
  Vector3 WorldToViewportPoint(Vector3 point) const;
  Vector3 ViewportToWorldPoint(Vector3 point) const;
  /// From the near plane.
  Ray ScreenPointToRay(Vector2 point) const;

  /// Draws into its target texture now, enabled or not. Without one it does nothing.
  void Render();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::optional<Matrix4x4> projection_;
};

}  // namespace ostrel::engine
