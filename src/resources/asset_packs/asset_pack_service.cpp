/*
 * Delivers asset packs by copying folders from a store folder to a device folder on the local
 * disk. Retrieve files a request under the pack's name; Deliver finds it there, copies the pack if
 * needed and sets the final status, in the next frame unless downloads are held. A pack counts as
 * downloaded when its folder exists, so CopyFolder has to make that folder appear in one step.
 */
#include "resources/asset_packs/asset_pack_service.h"

#include "base/files.h"
#include "base/scope_exit.h"
#include "base/unpack.h"
#include "core/utils/next_frame_answers.h"
#include "engine/device/application.h"
#include "engine/scene/console.h"

namespace ostrel::resources {
namespace {

class LocalRequest final : public AssetPackRequest {
 public:
  explicit LocalRequest(std::string folder) : folder_(std::move(folder)) {}

  OptionalText GetAssetLocation(const std::string& pathInPack) const override {
    const OptionalText file = ConfinedPath(folder_, pathInPack);
    return file && files::Exists(*file) ? file : std::nullopt;
  }

 private:
  std::string folder_;
};

// The caller fills in the fields after this returns, which works because the answer completes only
// in the next frame.
Ref<AssetPackAnswer> AnswerInTheNextFrame() {
  const auto answer = New<AssetPackAnswer>();
  core::AnswerNextFrame([answer] { answer->Complete(); });
  return answer;
}

/// The folder appears whole or not at all, and only when its disk has room for it.
void CopyFolder(const std::string& from, const std::string& to) {
  const std::vector<std::string> sources = files::List(from, files::Depth::Recursive);
  UnpackBudget budget(LocalAssetPacks::LIMITS, fmt::format("the asset pack '{}'", from));
  for (const std::string& file : sources) budget.Add(files::Size(file));
  budget.CheckRoomIn(to);
  // The pack "ui" is built as "ui.part", a name that IsDownloaded does not look for, so half a
  // pack is not taken for a whole one.
  const std::string partial = to + ".part";
  // What a copy that was cut short left.
  files::DeleteFolder(partial);
  bool placed = false;
  // Also runs when a copy throws. Guarded keeps a failing clean-up from throwing out of a
  // destructor, which would end the program.
  const ScopeExit unplaced([&] {
    if (!placed) Guarded([&] { files::DeleteFolder(partial); });
  });
  files::CreateFolder(partial);
  for (const std::string& file : sources) {
    // The rest of the path keeps its leading slash: "store/ui/a.ab" becomes "device/ui.part/a.ab".
    const std::string copy = partial + file.substr(from.size());
    files::CreateFolderOf(copy);
    files::Copy(file, copy);
  }
  files::Move(partial, to);
  placed = true;
}

}  // namespace

Ref<AssetPackService>& AssetPackService::Current() {
  static auto& service = *new Ref<AssetPackService>(
      New<LocalAssetPacks>(path::Combine(Application::GetDataPath(), "AssetPacks"),
                           path::Combine(Application::GetPersistentDataPath(), "AssetPacks")));
  return service;
}

LocalAssetPacks::LocalAssetPacks(std::string store, std::string device)
    : store_(std::move(store)), device_(std::move(device)) {}

bool LocalAssetPacks::IsDownloaded(const std::string& pack) {
  return files::FolderExists(path::Combine(device_, pack));
}

Ref<AssetPackRequest> LocalAssetPacks::Retrieve(const std::string& pack) {
  const Ref<AssetPackRequest> request =
      requests.Set(pack, New<LocalRequest>(path::Combine(device_, pack)));
  // A pack that is present is settled before the caller sees the request. With holdsDownloads set,
  // a missing one stays Pending until Deliver is called from outside.
  if (IsDownloaded(pack)) {
    Deliver(pack);
  } else if (!holdsDownloads) {
    core::AnswerNextFrame([self = Ref(this), pack] { self->Deliver(pack); });
  }
  return request;
}

void LocalAssetPacks::Deliver(const std::string& pack) {
  AssetPackRequest& request = *requests.At(pack);
  const std::string source = path::Combine(store_, pack);
  if (!IsDownloaded(pack)) {
    if (!files::FolderExists(source)) {
      request.error = AssetPackError::PackUnavailable;
    } else if (!Guarded([&] { CopyFolder(source, path::Combine(device_, pack)); })) {
      request.error = AssetPackError::InsufficientStorage;
    }
  }
  // An error set on a held request beforehand also ends in Failed, even if the copy worked.
  const bool arrived = request.error == AssetPackError::NoError;
  request.status = arrived ? AssetPackStatus::Available : AssetPackStatus::Failed;
  if (arrived) request.progress = 1;
}

Ref<AssetPackAnswer> LocalAssetPacks::GetDownloadSize(const std::string& pack) {
  const Ref<AssetPackAnswer> answer = AnswerInTheNextFrame();
  const std::string source = path::Combine(store_, pack);
  if (!files::FolderExists(source)) {
    answer->error = AssetPackError::PackUnavailable;
    return answer;
  }
  for (const std::string& file : files::List(source, files::Depth::Recursive)) {
    answer->size += files::Size(file);
  }
  return answer;
}

Ref<AssetPackAnswer> LocalAssetPacks::ShowCellularDataConfirmation() {
  const Ref<AssetPackAnswer> answer = AnswerInTheNextFrame();
  answer->accepted = acceptsCellularData;
  return answer;
}

}  // namespace ostrel::resources
