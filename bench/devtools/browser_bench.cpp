/*
 * Compares a frame that scrolls the scene browser over 10,000 entries with one that scrolls it
 * over 100. Browse builds a scene and a browser for each size under one shared canvas, and both
 * stay alive for the whole test. Each measured call therefore shows its own list, scrolls it,
 * steps a frame and hides it again, so that the other list adds nothing to the time.
 */
#include "devtools/browser/runtime_debug_stagehost.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "kit/engine_test.h"
#include "kit/figure.h"

namespace ostrel::devtools {
namespace {

using Entry = RuntimeDebugStagehostNodeData;

class BrowserBench : public kit::EngineTest {
 protected:
  BrowserBench() {
    // The constructor runs before SetUp, so the size is in place when the engine's own set-up
    // runs.
    settings.game.windowWidth = 1280;
    settings.game.windowHeight = 720;
  }

  void SetUp() override {
    EngineTest::SetUp();
    // Browse finds this node by its name and puts each browser under it.
    Spawn(R"({"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas"}]})");
  }

  /// A browser of its own scene, unfolded down to a node with that many children.
  Weak<RuntimeDebugStagehostTreeView> Browse(int children) {
    const std::string name = "Scene" + std::to_string(children);
    const Weak<Scene> scene = Scene::Create(name, name);
    // The nodes below are created without naming a scene, so the new one is made active first.
    Scene::SetActive(*scene);
    const auto parent = StageNode::Create("Many");
    for (int i = 0; i < children; ++i) StageNode::Create("Child", *parent->GetTransform());
    const auto blueprint = Resources::Load<StageNode>("RuntimeDebugStagehost");
    const auto node = Instantiate(*blueprint, StageNode::Find("Canvas")->GetTransform());
    const auto browser = node->GetComponent<RuntimeDebugStagehost>();
    browser->SetRootData(RuntimeDebugStagehost::CreateDefaultRootNodeData());
    browser->Active();
    // Unfolding goes one level at a time, root, scene, then parent: an entry is looked for only
    // once the level above it is unfolded.
    browser->rootData->SetExpand();
    for (const Ref<Entry>& entry : browser->treeView->datas) {
      if (entry->scene == scene) entry->SetExpand();
    }
    for (const Ref<Entry>& entry : browser->treeView->datas) {
      if (entry->obj == parent) entry->SetExpand();
    }
    Step();
    return browser->treeView;
  }
};

TEST_F(BrowserBench, ScrollingTenThousandEntries) {
  const auto many = Browse(10000);
  const auto few = Browse(100);
  // The other list needs no such call, since Compare runs the baseline first and each scroll ends
  // by hiding its list.
  many->GetNode()->SetActive(false);
  int place = 0;
  const auto scroll = [&](const Weak<RuntimeDebugStagehostTreeView>& list) {
    list->GetNode()->SetActive(true);
    // The index runs from 0 to 59 and starts over, so it exists in the short list too, and each
    // call moves to another item than the call before.
    list->MovePanelToItemIndex(place++ % 60, 0);
    Step();
    list->GetNode()->SetActive(false);
  };
  bench::Compare(
      "a frame of scrolling the scene browser over 10,000 entries / over 100", 2,
      [&] { scroll(many); }, [&] { scroll(few); });
}

}  // namespace
}  // namespace ostrel::devtools
