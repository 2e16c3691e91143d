#pragma once

#include <fmt/core.h>

#include "engine/canvas/canvas.h"
#include "kit/block_font.h"
#include "kit/engine_test.h"
#include "kit/pixels.h"

namespace ostrel::kit {

/// A black screen of 200 by 100 with an overlay canvas, and the BlockFont.
class CanvasTest : public EngineTest {
 protected:
  CanvasTest() {
    settings.game.windowWidth = 200;
    settings.game.windowHeight = 100;
  }
  void SetUp() override {
    EngineTest::SetUp();
    BlockFont::UseAsDefault();
    canvas = StageNode::Create("Canvas")->AddComponent<Canvas>();
  }

  /// A last child of `parent`, or of the canvas, from its lower left corner. `components` is JSON
  /// without the brackets of the list.
  Weak<StageNode> Add(std::string_view name, Rect rect, std::string_view components,
                      const Weak<StageNode>& parent = nullptr) {
    const Weak<StageNode> node =
        Spawn(fmt::format(R"({{"rect": {{"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                         "anchoredPosition": [{}, {}], "sizeDelta": [{}, {}]}},
                         "components": [{}]}})",
                          rect.x, rect.y, rect.width, rect.height, components),
              parent ? parent->GetTransform() : canvas->GetTransform());
    node->SetName(name);
    return node;
  }

  /// Runs a frame and draws it.
  Picture Draw() {
    Step();
    return Picture::OfScreen();
  }

  Weak<Canvas> canvas;
};

}  // namespace ostrel::kit
