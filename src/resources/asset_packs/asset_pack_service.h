#pragma once

#include <cstdint>
#include <string>

#include "base/ordered_map.h"
#include "base/text.h"
#include "base/unpack.h"
#include "engine/scene/async_operation.h"

namespace ostrel::resources {

enum class AssetPackStatus { Pending, Retrieving, WaitingForWifi, Available, Failed };
OSTREL_ENUM(AssetPackStatus, "", Pending, Retrieving, WaitingForWifi, Available, Failed)

enum class AssetPackError { NoError, PackUnavailable, NetworkError, InsufficientStorage };
OSTREL_ENUM(AssetPackError, "", NoError, PackUnavailable, NetworkError, InsufficientStorage)

/// One pack on its way to the device. The service keeps it up to date.
class AssetPackRequest : public Object {
 public:
  AssetPackStatus status = AssetPackStatus::Pending;
  AssetPackError error = AssetPackError::NoError;
  /// From 0 to 1.
  float progress = 0;

  bool IsDone() const { return status >= AssetPackStatus::Available; }
  /// The file on the device, once the pack is there and if it holds that path.
  virtual OptionalText GetAssetLocation(const std::string& pathInPack) const = 0;
};

/// The answer to a question for the service.
class AssetPackAnswer final : public AsyncOperation {
 public:
  using AsyncOperation::Complete;

  AssetPackError error = AssetPackError::NoError;
  int64_t size = 0;
  bool accepted = false;
};

/// The app store's delivery of asset packs.
class AssetPackService : public Object {
 public:
  /// The one in use. The first is a LocalAssetPacks from the game's AssetPacks/ folder.
  static Ref<AssetPackService>& Current();

  /// Starts the download when the pack is not on the device.
  virtual Ref<AssetPackRequest> Retrieve(const std::string& pack) = 0;
  virtual bool IsDownloaded(const std::string& pack) = 0;
  virtual Ref<AssetPackAnswer> GetDownloadSize(const std::string& pack) = 0;
  /// Asks the user whether mobile data may be used.
  virtual Ref<AssetPackAnswer> ShowCellularDataConfirmation() = 0;
};

/// Delivers each sub-folder of `store` as a pack, by copying it into `device` in the next frame.
class LocalAssetPacks final : public AssetPackService {
 public:
  LocalAssetPacks(std::string store, std::string device);

  /// What the copy of one pack may take. Packs come with the app, so by default no more than the
  /// disk has room for.
  static inline UnpackLimits LIMITS = {};

  Ref<AssetPackRequest> Retrieve(const std::string& pack) override;
  bool IsDownloaded(const std::string& pack) override;
  Ref<AssetPackAnswer> GetDownloadSize(const std::string& pack) override;
  Ref<AssetPackAnswer> ShowCellularDataConfirmation() override;

  // To act out what a real store does: hold the downloads, change the status, the progress or the
  // error of their requests, and deliver them when it suits.
  bool holdsDownloads = false;
  bool acceptsCellularData = true;
  OrderedMap<std::string, Ref<AssetPackRequest>> requests;
  void Deliver(const std::string& pack);

 private:
  std::string store_;
  std::string device_;
};

}  // namespace ostrel::resources
