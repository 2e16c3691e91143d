/*
 * Keeps one component alive across scenes, whose frame passes run shared sets of callbacks.
 */
#include "host/global_behaviour.h"

#include "reflect/type_builder.h"

namespace ostrel::host {

Weak<GlobalBehaviour> GlobalBehaviour::Instance() {
  static Weak<GlobalBehaviour> instance;
  if (!instance) {
    const Weak<StageNode> node = StageNode::Create("GlobalBehaviour");
    node->KeepAcrossScenes();
    instance = node->AddComponent<GlobalBehaviour>();
  }
  return instance;
}

void GlobalBehaviour::AddOnce(Set& set, const Action& back) {
  if (!set.Contains(back)) set.Add(back);
}

// The sets are static and outlive the component, so without this the next instance would run the
// old callbacks.
void GlobalBehaviour::OnDestroy() {
  mUpdateBack.Clear();
  mLateUpdateBack.Clear();
  mFixedUpdateBack.Clear();
  StopAllFrameloops();
}

void GlobalBehaviour::Describe(TypeBuilder<GlobalBehaviour>& type) { type.Hidden(); }

}  // namespace ostrel::host
