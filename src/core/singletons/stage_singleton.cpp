#include "core/singletons/stage_singleton.h"

#include "engine/device/application.h"

namespace ostrel::core {

SingletonList& StageSingletonBase::Manager::LIST() {
  static SingletonList& list = *new SingletonList;
  return list;
}

void StageSingletonBase::OnDestroy() { Manager::LIST().Remove(this); }

Weak<StageNode> StageSingletonBase::CreateNodeFor(const Type& type, bool keepAcrossScenes) {
  Weak<StageNode> node = StageNode::Create(type.Name());
  if (keepAcrossScenes && Application::IsPlaying()) node->KeepAcrossScenes();
  return node;
}

void StageSingletonBase::InitAndRegister(const Weak<StageSingletonBase>& instance) {
  if (instance && !std::exchange(instance->isinited, true)) instance->Init();
  if (instance) Manager::LIST().Add(instance.Lock());
}

}  // namespace ostrel::core
