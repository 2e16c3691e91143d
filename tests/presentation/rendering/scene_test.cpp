/*
 * Checks what scene components do to the camera, the global shader values, particle systems and
 * pixels. Most tests spawn a component from JSON, change its state by switching nodes on and off,
 * destroying them or calling a static switch, and then read the result from the fixture's camera
 * or from a picture. Some effects show at once and others only after a Step, so the place of each
 * Step is part of what is tested.
 */
#include "engine/render/graphics.h"
#include "engine/render/particles.h"
#include "engine/render/shader.h"
#include "presentation/cameras/scene_camera.h"
#include "presentation/cameras/virtual_camera.h"
#include "presentation/effects/color_space_pass.h"
#include "presentation/quality/game_perform_switch.h"
#include "presentation/rendering/stage_fixture.h"

namespace ostrel::presentation {
namespace {

using SceneTest = StageTest;

TEST_F(SceneTest, AQualitySwitchScalesTheFirstScreenSizeAndTellsItsListeners) {
  Screen::SetResolution(1080, 2340);
  // Level 3 and the repeated 1 reach no listener, and 5 is refused with the error expected below,
  // so "12" holds one entry for each real change. The size is taken from the first resolution:
  // 1080 * 0.75 = 810, where scaling the already halved 540 would give 405.
  RunLua(R"(
    local S, Quality = Host.Stagehost, Host.GamePerformSwitch
    local heard = ""
    Quality.ON_SWITCH_PERFORM:Add(function(level) heard = heard .. level end)
    for _, level in ipairs{3, 1, 1, 5} do Quality.SwitchPerformLevel(level, 0.5, 0, 0, true, false) end
    assertEqual(S.Shader.GetGlobalFloat("_GlobalShaderLowQualitySwitch_Fog"), 1)
    assertEqual(S.QualitySettings.anisotropicFiltering, 1)
    Quality.SwitchPerformLevel(2, 0.75, 0, 0, true, false)
    assertEqual(heard, "12")
    assertEqual(S.Screen.width .. "x" .. S.Screen.height, "810x1755")
    assertEqual(S.Shader.GetGlobalFloat("_GlobalShaderLowQualitySwitch_Fog"), 0)
    assertEqual(S.Shader.GetGlobalFloat("_GlobalShaderMidQualitySwitch"), 1)
    assertEqual(S.QualitySettings.anisotropicFiltering, 2)
  )");
  ExpectError("performLevel 5 out of range");
}

TEST_F(SceneTest, EffectsThinOutAgainAtEveryRefresh) {
  const auto effect = Spawn(R"({"components": [{"type": "PerformEffectSetting",
      "StageNodesShowedInMiddleLevelGroup": ["Sparks"]}], "children": [
    {"name": "Sparks", "components": [{"type": "ParticleSystem", "maxParticles": 100}]},
    {"components": [{"type": "ParticleSystem", "maxParticles": 10}]},
    {"components": [{"type": "ParticleSystem", "maxParticles": 5}]}]})");
  const auto single = Spawn(R"({"components": [{"type": "ParticleSystem"},
    {"type": "PerformEffectNodeSetting", "Middle": 9, "Low": 3, "HiddenInLow": true}]})");
  const auto counts = [&] {
    std::vector<int> all;
    // Sparks is inactive at first, so a search without inactive nodes would drop it and shift the
    // indices.
    for (const auto& system : effect->GetComponentsInChildren<ParticleSystem>(Inactive::Include)) {
      all.push_back(system->maxParticles);
    }
    return all;
  };
  Step();
  // A quarter is left, rounded down: 100 gives 25 and 10 gives 2, while the system of 5 is left
  // alone.
  EXPECT_THAT(counts(), testing::ElementsAre(25, 2, 5));
  EXPECT_FALSE(StageNode::Find("Sparks"));
  effect->SetActive(false);
  effect->SetActive(true);
  // Refreshing starts from the present number, not the authored one: 25 / 4 = 6. The switch to
  // level 2 below then halves that to 3.
  EXPECT_EQ(counts()[0], 6);

  GamePerformSwitch::SwitchPerformLevel(2, 1, 0, 0, false, false);
  EXPECT_EQ(counts()[0], 3);
  EXPECT_TRUE(StageNode::Find("Sparks"));
  // This component took its Low values and keeps them after the switch to level 2; otherwise the
  // number would be the 9 of Middle.
  EXPECT_EQ(single->GetComponent<ParticleSystem>()->maxParticles, 3);
  EXPECT_FALSE(single->GetComponent<ParticleSystem>()->emissionEnabled);
  EXPECT_FALSE(single->GetComponent<Renderer>()->GetEnabled());
}

TEST_F(SceneTest, FogHidesWhatIsFarWhileItIsEnabled) {
  Spawn(R"({"transform": {"localPosition": [60, 28, 0]}, "components": [{"type": "MeshRenderer",
    "mesh": "Square.mesh", "sharedMaterial": {"shader": "Shader/Scene/HeightFog.shader"}}]})");
  const auto fog = Spawn(R"({"components": [{"type": "SetFog", "HeightFogEnable": true,
    "GlobalDensity": 0.01, "_ExponentialHeightFogColor": [0, 0, 0.5, 1], "XAxis": 90}]})");
  // Read without a Step, so the fog must write its globals as soon as it is spawned. A turn of 90
  // points the direction along x.
  EXPECT_EQ(Shader::Globals().GetVector("_InscatterDirection"), (Vector4{1, 0, 0, 1}));
  // The white square covers this point, 100 units from the camera. Half of its white is left in
  // red and green, and the fog's own blue brings that channel back to full.
  EXPECT_THAT(Picture::OfScreen().At(64, 32), IsColor("#7F7FFF"));
  fog->SetActive(false);
  EXPECT_THAT(Picture::OfScreen().At(64, 32), IsColor("#FFFFFF"));
}

TEST_F(SceneTest, TheColorSpacePassesConvertThePixels) {
  camera->backgroundColor = {0.5f, 0.02f, 1};
  // Half floats keep the small green value between the two passes. In linear light 0.02 is about
  // 0.0015, which 8 bits would round to 0, and the way back could not restore the 05 expected at
  // the end.
  const auto frame = New<RenderTexture>(4, 4, 0, RenderTextureFormat::ARGBHalf);
  Graphics::DrawFrame(*frame);
  const auto node = StageNode::Create();
  const auto offer = node->AddComponent<UIGammaLinearCorrectionLitepipePass>();
  const Ref<RenderPass> toLinear = offer->GetPassToEnqueue({}, *frame, nullptr);
  // One component offers one pass object again and again, even for another target, and the run
  // below must still convert the frame.
  EXPECT_EQ(offer->GetPassToEnqueue({}, *New<RenderTexture>(1, 1), nullptr), toLinear);
  EXPECT_THROW(toLinear->FrameCleanup(nullptr), Error);

  toLinear->Run();
  // Red 0.5 is about 0.214 in linear light, which is 55 of 255 or 0x37.
  EXPECT_THAT(Picture(frame->ReadPixels()).At(1, 1), IsColor("#3700FF", 1));
  node->AddComponent<UILinearGammaCorrectionLitepipePass>()
      ->GetPassToEnqueue({}, *frame, nullptr, 0)
      ->Run();
  EXPECT_THAT(Picture(frame->ReadPixels()).At(1, 1), IsColor("#8005FF", 1));
}

TEST_F(SceneTest, ThePresetThatBecameActiveLastDrivesTheCamera) {
  const auto first = Spawn(R"({"transform": {"localPosition": [1, 2, 3]},
    "components": [{"type": "VirtualCamera", "FieldOfView": 30, "NearClipPlane": 0}]})");
  const auto second = Spawn(
      R"({"components": [{"type": "VirtualCamera", "NearClipPlane": 5, "FarClipPlane": 5}]})");
  // Equal planes would leave no depth range, so the far one is kept 0.01 beyond the near one.
  EXPECT_FLOAT_EQ(camera->farClipPlane, 5.01f);
  second->SetActive(false);
  // With the second preset off, control falls back to the first without a Step. Its near plane of
  // 0 is raised to 0.01.
  EXPECT_EQ(camera->GetTransform()->GetPosition(), (Vector3{1, 2, 3}));
  EXPECT_EQ(camera->nearClipPlane, 0.01f);
  second->SetActive(true);
  // The second preset authors no field of view, so 60 is its default and not the 30 of the first.
  EXPECT_EQ(camera->fieldOfView, 60);

  Weak<VirtualCamera> told;
  VirtualCameraController::GetInstance()->OnSceneSettingBack.Add(
      [&](const Weak<VirtualCamera>& preset) { told = preset; });
  StageObject::DestroyImmediate(second);
  // Moving the preset after it took over shows that the camera follows it in each frame and does
  // not copy it just once.
  first->GetTransform()->SetPosition({7, 0, 0});
  Step();
  EXPECT_EQ(told, first->GetComponent<VirtualCamera>());
  EXPECT_EQ(camera->GetTransform()->GetPosition().x, 7);
}

TEST_F(SceneTest, CamerasAdaptToTheShapeOfTheScreen) {
  Screen::SetResolution(1080, 2340);
  camera->orthographic = false;
  const auto adapter = camera->AddComponent<SceneCamera>();
  // The adapter keeps the width that a 9 by 16 screen would show: 1.7321 * 16 / 9 = 3.0792 across,
  // and 3.0792 * 1080 / 2340 = 1.4212 upwards.
  EXPECT_NEAR(camera->GetProjectionMatrix()(0, 0), 3.0792, 1e-3);
  EXPECT_NEAR(camera->GetProjectionMatrix()(1, 1), 1.4212, 1e-3);
  // Zero in this corner marks a perspective matrix; an orthographic one has 1 there.
  EXPECT_EQ(camera->GetProjectionMatrix()(3, 3), 0);
  adapter->SetEnabled(false);
  EXPECT_NEAR(camera->GetProjectionMatrix()(1, 1), 1.7321, 1e-3);

  Screen::SetResolution(2340, 1080);
  camera->AddComponent<SimpleSceneCamera>()->sceneCamera = camera;
  Step();
  // Half the visible width is held at 360 units: 360 * 1080 / 2340 = 166.15.
  EXPECT_NEAR(camera->orthographicSize, 166.15, 0.01);
}

TEST_F(SceneTest, FlaresAndShadowHelpersFollowTheCamera) {
  const auto rig = Spawn(R"({"children": [
    {"name": "Old", "components": [{"type": "LensFlare"}]},
    {"name": "New", "transform": {"localPosition": [0, 0, 5]}, "components": [{"type": "LensFlare"}]},
    {"name": "Eye", "components": [{"type": "Camera"}]},
    {"name": "Patch", "components": [{"type": "ShadowPatcherHandler", "m_handleCamera": "../Eye"}]}]})");
  camera->GetTransform()->SetPosition({});
  camera->GetTransform()->SetEulerAngles({0, 90, 0});
  Step();
  // The flare sits 5 units ahead of the camera, and after the quarter turn ahead is +x.
  EXPECT_NEAR(StageNode::Find("New")->GetTransform()->GetPosition().x, 5, 1e-4);
  // The patch goes by Eye, which stays unturned at the origin, so it moves along z whatever the
  // main camera does.
  EXPECT_NEAR(StageNode::Find("Patch")->GetTransform()->GetPosition().z, 2.3, 1e-4);

  // The older flare goes first, so the static switch must still reach the newer one. Find skips
  // inactive nodes, which is how the switch shows.
  StageObject::DestroyImmediate(StageNode::Find("Old"));
  LensFlare::SetEnable(false);
  EXPECT_FALSE(StageNode::Find("New"));
}

}  // namespace
}  // namespace ostrel::presentation
