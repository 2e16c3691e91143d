#pragma once

#include <string>

#include "base/text.h"
#include "engine/assets/texture.h"

namespace ostrel::resources {

/// Loads pictures by their http(s) address. Each is fetched once, resampled to the size that its
/// first request asked for and kept as a file for later runs; in memory it lasts while it is held.
/// A downloaded picture is decoded, resampled and encoded for its file on a worker.
class NetworkTextureManager {
  OSTREL_STATIC_CLASS(NetworkTextureManager, "OstrelKit")

 public:
  /// Gets no texture after a failure, and that answer too stays while it is held.
  using Receiver = Callback<void(const Ref<Texture2D>& texture)>;

  static inline int ConcurrentCount = 5;
  static inline int RetryTimes = 3;
  /// Seconds that one attempt waits for the answer, and for more of the picture once it has begun;
  /// 0 is the bound of every web request. A trickle fails at the speed floor of every web request.
  /// A silent host thus holds a slot for at most (RetryTimes + 1) times this.
  static inline double Timeout = 10;
  /// The most pixels of a remote picture (4096 x 4096 by default, 64 MiB decoded), read from its
  /// header before any is decoded: one past it fails as bytes that are no picture do.
  static inline int64_t MaxPixels = int64_t{4096} * 4096;
  /// The app's temporary cache folder when it is empty.
  static inline std::string CacheDir;
  /// These take the place of writing and reading the cache files. No bytes is no file.
  static inline Callback<void(const std::string& fullPath, const std::string& bytes)>
      CustomSaveFileImpl;
  static inline Callback<OptionalText(const std::string& fullPath)> CustomLoadFileImpl;

  /// Holds the picture, and returns the short name by which to let go of it. A side of 0 or less is
  /// the picture's own or, with `matchWidthOrHeight`, follows the other side.
  static std::string LoadRemoteTexture(const std::string& url, int width, int height,
                                       bool matchWidthOrHeight, const Receiver& callback);
  /// `callback` is the one that the load got; it is not called after this.
  static void UnLoadRemoteTexture(const std::string& shortName, const Receiver& callback);

  static void Inititalize();
  static std::string URLToShortName(const std::string& url);
  static std::string ShortNameToLocalFullPath(const std::string& shortName);
  /// Destroys the source.
  static Ref<Texture2D> CompressTexture(Texture2D& source, float width, float height,
                                        bool matchWidthOrHeight);
};

}  // namespace ostrel::resources
