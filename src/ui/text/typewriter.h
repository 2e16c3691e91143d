#pragma once

#include <string>
#include <string_view>

#include "engine/scene/behaviour.h"

namespace ostrel::engine {
class Text;
class TextGraphic;
}  // namespace ostrel::engine

namespace ostrel::ui {

/// Reveals the text of its node one character at a time. "[speed=seconds]" changes the pace; tags
/// and tokens such as "[e00012]" appear whole, and the tag opened last is closed in each step.
class Typewriter : public UIBehaviour {
  OSTREL_CLASS(Typewriter, UIBehaviour, "")

 public:
  using OnComplete = Callback<void()>;

  /// `speed` is in seconds per character; one that is not above 0 keeps the last. On an inactive
  /// node the text shows at once, without the callback.
  void SetText(std::string_view text, float speed, OnComplete onComplete);
  /// Shows all of it and calls back, even when it has done so before.
  void SkipTypeText();
  /// True when it is NOT typing. A typing that deactivation has cut off still counts.
  bool IsSkippable() const { return m_TpeTextFrameloop.IsEmpty(); }
  void Init();

  /// The text without its speed tags.
  static std::string ReplaceSpeed(std::string_view text);

 protected:
  virtual Weak<TextGraphic> FindText() const = 0;
  void Awake() override { Init(); }

 private:
  Frameloop TypeOut(std::u16string text);

  float m_DefaultSpeed = 0.05f;
  Weak<TextGraphic> m_Text;
  std::string m_CurrentText;
  std::string m_FinalText;
  Weak<Routine> m_TpeTextFrameloop;
  OnComplete m_OCompleteCallback;
};

/// For a Text or an OstrelText.
class OstrelTypeText final : public Typewriter {
  OSTREL_CLASS(OstrelTypeText, Typewriter, "")

 protected:
  Weak<TextGraphic> FindText() const override;
};

/// For an OstrelGlyphText.
class GlyphTextTypeText final : public Typewriter {
  OSTREL_CLASS(GlyphTextTypeText, Typewriter, "")

 protected:
  Weak<TextGraphic> FindText() const override;
};

/// These add the typewriter where the node lacks it. Scripts call them as the text's own too.
class TextExtend {
  OSTREL_STATIC_CLASS(TextExtend, "")

 public:
  static void TypeText(Text& text, std::string_view content, float speed,
                       Typewriter::OnComplete onComplete);
  static bool IsSkipTypeText(Text& text);
  static void SkipTypeText(Text& text);

  static void DescribeExtensions(TypeBuilder<Text>& type);
};

}  // namespace ostrel::ui
