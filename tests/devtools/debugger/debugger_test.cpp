/*
 * Drives the debugger shell through a live engine: a copy of its template is instantiated, opened,
 * switched, closed and destroyed, and its tabs, layout and pixels are inspected. Panel callbacks
 * are observed in two ways, by test panel classes that write to static members and by a Lua table
 * bound to the guide console that logs into guide.log. The shell builds its tabs on the first
 * Open, so panel classes must be registered before that call. Static members and hooks outlast a
 * test and are reset by the fixture or by the test that uses them.
 */
#include "devtools/debugger/runtime_debuger.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/canvas/widgets/selectable.h"
#include "engine/device/screen.h"
#include "engine/scene/scene.h"
#include "kit/engine_test.h"
#include "kit/pixels.h"
#include "lua/handles.h"
#include "reflect/registry.h"
#include "reflect/type_builder.h"
#include "resources/resource_manager.h"
#include "resources/resource_ref.h"

namespace ostrel::devtools {
namespace {

/// A tab that notes what the shell does to it.
class ProbePanel final : public DebuggerPanel {
  OSTREL_CLASS(ProbePanel, DebuggerPanel, "")

 public:
  // Static because the shell creates the panel itself; SetUp clears it so that entries from an
  // earlier test do not leak in.
  static inline std::vector<std::string> calls;

  std::string GetBlueprintPath() const override { return "Probe"; }
  void Initailize() override { calls.push_back("init"); }
  // Reads Target, so the entry also proves that the content is attached before OnActive runs.
  void OnActive() override { calls.push_back("active " + Target->GetName()); }
  void OnDeactive() override {
    // The content must still exist here, and "shown" records that deactivation comes before the
    // content is hidden.
    calls.push_back(std::string("deactive ") + (Target->GetActiveSelf() ? "shown" : "hidden"));
  }
  void Release() override { calls.push_back("release"); }
};

void ProbePanel::Describe(TypeBuilder<ProbePanel>& type) { type.Constructor<>(); }

/// A tab whose content only the resource manager has, so that it arrives a frame or more later.
class LatePanel final : public DebuggerPanel {
  OSTREL_CLASS(LatePanel, DebuggerPanel, "")

 public:
  // Reset by the test that registers this class, not by the fixture.
  static inline int actives = 0;

  std::string GetBlueprintPath() const override { return "Late"; }
  void OnActive() override { ++actives; }
};

void LatePanel::Describe(TypeBuilder<LatePanel>& type) { type.Constructor<>(); }

class DebuggerTest : public kit::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Register<ProbePanel>();
    ProbePanel::calls.clear();
    // The file name matches GetBlueprintPath of ProbePanel, which is how selecting its tab finds
    // content.
    WriteResource("Probe.blueprint", R"({"layer": "UI", "rect": {}})");
    Spawn(R"({"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas"}]})");
    // Each iteration has its own name variable, so each of the four functions logs its own name.
    // The guide console then calls into this table.
    RunLua(R"(
      guide = {log = {}}
      for _, name in ipairs{"Initailize", "OnActive", "OnDeactive", "Release"} do
        guide[name] = function(self) table.insert(self.log, name) end
      end
      Host.GuideConsolePanel.Bind(guide))");
    const auto blueprint = Resources::Load<StageNode>("Launcher/DebugUi/RuntimeDebuger");
    // A root of its own, with its own canvas, as a game places it.
    shell = Instantiate(*blueprint)->GetComponent<RuntimeDebuger>();
  }

  std::vector<std::string> TabNames() const {
    std::vector<std::string> names;
    for (const auto& tab : shell->tabLists) names.push_back(tab->debuggerPanel->GetTabName());
    return names;
  }

  // Gives null when no tab carries the name, for example when its class was not registered before
  // the first Open.
  Ref<RuntimeDebuger::TabItem> Tab(std::string_view name) const {
    for (const auto& tab : shell->tabLists) {
      if (tab->debuggerPanel->GetTabName() == name) return tab;
    }
    return nullptr;
  }

  std::string GuideLog() { return EvalLua("table.concat(guide.log, ' ')").ToText(); }

  // Weak, so that the fixture does not keep the shell alive after a test destroys it.
  Weak<RuntimeDebuger> shell;
};

TEST_F(DebuggerTest, TheFirstOpeningMakesATabPerPanelClassAndShowsTheFirst) {
  EXPECT_TRUE(shell->entryButton->GetActiveSelf());
  EXPECT_FALSE(shell->maskBg->GetActiveSelf());
  shell->Open();
  // Tabs follow registration order, which puts the fixture's class after the three built-in ones.
  EXPECT_EQ(TabNames(), (std::vector<std::string>{"GuideConsolePanel", "RuntimeDebugStagehostPanel",
                                                  "SilentDownloaderConsolePanel", "ProbePanel"}));
  EXPECT_FALSE(shell->entryButton->GetActiveSelf());
  EXPECT_TRUE(shell->maskBg->GetActiveSelf());
  EXPECT_EQ(shell->currentSelectedTabItem, shell->tabLists.front());
  EXPECT_TRUE(shell->tabLists.front()->SelectRoot->GetActiveSelf());
  EXPECT_FALSE(shell->tabLists[1]->SelectRoot->GetActiveSelf());
  EXPECT_EQ(GuideLog(), "Initailize OnActive");
  // Opening initializes each panel but activates only the selected one, so the probe has no
  // "active" entry yet.
  EXPECT_EQ(ProbePanel::calls, std::vector<std::string>{"init"});
  EXPECT_EQ(shell->tabLists.front()->debuggerPanel->Target->GetName(), "GuideConsole");
}

TEST_F(DebuggerTest, SwitchingClosingAndReopeningMakeAndDestroyTheContent) {
  shell->Open();
  const auto guide = shell->tabLists.front();
  // A weak handle, so that holding it does not prevent the destruction checked below.
  const Weak<StageNode> guideContent = guide->debuggerPanel->Target;
  // The tab's own button switches.
  Tab("ProbePanel")->OnClicked();
  EXPECT_EQ(GuideLog(), "Initailize OnActive OnDeactive");
  // The panel lets go of its content during the switch, while the node itself may last until the
  // end of the frame; hence the Step before the weak handle is checked.
  EXPECT_FALSE(guide->debuggerPanel->Target);
  Step();
  EXPECT_FALSE(guideContent);
  EXPECT_EQ(ProbePanel::calls, (std::vector<std::string>{"init", "active Probe"}));
  Tab("ProbePanel")->OnClicked();  // the selected tab: nothing
  EXPECT_EQ(ProbePanel::calls.size(), 2u);

  shell->OnCloseDetailsPanel();
  EXPECT_TRUE(shell->entryButton->GetActiveSelf());
  EXPECT_EQ(ProbePanel::calls.back(), "deactive shown");
  // Closing keeps the selection, which is why the next Open activates the probe again and not the
  // first tab.
  EXPECT_EQ(shell->currentSelectedTabItem, Tab("ProbePanel"));
  shell->Open();
  EXPECT_EQ(ProbePanel::calls.back(), "active Probe");
  // Reopening reuses the panels: content is made anew, but Initailize does not run a second time.
  EXPECT_EQ(std::count(ProbePanel::calls.begin(), ProbePanel::calls.end(), "init"), 1);
  EXPECT_EQ(GuideLog(), "Initailize OnActive OnDeactive");

  // Going while open deactivates first and then releases every panel.
  StageObject::Destroy(shell->GetNode());
  Step();
  EXPECT_EQ(ProbePanel::calls.back(), "release");
  EXPECT_EQ(ProbePanel::calls[ProbePanel::calls.size() - 2], "deactive shown");
  // The guide was already inactive, so it gets Release without a second OnDeactive.
  EXPECT_EQ(GuideLog(), "Initailize OnActive OnDeactive Release");
  EXPECT_FALSE(GuideConsolePanel::bindTable());
}

TEST_F(DebuggerTest, ContentPathsFollowTheOrientationAndFallBack) {
  shell->isHorizontal = true;
  // The orientation folder goes in front of the last path segment. A backslash also counts as a
  // separator and comes out as a slash; a path without a folder simply gets the orientation in
  // front.
  EXPECT_EQ(shell->GetSpecifiedDirectionBlueprintPath("Debug/Tools"), "Debug/Horizontal/Tools");
  EXPECT_EQ(shell->GetSpecifiedDirectionBlueprintPath("Debug\\Tools"), "Debug/Horizontal/Tools");
  shell->isHorizontal = false;
  EXPECT_EQ(shell->GetSpecifiedDirectionBlueprintPath("GuideConsole"), "Vertical/GuideConsole");

  // The extra child tells this template apart from the plain "Probe" one, since both copies end up
  // with the same name.
  WriteResource("Vertical/Probe.blueprint",
                R"({"layer": "UI", "rect": {}, "children": [{"name": "VerticalMark"}]})");
  shell->Open();
  Tab("ProbePanel")->OnClicked();
  // The orientation's own template wins; it is named after its file, like the plain one.
  EXPECT_EQ(ProbePanel::calls.back(), "active Probe");
  EXPECT_TRUE(Tab("ProbePanel")->debuggerPanel->Target->GetTransform()->Find("VerticalMark"));
  EXPECT_EQ(Tab("ProbePanel")->debuggerPanel->Target->GetTransform()->GetParent(),
            shell->currentLayoutElements->ContentRoot);
  Tab("GuideConsolePanel")->OnClicked();
  EXPECT_FALSE(
      Tab("GuideConsolePanel")->debuggerPanel->Target->GetTransform()->Find("VerticalMark"));
}

TEST_F(DebuggerTest, OnlyTheAnswerToTheLatestSwitchIsShown) {
  Register<LatePanel>();
  LatePanel::actives = 0;
  // "Late" is a name that only the resource manager knows, as the template "Probe".
  resources::ResourceManager::Instance().GetAssetRawPath = [](const std::string& path) {
    return path == "Late" ? std::string("Probe") : path;
  };
  // Keeps a load pending for a while, so that several switches can happen before its answer
  // arrives.
  resources::ResourceManager::LOAD_DELAY = 0.05f;
  shell->Open();
  const auto content = shell->currentLayoutElements->ContentRoot;
  const auto late = Tab("LatePanel");
  ASSERT_TRUE(late);
  // Leaves a superseded request for "Late" behind, with a newer one for the same tab on top.
  // Comparing only the selected tab would not tell the two answers apart.
  late->OnClicked();
  Tab("ProbePanel")->OnClicked();
  late->OnClicked();
  EXPECT_FALSE(late->debuggerPanel->Target);
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(late->debuggerPanel->Target); }));
  // Four times the load delay, so that an outdated answer would have landed too and shown up as a
  // second activation or a second child.
  StepSeconds(0.2);
  EXPECT_EQ(LatePanel::actives, 1);
  EXPECT_EQ(content->GetChildCount(), 1);
  // The copy holds its own reference on the template's bundle.
  EXPECT_TRUE(late->debuggerPanel->Target->GetComponent<resources::ObjectRef>());

  // A load that lands after closing is thrown away; this template has not been loaded yet.
  WriteResource("Other.blueprint", R"({"layer": "UI", "rect": {}})");
  resources::ResourceManager::Instance().GetAssetRawPath = [](const std::string& path) {
    return path == "Late" ? std::string("Other") : path;
  };
  // Clicking the selected tab does nothing, so the test has to leave the late tab before it can
  // request its content again.
  Tab("ProbePanel")->OnClicked();
  late->OnClicked();
  EXPECT_FALSE(late->debuggerPanel->Target);  // still on its way
  shell->OnCloseDetailsPanel();
  StepSeconds(0.3);
  EXPECT_EQ(LatePanel::actives, 1);
  EXPECT_FALSE(late->debuggerPanel->Target);
  EXPECT_EQ(content->GetChildCount(), 0);
  // The hook and the delay are shared by the whole process and would otherwise affect later tests.
  resources::ResourceManager::Instance().GetAssetRawPath = nullptr;
  resources::ResourceManager::LOAD_DELAY = 0;
}

TEST_F(DebuggerTest, ALandscapeScreenWithoutItsLayoutUsesTheVerticalOne) {
  ASSERT_GT(Screen::GetWidth(), Screen::GetHeight());
  EXPECT_TRUE(shell->isHorizontal);
  EXPECT_EQ(shell->currentLayoutElements, shell->horizontalLayoutElements);

  // Under an inactive parent the copy does not start up yet, which leaves time to remove its
  // horizontal layout before it picks one.
  const auto parked =
      Spawn(R"({"name": "Parked", "active": false})", StageNode::Find("Canvas")->GetTransform());
  const auto blueprint = Resources::Load<StageNode>("Launcher/DebugUi/RuntimeDebuger");
  const auto other =
      Instantiate(*blueprint, parked->GetTransform())->GetComponent<RuntimeDebuger>();
  // Must be immediate: a deferred destruction would leave the layout in place when the parent is
  // activated on the next line.
  StageObject::DestroyImmediate(other->horizontalLayoutElements->GetNode());
  parked->SetActive(true);
  EXPECT_FALSE(other->isHorizontal);
  EXPECT_EQ(other->currentLayoutElements, other->verticalLayoutElements);
  other->Open();
  EXPECT_TRUE(other->verticalLayoutElements->GetNode()->GetActiveSelf());
  EXPECT_EQ(other->tabLists.size(), 4u);
  EXPECT_EQ(other->tabLists.front()->debuggerPanel->Target->GetTransform()->GetParent(),
            other->verticalLayoutElements->ContentRoot);
}

TEST_F(DebuggerTest, TheShellOutlivesTheSceneAndTakesNothingElseAlong) {
  Scene::Unload(*Scene::GetActive());
  Step();
  EXPECT_TRUE(shell);
  EXPECT_FALSE(StageNode::Find("Canvas"));
  // The scene's canvas is gone by now, so opening has to work with what the shell brought along.
  shell->Open();
  EXPECT_EQ(shell->tabLists.size(), 4u);
}

class PortraitDebuggerTest : public DebuggerTest {
 protected:
  // The constructor runs before SetUp, so the window size is in place when the fixture starts the
  // engine.
  PortraitDebuggerTest() {
    settings.game.windowWidth = 720;
    settings.game.windowHeight = 1280;
  }
};

TEST_F(PortraitDebuggerTest, TabCaptionsShrinkOntoOneLineInsteadOfBreakingAWord) {
  shell->Open();
  Step();
  ASSERT_FALSE(shell->isHorizontal);
  const kit::Picture screen = kit::Picture::OfScreen();
  const auto ink = kit::IsColor("#1F2633", 40);  // the caption of a tab that is not selected
  for (const auto& tab : shell->tabLists) {
    // The selected tab hides its NormalRoot and has no caption in this colour to measure.
    if (!tab->NormalRoot->GetActiveSelf()) continue;
    SCOPED_TRACE(tab->debuggerPanel->GetTabName());
    const auto corners = tab->NormalRoot->GetRectTransform()->GetWorldCorners();
    const Rect box{corners[0].x, corners[0].y, corners[2].x - corners[0].x,
                   corners[2].y - corners[0].y};
    // With a box 80 high, the bands checked are the lowest and highest 20; a caption broken over
    // two lines would put ink into them.
    const float quarter = box.height / 4;
    // Without this check a tab that draws no caption at all would pass the two zero counts.
    EXPECT_GT(screen.Count(ink, box), 50);
    // One line in the middle leaves the top and the bottom quarter bare.
    EXPECT_EQ(screen.Count(ink, {box.x, box.y, box.width, quarter}), 0);
    EXPECT_EQ(screen.Count(ink, {box.x, box.y + 3 * quarter, box.width, quarter}), 0);
  }
}

TEST_F(DebuggerTest, AGuideConsoleWithoutATableDoesNothing) {
  // Replaces the table bound in SetUp, so guide.log must stay empty although the panel is opened
  // and closed.
  GuideConsolePanel::Bind(nullptr);
  shell->Open();
  shell->OnCloseDetailsPanel();
  EXPECT_EQ(GuideLog(), "");
  EXPECT_EQ(GuideConsolePanel::panel(),
            Cast<GuideConsolePanel>(shell->tabLists.front()->debuggerPanel));
}

}  // namespace
}  // namespace ostrel::devtools
