/*
 * Keeps audio modules in a table by id, hangs their nodes under one node that survives scene
 * changes, and passes the frame, reset and teardown calls on to them. Init has to come before any
 * other AddModule call, because it creates that parent node. AudioUtils holds static references to
 * a manager and two of its modules; SetAudioManager fills them by id, so the modules must be in
 * the table by then. Click sounds go from there straight to the UI module.
 */
#include "presentation/audio/audio_manager.h"

#include "reflect/type_builder.h"

namespace ostrel::presentation {

void AudioManager::Init() {
  InitObject();
  AddModule<Ostrel2DOneShotAudioModule>(AudioModuleDefine::AUDIO_MODULE_UI, "UIAudioModule");
  AddModule<Ostrel2DAudioModule>(AudioModuleDefine::AUDIO_MODULE_BGM, "BgmAudioModule");
}

void AudioManager::InitObject() {
  // An empty table leaves both fixed ids free, so the AddModule calls in Init do not hit the
  // duplicate error.
  mAudioModuleD.Clear();
  mStageNode = StageNode::Create("AudioManager");
  mStageNode->KeepAcrossScenes();
}

// Both checks come before the module is created, so a refused call leaves the table and the scene
// as they were.
void AudioManager::AddModule(const Type& moduleClass, int moduleId, std::string_view hostNodeName) {
  if (!moduleClass.DerivesFrom(TypeOf<BaseAudioModule>())) {
    Throw(ErrorKind::Argument, "the class is no audio module");
  }
  if (mAudioModuleD.Contains(moduleId)) {
    Throw(ErrorKind::Argument, "there is an audio module " + std::to_string(moduleId) + " already");
  }
  const Weak<Transform> parent = mStageNode->GetTransform();
  const Ref<BaseAudioModule> module = Cast<BaseAudioModule>(moduleClass.Create());
  mAudioModuleD.Add(moduleId, module);
  // A new node is at the origin and unscaled, and keeps that as its local placement.
  module->GetHostObject()->GetTransform()->SetParent(parent, false);
  // The node exists already, since a member initializer of the module creates it. It is parented
  // and named before Init, which may build a player on it.
  module->GetHostObject()->SetName(hostNodeName);
  module->Init();
}

void AudioManager::Update() {
  for (const auto& module : mAudioModuleD.Values()) module->OnUpdate();
}

// The modules stay in the table under their ids. A released music module ignores plays until its
// Init makes a new player.
void AudioManager::ResetData() {
  for (const auto& module : mAudioModuleD.Values()) module->Release();
}

void AudioManager::Destroy() {
  // The modules let go of their sounds and bundles while their nodes still exist; the parent node
  // goes last.
  ResetData();
  mAudioModuleD.Clear();
  StageObject::Destroy(mStageNode);
}

void AudioManager::AudioModuleDefine::Describe(TypeBuilder<AudioModuleDefine>& type) {
  type.Constant("AUDIO_MODULE_UI", AUDIO_MODULE_UI).Constant("AUDIO_MODULE_BGM", AUDIO_MODULE_BGM);
}

void AudioManager::Describe(TypeBuilder<AudioManager>& type) {
  // The lambdas pick the versions that take a run-time class or id. The bare names also stand for
  // templates and do not denote a single function.
  type.Property("HostObject", &AudioManager::GetHostObject)
      .Method("AddModule",
              [](AudioManager& self, const Type& moduleClass, int id, std::string_view nodeName) {
                self.AddModule(moduleClass, id, nodeName);
              })
      .Method("GetModule", [](const AudioManager& self, int id) { return self.GetModule(id); });
}

void NivGameAudioManager::Describe(TypeBuilder<NivGameAudioManager>&) {}

// The music id comes before the UI id, so with the ids from Init the arguments are 2 and then 1.
// An unknown id throws midway: if only the UI id is wrong, the manager and the music module have
// already been replaced.
void AudioUtils::SetAudioManager(AudioManager& audioMgr, int bgmAudioModuleID,
                                 int uiAudioModuleID) {
  AUDIO_MANAGER = &audioMgr;
  BgmAudioModule = audioMgr.GetModule(bgmAudioModuleID);
  UiAudioModule = audioMgr.GetModule(uiAudioModuleID);
}

void AudioUtils::SetSourceData(AudioSource& source, const OstrelAudioSource& data) {
  source.loop = data.mLoop;
  source.dopplerLevel = data.mDopplerLevel;
  source.maxDistance = data.mMaxDistance;
  source.minDistance = data.mMinDistance;
  source.priority = data.mPriority;
  // The request carries the mode as a plain int and the cast checks no range, so it must hold a
  // value of the enum.
  source.rolloffMode = static_cast<AudioRolloffMode>(data.mRolloffMode);
  source.spread = data.mSpread;
  source.spatialBlend = data.mSpatialBlend;
}

void AudioUtils::ClickAudio(Component*, std::string audioPath) {
  // The values are the path, no transition time, an asynchronous load and no loop. The one-shot
  // module uses just the path and the load flag.
  if (UiAudioModule) UiAudioModule->Play({std::move(audioPath), 0, true, false});
}

void AudioUtils::Describe(TypeBuilder<AudioUtils>& type) {
  type.StaticField("AUDIO_MANAGER", &AUDIO_MANAGER)
      .StaticField("BgmAudioModule", &BgmAudioModule)
      .StaticField("UiAudioModule", &UiAudioModule)
      .StaticMethod("SetAudioManager", &SetAudioManager)
      .StaticMethod("SetSourceData", &SetSourceData)
      .StaticMethod("ClickAudio", &ClickAudio);
}

}  // namespace ostrel::presentation
