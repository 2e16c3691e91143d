#include <cstdlib>

#include "engine/engine.h"
#include "ui/text/ostrel_text.h"
#include "ui/text/typewriter.h"

using namespace ostrel;

namespace {

ui::OstrelText& StartWithLabel() {
  Engine::Start(
      {.game = {}, .gameFolder = {}, .builtInFolder = {}, .dataFolder = {}, .frameTime = 1});
  const auto label = StageNode::Create("Label")->AddComponent<ui::OstrelText>();
  label->SetTextSpacing(1);
  label->SetBOutLine(true);
  return *label;
}

}  // namespace

// Links lie in order within the text that is shown, and a typing never shows more than it was given
// and one closing tag.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
  static ui::OstrelText& label = StartWithLabel();
  const std::string text = ToValidUtf8({data, size});
  label.SetText(text);
  label.UpdateGeometry();
  int end = 0;
  for (const auto& link : label.GetHyperlinks()) {
    if (link.startIndex < end || link.endIndex < link.startIndex) std::abort();
    end = link.endIndex;
  }
  if (end > 4 * std::ssize(label.GetOutputText())) std::abort();

  ui::TextExtend::TypeText(label, text, 0.01f, nullptr);
  for (int step = 0; step < 40 && !ui::TextExtend::IsSkipTypeText(label); ++step) {
    if (label.GetText().size() > text.size() + std::size("</color>")) std::abort();
    Engine::Step();
  }
  ui::TextExtend::SkipTypeText(label);
  return 0;
}
