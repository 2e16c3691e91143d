/*
 * Routes play, stop, pause, mute and volume calls to the players behind each kind of audio module.
 * The base class does muting and pausing once for all, through PlayerOf and AllPlayers, which each
 * module answers from its own storage. The one-shot module loads clips itself and holds a bundle
 * reference per sound until its time is up, while the other 2D modules leave loading and
 * references to their players. OnUpdate has to keep running, since it returns one-shot references,
 * steps the fades and collects finished voices.
 */
#include "presentation/audio/audio_module.h"

#include "engine/scene/game_time.h"
#include "reflect/type_builder.h"

namespace ostrel::presentation {
namespace {

using Players = std::vector<Ref<OstrelBaseAudioPlayer>>;

// An empty reference gives an empty list, so the calls that go to all players do nothing once the
// player is gone.
Players ListOf(const Ref<OstrelBaseAudioPlayer>& player) {
  return player ? Players{player} : Players();
}

// Copies the references, so a player that leaves the table during a caller's loop stays alive
// until that loop ends.
template <class Key, class Player>
Players ListOf(const OrderedMap<Key, Ref<Player>>& table) {
  Players players;
  for (const auto& entry : table) players.emplace_back(entry.second);
  return players;
}

}  // namespace

// An id without a player is ignored. The modules with a single player return it for whatever id
// they get, so there this mutes everything.
void BaseAudioModule::SetMute(int audioId, bool mute) {
  if (const auto player = PlayerOf(audioId)) player->SetMute(mute);
}

void BaseAudioModule::SetMuteAll(bool mute) {
  for (const auto& player : AllPlayers()) player->SetMute(mute);
}

void BaseAudioModule::Pause(int audioId) {
  if (const auto player = PlayerOf(audioId)) player->Pause();
}

void BaseAudioModule::PauseAll() {
  for (const auto& player : AllPlayers()) player->Pause();
}

void BaseAudioModule::UnPause(int audioId) {
  if (const auto player = PlayerOf(audioId)) player->UnPause();
}

void BaseAudioModule::UnPauseAll() {
  for (const auto& player : AllPlayers()) player->UnPause();
}

void BaseAudioModule::Describe(TypeBuilder<BaseAudioModule>& type) {
  using M = BaseAudioModule;
  // Writing the Volume field leaves running players as they are; SetVolume is the call that
  // modules override to reach them.
  type.Field("Volume", &M::Volume)
      .Property("HostObject", &M::GetHostObject)
      .Method("Init", &M::Init)
      .Method("Release", &M::Release)
      .Method("OnUpdate", &M::OnUpdate)
      .Method("Play", &M::Play)
      .Method("Stop", &M::Stop)
      .Method("StopAll", &M::StopAll)
      .Method("SetMute", &M::SetMute)
      .Method("SetMuteAll", &M::SetMuteAll)
      .Method("Pause", &M::Pause)
      .Method("PauseAll", &M::PauseAll)
      .Method("UnPause", &M::UnPause)
      .Method("UnPauseAll", &M::UnPauseAll)
      .Method("SetVolume", &M::SetVolume);
}

void Ostrel2DOneShotAudioModule::Init() {
  mAudioPlayer = New<Ostrel2DOneShotAudioPlayer>(*mHostObject);
}

void Ostrel2DOneShotAudioModule::Release() {
  StopAll();
  if (mAudioPlayer) mAudioPlayer->Release();
}

void Ostrel2DOneShotAudioModule::OnUpdate() {
  const float now = Time::RealtimeSinceStartup();
  // Clips differ in length, so the list is not sorted by end time and is scanned in full. The
  // index moves on only when an entry stays, because erasing shifts the next one into its place.
  // With end times 5, 9 and 6 at time 7, the first goes, 9 stays at index 0, and 6 is then found
  // at index 1 and goes too.
  for (size_t i = 0; i < mOneShotLifeL.size();) {
    if (mOneShotLifeL[i].LifeTime < now) {
      // The path is moved out first, as erasing destroys the entry that holds it.
      std::string bundlePath = std::move(mOneShotLifeL[i].ClipAbName);
      mOneShotLifeL.erase(mOneShotLifeL.begin() + i);
      clip_references::GiveBack(bundlePath);
    } else {
      ++i;
    }
  }
}

int Ostrel2DOneShotAudioModule::Play(OstrelAudioSource request) {
  clip_references::Load(request, Bind(this, &Ostrel2DOneShotAudioModule::PlayLoaded));
  return 0;
}

void Ostrel2DOneShotAudioModule::PlayLoaded(const Ref<StageObject>& asset,
                                            const std::string& bundlePath) {
  const Ref<AudioClip> clip = Cast<AudioClip>(asset);
  if (!clip) return clip_references::WarnOfBadClip(bundlePath);
  // A load can finish after Release, which leaves the player without a node. Returning here is
  // enough, since no reference has been taken yet.
  const bool isReleased = !mAudioPlayer || mAudioPlayer->GetHostNode().IsEmpty();
  if (isReleased) return;
  // Each entry in the list stands for one reference, so a clip that is played twice is taken twice
  // and listed twice.
  clip_references::Take(bundlePath);
  // A clip of 1.5 seconds that arrives at 10.0 gets the end time 11.5. The comparison in OnUpdate
  // is strict, so it goes on the first update after that moment.
  mOneShotLifeL.push_back({bundlePath, Time::RealtimeSinceStartup() + clip->GetLength()});
  mAudioPlayer->Play(clip, Volume);
}

void Ostrel2DOneShotAudioModule::StopAll() {
  if (mAudioPlayer) mAudioPlayer->Stop();
  // The list is emptied before the references go back, so an entry that is added meanwhile lands
  // in the new list and is kept.
  for (OneShotLife& life : std::exchange(mOneShotLifeL, {})) {
    clip_references::GiveBack(life.ClipAbName);
  }
}

void Ostrel2DOneShotAudioModule::RegisterPlayEndAction(Callback<void()> action) {
  if (mAudioPlayer) mAudioPlayer->RegisterPlayEndAction(std::move(action));
}

Players Ostrel2DOneShotAudioModule::AllPlayers() const { return ListOf(mAudioPlayer); }

void Ostrel2DOneShotAudioModule::Describe(TypeBuilder<Ostrel2DOneShotAudioModule>& type) {
  type.Method("RegisterPlayEndAction", &Ostrel2DOneShotAudioModule::RegisterPlayEndAction);
}

void Ostrel2DAudioModule::Release() {
  // The member is cleared before the player is released, because that may run the end action. A
  // Play or Stop from the action then finds no player and does nothing.
  if (const auto player = std::exchange(m2DAudio, nullptr)) player->Release();
}

void Ostrel2DAudioModule::OnUpdate() {
  if (m2DAudio) m2DAudio->OnUpdate();
}

int Ostrel2DAudioModule::Play(OstrelAudioSource request) {
  // The module's volume replaces the one in the request, and the player takes it as the target of
  // its fades.
  request.SetVolume(Volume);
  return m2DAudio ? m2DAudio->Play(std::move(request)) : 0;
}

void Ostrel2DAudioModule::StopAll() {
  // Stopping a voice that is playing also runs its end action.
  if (m2DAudio) m2DAudio->Stop();
}

void Ostrel2DAudioModule::SetVolume(float volume) {
  Volume = volume;
  if (m2DAudio) m2DAudio->SetVolume(volume);
}

void Ostrel2DAudioModule::RegisterPlayEndAction(Callback<void()> action) {
  if (m2DAudio) m2DAudio->RegisterPlayEndAction(std::move(action));
}

Players Ostrel2DAudioModule::AllPlayers() const { return ListOf(m2DAudio); }

void Ostrel2DAudioModule::Describe(TypeBuilder<Ostrel2DAudioModule>& type) {
  type.Method("RegisterPlayEndAction", &Ostrel2DAudioModule::RegisterPlayEndAction);
}

int Ostrel2DMultiAudioModule::Play(OstrelAudioSource request) {
  // The player would answer an empty path with id 0. Refusing it here keeps 0 out of the table and
  // takes no player from the pool.
  if (request.mAudioClip.empty()) return 0;
  request.SetVolume(Volume);
  const Ref<Ostrel2DAudioPlayer> player = TakePlayer();
  const int audioId = player->Play(std::move(request));
  // The id is known only when Play returns, so a load that completes within Play does so before
  // the player can be found by its id.
  mUiAudioPlayerD.Add(audioId, player);
  return audioId;
}

Ref<Ostrel2DAudioPlayer> Ostrel2DMultiAudioModule::TakePlayer() {
  // A pooled player can play again because the 2D player's Release silences it but keeps its
  // source.
  if (mTempAudioPlayers.empty()) return New<Ostrel2DAudioPlayer>(*mHostObject);
  Ref<Ostrel2DAudioPlayer> player = std::move(mTempAudioPlayers.back());
  mTempAudioPlayers.pop_back();
  return player;
}

void Ostrel2DMultiAudioModule::OnUpdate() {
  for (const auto& player : AllPlayers()) {
    player->OnUpdate();
    // Stop changes the table, which the snapshot allows. If an end action has already stopped a
    // later player in the snapshot, its id is no longer in the table and Stop returns at once.
    if (player->IsFree()) Stop(player->GetAudioId());
  }
}

void Ostrel2DMultiAudioModule::Stop(int audioId) {
  if (!mUiAudioPlayerD.Contains(audioId)) return;
  const Ref<Ostrel2DAudioPlayer> player = mUiAudioPlayerD.At(audioId);
  // The entry goes before Release, which may run the end action; a Stop for the same id from there
  // finds nothing.
  mUiAudioPlayerD.Remove(audioId);
  player->Release();
  // The player joins the pool only after its release, so a Play from the end action cannot pick it
  // up halfway through.
  mTempAudioPlayers.push_back(player);
}

void Ostrel2DMultiAudioModule::StopAll() {
  for (const int audioId : mUiAudioPlayerD.Keys()) Stop(audioId);
}

void Ostrel2DMultiAudioModule::Release() {
  // This moves the live players into the pool, so clearing the pool afterwards drops them as well.
  StopAll();
  mTempAudioPlayers.clear();
}

void Ostrel2DMultiAudioModule::SetVolume(float volume) {
  Volume = volume;
  // Pooled players are passed over; they get the volume with their next request.
  for (const auto& player : AllPlayers()) player->SetVolume(volume);
}

Ref<OstrelBaseAudioPlayer> Ostrel2DMultiAudioModule::PlayerOf(int audioId) const {
  const auto* player = mUiAudioPlayerD.Find(audioId);
  return player ? *player : nullptr;
}

Players Ostrel2DMultiAudioModule::AllPlayers() const { return ListOf(mUiAudioPlayerD); }

void Ostrel2DMultiAudioModule::Describe(TypeBuilder<Ostrel2DMultiAudioModule>&) {}

void Ostrel3DAudioModule::AddAudioPlayer(int64_t uuid, Ostrel3DAudioPlayer& audioPlayer) {
  // This module never puts its volume in a request, and the player's own Play leaves the source's
  // volume alone, so it is set on registration.
  audioPlayer.SetVolume(Volume);
  mAudio3dPlayerD.Set(uuid, &audioPlayer);
}

void Ostrel3DAudioModule::RemoveAudioPlayer(int64_t uuid) {
  // The pointer leads into the table, so it has to be used before the entry is removed.
  if (const auto* player = mAudio3dPlayerD.Find(uuid)) (*player)->Release();
  mAudio3dPlayerD.Remove(uuid);
}

void Ostrel3DAudioModule::OnUpdate() {
  // A player that has finished stays registered until it is removed by key.
  for (const auto& player : AllPlayers()) player->OnUpdate();
}

int Ostrel3DAudioModule::Play(OstrelAudioSource) {
  Throw(ErrorKind::NotSupported, "3D的音效不允许通过Module播放！！！");
}

void Ostrel3DAudioModule::Stop(int audioId) {
  // Stopping keeps the registration, so the owner can play it again.
  if (const auto player = PlayerOf(audioId)) player->Stop();
}

void Ostrel3DAudioModule::StopAll() {
  for (const auto& player : AllPlayers()) player->Stop();
}

void Ostrel3DAudioModule::SetVolume(float volume) {
  Volume = volume;
  for (const auto& player : AllPlayers()) player->SetVolume(volume);
}

void Ostrel3DAudioModule::Release() {
  for (const int64_t uuid : mAudio3dPlayerD.Keys()) RemoveAudioPlayer(uuid);
}

Ref<OstrelBaseAudioPlayer> Ostrel3DAudioModule::PlayerOf(int audioId) const {
  // The id is looked up as the registration key, not as the id that the player's Play returned.
  // Being an int, it cannot reach larger keys.
  const auto* player = mAudio3dPlayerD.Find(audioId);
  return player ? *player : nullptr;
}

Players Ostrel3DAudioModule::AllPlayers() const { return ListOf(mAudio3dPlayerD); }

void Ostrel3DAudioModule::Describe(TypeBuilder<Ostrel3DAudioModule>& type) {
  type.Method("AddAudioPlayer", &Ostrel3DAudioModule::AddAudioPlayer)
      .Method("RemoveAudioPlayer", &Ostrel3DAudioModule::RemoveAudioPlayer);
}

}  // namespace ostrel::presentation
