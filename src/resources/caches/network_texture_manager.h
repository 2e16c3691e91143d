#pragma once

#include <algorithm>
#include <string>

#include "base/http.h"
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
  /// A picture that has not come `StragglerAfter` seconds after it took its slot gives the slot to
  /// the next and goes on, retries too, among the stragglers, of which at most `StragglerCount` run
  /// at once. One that finds them full keeps its slot until there is room, so slow hosts hold every
  /// slot only when more than `ConcurrentCount + StragglerCount` of them are asked for at once.
  static inline double StragglerAfter = 3;
  static inline int StragglerCount = 5;
  /// The bounds of one attempt. Lua sees `Timeout`, the seconds that bound the wait for the
  /// answer, each pause and the whole attempt (0 leaves each to the bound of every web request):
  /// whatever the host sends, a picture fails within (RetryTimes + 1) times it, 40 s, and its slot
  /// goes to the next.
  static inline HttpBounds Bounds{.response = 10,
                                  .stall = 10,
                                  .floor = HttpBounds::kFloor,
                                  .span = HttpBounds::kSpan,
                                  .deadline = 10};
  static double GetTimeout() { return Bounds.deadline; }
  static void SetTimeout(double seconds) {
    Bounds.response = Bounds.stall = Bounds.deadline = std::max(seconds, 0.0);
  }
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
