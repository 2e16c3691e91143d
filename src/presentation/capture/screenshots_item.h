#pragma once

#include <vector>

#include "engine/render/render_texture.h"
#include "engine/scene/behaviour.h"

namespace ostrel::presentation {

using TextureAction = Callback<void(const Ref<RenderTexture>&)>;

/// Owns a captured picture, which is a temporary render texture.
class ScreenshotsItem final : public Behaviour {
  OSTREL_CLASS(ScreenshotsItem, Behaviour, "")

 public:
  /// Takes the picture over, and releases a finished one that it held.
  void Init(const Ref<RenderTexture>& r);
  /// The update action is never called.
  void SetAction(TextureAction endBack, TextureAction updateBack);
  /// In the next frame, blurs or copies the present picture and calls the present end action, even
  /// if another capture has come in meanwhile.
  void Process(bool blur);

  Ref<RenderTexture> Get() const { return mRender; }
  /// A temporary that the caller owns; none without a picture.
  Ref<RenderTexture> GetCopyTexture() const;
  /// Replaces the picture by a copy, and calls the end action.
  void SimpleBlit();

  // After these two, a picture that waits to be processed is not, and its end action never runs.

  /// Forgets the picture without releasing it.
  void Clear();
  void Del();
  /// Del, unless the picture waits to be processed.
  void DelIfFinished();

 protected:
  void OnDestroy() override;

 private:
  struct Waiting {
    int ticket;
    Ref<RenderTexture> picture;
  };

  Frameloop Finish(int ticket, bool blur, TextureAction endBack);
  void Blur();

  Ref<RenderTexture> mRender;
  TextureAction mUpdateBack;
  TextureAction mEndBack;
  std::vector<Waiting> waiting_;
  int lastTicket_ = 0;
};

/// Owns the temporary render texture that the widget on its node shows.
class CustomUnloadRender final : public Behaviour {
  OSTREL_CLASS(CustomUnloadRender, Behaviour, "")

 public:
  const Ref<RenderTexture>& GetRender() const { return mRender; }
  /// The one before is released once neither the widget nor a blur tool uses it.
  void SetRender(const Ref<RenderTexture>& render);

 protected:
  void OnDestroy() override { SetRender(nullptr); }

 private:
  Ref<RenderTexture> mRender;
};

}  // namespace ostrel::presentation
