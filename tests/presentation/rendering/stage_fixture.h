#pragma once

#include "engine/device/screen.h"
#include "engine/render/camera.h"
#include "kit/engine_test.h"
#include "kit/pixels.h"

namespace ostrel::presentation {

using kit::IsColor;
using kit::Picture;

/// A black screen of 128 x 64, on which a world unit is a pixel and the origin the bottom left.
/// "Square.mesh" is 8 units a side, and its top edge belongs to bone 1.
class StageTest : public kit::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetResolution(128, 64);
    camera = Spawn(R"({"tag": "MainCamera", "transform": {"localPosition": [64, 32, -100]},
      "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 32}]})")
                 ->GetComponent<Camera>();
    WriteResource("Square.mesh", R"({
      "vertices": [[0, 0, 0], [0, 8, 0], [8, 8, 0], [8, 0, 0]], "triangles": [0, 1, 2, 0, 2, 3],
      "boneWeights": [[0, 1], [1, 1], [1, 1], [0, 1]]})");
  }

  Weak<Camera> camera;
};

}  // namespace ostrel::presentation
