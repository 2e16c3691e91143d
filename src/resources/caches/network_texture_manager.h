#pragma once

#include <string>

#include "base/http.h"
#include "base/text.h"
#include "engine/assets/texture.h"

namespace ostrel::resources {

/// Loads pictures by their http(s) address. Each is fetched once, resampled to the size that its
/// first request asked for and kept as a file for later runs; in memory it lasts while it is held.
/// A downloaded picture is decoded and resampled on a worker and shown; its file is written after,
/// on a worker, as its pixels (files of older runs hold PNG, and are read too).
class NetworkTextureManager {
  OSTREL_STATIC_CLASS(NetworkTextureManager, "OstrelKit")

 public:
  /// Gets no texture after a failure, and that answer too stays while it is held.
  using Receiver = Callback<void(const Ref<Texture2D>& texture)>;

  /// Each host (scheme, name and port) has its own `ConcurrentCount` slots and its own lane of at
  /// most `StragglerCount` stragglers, and its pictures start in the order asked for; so slow hosts
  /// hold up only their own pictures, and a host that answers at once waits for none of them.
  static inline int ConcurrentCount = 5;
  /// The most pictures downloading at once, in slots or among stragglers, over all hosts; beyond
  /// it, a host with none in flight may still start one, so that slow hosts hold up no other.
  static inline int DownloadCount = 20;
  static inline int RetryTimes = 3;
  /// A picture that has not come `StragglerAfter` seconds after it took its slot gives the slot to
  /// the next of its host and goes on, retries too, among its host's stragglers. One that finds
  /// them full keeps its slot until there is room.
  static inline double StragglerAfter = 3;
  static inline int StragglerCount = 5;
  /// The bounds of one attempt, which the requests take whole. Lua sees `Timeout`, the seconds
  /// that bound the wait for the answer, each pause and the whole attempt (0 lifts the three).
  /// An attempt whose answer announces its length has as long as that takes at the floor, if
  /// that is longer: a photograph on a slow link comes. So a picture fails within (RetryTimes + 1)
  /// times the longer of the two: 40 s, or 4 x (20 s + its size at 1 kB/s).
  static inline SharedHttpBounds Bounds{HttpBounds::OneTimeout(10)};
  static double GetTimeout() { return Bounds.Get().deadline; }
  static void SetTimeout(double seconds) { Bounds.Set(Bounds.Get().WithTimeout(seconds)); }
  /// The most pixels of a remote picture (4096 x 4096 by default, 64 MiB decoded), read from its
  /// header before any is decoded: a larger one, or one asked for at a larger size, fails at once,
  /// as too large, without more tries.
  static inline int64_t MaxPixels = int64_t{4096} * 4096;
  /// The most pictures decoded and resampled at once, over all hosts; the others wait for their
  /// turn in the order they came. Each may hold up to three times 64 MiB at MaxPixels. 1 or more.
  static inline int DecodeCount = 2;
  /// The app's temporary cache folder when it is empty.
  static inline std::string CacheDir;
  /// These take the place of writing and reading the cache files, on the main thread. No bytes is
  /// no file.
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
