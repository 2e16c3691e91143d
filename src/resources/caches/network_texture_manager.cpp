#include "resources/caches/network_texture_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "base/binary.h"
#include "base/clock.h"
#include "base/files.h"
#include "base/ordered_map.h"
#include "base/url.h"
#include "engine/device/application.h"
#include "engine/device/partial_file.h"
#include "engine/device/web_request.h"
#include "engine/scene/console.h"
#include "engine/scene/frame.h"
#include "engine/scene/worker_job.h"
#include "reflect/type_builder.h"
#include "resources/caches/turns.h"
#include "resources/dispatch.h"

namespace ostrel::resources {
namespace {

using Manager = NetworkTextureManager;

/// One address in use.
struct TextureCache final : Object {
  std::string ShortName;
  std::string Url;
  Ref<Texture2D> Texture;
  int RefCount = 0;
  int Width = 0;
  int Height = 0;
  bool MatchWidthOrHeight = false;
  std::string Host;        ///< whose slots it takes
  double SlotTakenAt = 0;  ///< on the steady clock
  HandlerList<void(const Ref<Texture2D>&)> Callbacks;

  void AddRef() { ++RefCount; }
  void RemoveRef() {
    if (--RefCount < 0) Console::LogError("远程图片管理引用计数异常");
  }
};

using Entry = Ref<TextureCache>;

bool IsNetResultError(const WebRequest& request) {
  return request.IsDone() && !request.Succeeded();
}

/// What a cache file of this runtime starts with: then the width and the height, 32 bits each,
/// and the pixels as PixelImage holds them. Older runs wrote PNG, which is read too.
constexpr std::string_view kCacheMagic = "OstrelPx";

/// Refuses a picture of more than MaxPixels; another try cannot change that.
void CheckPixels(int width, int height, int64_t mostPixels, std::string_view what = "the picture") {
  if (int64_t{width} * height <= mostPixels) return;
  Throw(ErrorKind::InvalidData,
        fmt::format("{} is too large: {} x {} pixels, more than MaxPixels ({})", what, width,
                    height, mostPixels));
}

/// Reads a cache file of any run.
PixelImage FromCacheFile(std::string_view bytes, int64_t mostPixels) {
  if (!bytes.starts_with(kCacheMagic)) {
    const auto [width, height] = PixelImage::SizeOf(bytes);
    CheckPixels(width, height, mostPixels);
    return PixelImage::Decode(bytes, mostPixels);
  }
  BinaryReader reader(bytes.substr(kCacheMagic.size()));
  const auto width = reader.Read<uint32_t>();
  const auto height = reader.Read<uint32_t>();
  const uint64_t size = uint64_t{width} * height * sizeof(Color32);
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX ||
      reader.Remaining() != size) {
    Throw(ErrorKind::InvalidData, "a cache file that is not whole");
  }
  CheckPixels(static_cast<int>(width), static_cast<int>(height), mostPixels);
  PixelImage picture = PixelImage::Blank(static_cast<int>(width), static_cast<int>(height));
  std::memcpy(picture.pixels.data(), reader.ReadBytes(size).data(), size);
  return picture;
}

std::string CacheFileHead(const PixelImage& picture) {
  BinaryWriter head;
  head.WriteBytes(kCacheMagic);
  head.Write(static_cast<uint32_t>(picture.width));
  head.Write(static_cast<uint32_t>(picture.height));
  return head.Bytes();
}

std::string_view PixelBytes(const PixelImage& picture) {
  return {reinterpret_cast<const char*>(picture.pixels.data()),
          picture.pixels.size() * sizeof(Color32)};
}

bool LoadTextureFromFile(const std::string& shortName, Ref<Texture2D>& texture) {
  const std::string file = Manager::ShortNameToLocalFullPath(shortName);
  try {
    OptionalText bytes = Manager::CustomLoadFileImpl(file);
    if (!Manager::CustomLoadFileImpl && files::Exists(file)) bytes = files::ReadBytes(file);
    if (!bytes || bytes->empty()) return false;
    texture = New<Texture2D>(FromCacheFile(*bytes, Manager::MaxPixels));
    texture->SetName("url:" + shortName);
    return true;
  } catch (const std::exception& error) {
    Console::LogError(file + ": " + FullText(error));
    return false;
  }
}

/// Writes the cache file on a worker, after the picture has been shown. It is not synced: a file
/// lost to a power cut costs a download, and one cut short is not whole and is fetched again.
/// A replacement of the file's writing gets the bytes on the main thread.
void SaveTextureToFile(const std::string& shortName, PixelImage picture) {
  const std::string file = Manager::ShortNameToLocalFullPath(shortName);
  const auto copy = std::make_shared<PixelImage>(std::move(picture));
  const auto bytes = std::make_shared<std::string>();
  const bool custom = static_cast<bool>(Manager::CustomSaveFileImpl);
  const Ref<WorkerJob> job = WorkerJob::Start([file, copy, bytes, custom] {
    if (custom) {
      *bytes = CacheFileHead(*copy) + std::string(PixelBytes(*copy));
      return;
    }
    files::CreateFolderOf(file);
    const PartialFile draft(file);
    {
      File out(draft.Path(), File::Mode::Create);
      out.Write(CacheFileHead(*copy));
      out.Write(PixelBytes(*copy));
    }
    files::Move(draft.Path(), file);
  });
  job->WhenDone([done = Weak(job.Get()), file, bytes, custom] {
    Guarded([&] {
      done->RethrowError();
      if (custom) Manager::CustomSaveFileImpl(file, *bytes);
    });
  });
}

/// The size that CompressTexture makes of a source and the size asked for.
std::pair<int, int> TargetSize(int sourceColumns, int sourceRows, float width, float height,
                               bool matchWidthOrHeight) {
  const auto sourceWidth = static_cast<float>(sourceColumns);
  const auto sourceHeight = static_cast<float>(sourceRows);
  if (matchWidthOrHeight && width <= 0 && height > 0) width = height / sourceHeight * sourceWidth;
  if (matchWidthOrHeight && height <= 0 && width > 0) height = width / sourceWidth * sourceHeight;
  return {std::max(1, Truncate<int>(width > 0 ? width : sourceWidth)),
          std::max(1, Truncate<int>(height > 0 ? height : sourceHeight))};
}

/// Where one side of the resampled picture samples the source: between two of its pixels.
struct Tap {
  size_t low;
  size_t high;
  uint32_t weight;  ///< of the high one, in 256ths
};

/// The taps of a bilinear sample at i / target of each pixel i, as GetPixelBilinear places and
/// wraps them (pixel centres at the halves).
std::vector<Tap> TapsOf(int target, int source, TextureWrapMode wrap) {
  std::vector<Tap> taps(static_cast<size_t>(target));
  const auto wrapped = [&](double index) {
    const double size = source;
    return static_cast<size_t>(wrap == TextureWrapMode::Repeat
                                   ? index - std::floor(index / size) * size
                                   : std::clamp(index, 0.0, size - 1));
  };
  for (int i = 0; i < target; ++i) {
    const double at = double{1.0f * i / target} * source - 0.5;
    const double low = std::floor(at);
    taps[static_cast<size_t>(i)] = {wrapped(low), wrapped(low + 1),
                                    static_cast<uint32_t>(std::lround((at - low) * 256))};
  }
  return taps;
}

/// The source sampled bilinearly at each pixel of the size asked for, in whole numbers, with the
/// weights of a row and of a column found once: as fast as a decoder, on any thread.
PixelImage Resampled(std::span<const Color32> source, int sourceColumns, int sourceRows,
                     float width, float height, bool matchWidthOrHeight,
                     TextureWrapMode wrap = TextureWrapMode::Clamp) {
  const auto [columns, rows] =
      TargetSize(sourceColumns, sourceRows, width, height, matchWidthOrHeight);
  PixelImage result = PixelImage::Blank(columns, rows);
  const std::vector<Tap> across = TapsOf(columns, sourceColumns, wrap);
  const std::vector<Tap> up = TapsOf(rows, sourceRows, wrap);
  const auto stride = static_cast<size_t>(sourceColumns);
  const auto mix = [](uint32_t low, uint32_t high, uint32_t weight) {
    return low * (256 - weight) + high * weight;
  };
  static_assert(sizeof(Color32) == 4);
  auto* out = reinterpret_cast<uint8_t*>(result.pixels.data());
  for (const Tap& row : up) {
    const auto* below = reinterpret_cast<const uint8_t*>(source.data() + row.low * stride);
    const auto* above = reinterpret_cast<const uint8_t*>(source.data() + row.high * stride);
    for (const Tap& column : across) {
      const size_t left = column.low * 4;
      const size_t right = column.high * 4;
      for (size_t channel = 0; channel < 4; ++channel) {
        const uint32_t low = mix(below[left + channel], below[right + channel], column.weight);
        const uint32_t high = mix(above[left + channel], above[right + channel], column.weight);
        *out++ = static_cast<uint8_t>((mix(low, high, row.weight) + 32768) >> 16);
      }
    }
  }
  return result;
}

/// What came of one attempt at a picture.
struct Downloaded {
  std::string url;
  /// Why there is no picture.
  std::string failure = {};
  /// Another attempt cannot change the failure.
  bool isFinal = false;
  /// The failure has been logged already.
  bool isLogged = false;
  /// Resampled; the second for the cache file.
  std::optional<PixelImage> picture = {};
  std::optional<PixelImage> cacheCopy = {};
};

/// The decodes of all hosts, each of which may hold three pictures at MaxPixels.
Turns& Decodes() {
  static Turns& turns = *new Turns;
  return turns;
}

void Decode(Downloaded downloaded, const Ref<WebRequest>& request, const TextureCache& entry,
            std::function<void(Downloaded)> then);

/// Decodes the body and resamples it to the entry's size on a worker, and then hands the outcome
/// to `then` on the main thread. One past MaxPixels is refused from the header. The body is read
/// where the request keeps it, which lasts until then, since a copy of a large one would cost the
/// main thread a frame.
/// Takes its turn among the decodes of every host; one let go of while it waits for its turn is not
/// decoded.
void DecodeOnWorker(Downloaded downloaded, const Ref<WebRequest>& request, const Entry& entry,
                    std::function<void(Downloaded)> then) {
  auto start = [downloaded = std::move(downloaded), request, entry,
                then = std::move(then)]() mutable {
    if (entry->RefCount <= 0) {
      downloaded.isFinal = downloaded.isLogged = true;
      Decodes().End(Manager::DecodeCount);
      return then(std::move(downloaded));
    }
    const std::string url = downloaded.url;
    try {
      Decode(std::move(downloaded), request, *entry, [then](Downloaded decoded) {
        Decodes().End(Manager::DecodeCount);
        then(std::move(decoded));
      });
    } catch (const std::exception& error) {
      // A decode that could not start ends its turn, and its picture is answered all the same.
      Decodes().End(Manager::DecodeCount);
      then(Downloaded{.url = url,
                      .failure = fmt::format("it could not be decoded ({})", error.what())});
    }
  };
  Decodes().Take(Manager::DecodeCount, std::move(start));
}

void Decode(Downloaded downloaded, const Ref<WebRequest>& request, const TextureCache& entry,
            std::function<void(Downloaded)> then) {
  const auto outcome = std::make_shared<Downloaded>(std::move(downloaded));
  const Ref<WorkerJob> job = WorkerJob::Start([outcome, body = &request->GetData(),
                                               width = entry.Width, height = entry.Height,
                                               match = entry.MatchWidthOrHeight,
                                               mostPixels = Manager::MaxPixels] {
    const std::string_view bytes = *body;
    std::optional<PixelImage> source;
    try {
      const auto [columns, rows] = PixelImage::SizeOf(bytes);
      try {
        CheckPixels(columns, rows, mostPixels);
        // Its cache file holds it at the size asked for, and could not be read back past it.
        const auto [targetColumns, targetRows] =
            TargetSize(columns, rows, static_cast<float>(width), static_cast<float>(height), match);
        CheckPixels(targetColumns, targetRows, mostPixels, "the size asked for");
      } catch (const std::exception& error) {
        outcome->failure = error.what();
        outcome->isFinal = true;
        return;
      }
      source = PixelImage::Decode(bytes, mostPixels);
    } catch (const std::bad_alloc&) {
      outcome->failure = fmt::format("there was no memory to decode its {} bytes", bytes.size());
      return;
    } catch (const std::exception& error) {
      outcome->failure = fmt::format("the bytes are no picture ({})", error.what());
      return;
    }
    try {
      outcome->picture = Resampled(source->pixels, source->width, source->height,
                                   static_cast<float>(width), static_cast<float>(height), match);
    } catch (const std::bad_alloc&) {
      outcome->failure = "there was no memory to resample it";
      return;
    } catch (const std::exception& error) {
      outcome->isFinal = outcome->isLogged = true;
      Console::LogError(FullText(error));
      return;
    }
    // The copy for the file reuses the source's memory where that is large enough, since
    // fresh memory of that size costs as much as the copy. Without memory for it, the
    // picture is shown all the same, and has no file.
    Guarded([&] {
      const PixelImage& picture = *outcome->picture;
      if (source->pixels.capacity() > 2 * picture.pixels.size()) source.reset();
      PixelImage copy = source ? std::move(*source) : PixelImage{};
      copy.width = picture.width;
      copy.height = picture.height;
      copy.pixels.assign(picture.pixels.begin(), picture.pixels.end());
      outcome->cacheCopy = std::move(copy);
    });
  });
  job->WhenDone([outcome, request, then = std::move(then)] { then(std::move(*outcome)); });
}

/// Hands what the request brought to `then`: at once when it failed, else after a worker's decode.
void PictureOf(const Ref<WebRequest>& request, const Entry& entry,
               std::function<void(Downloaded)> then) {
  Downloaded downloaded{.url = request->url};
  if (IsNetResultError(*request)) {
    downloaded.failure = request->GetError();
    return then(std::move(downloaded));
  }
  DecodeOnWorker(std::move(downloaded), request, entry, std::move(then));
}

/// The last attempt at a picture failed: every waiting image gets none.
void LogFailure(const Downloaded& downloaded) {
  if (downloaded.isLogged) return;
  Console::LogWarning(
      fmt::format("remote picture {} did not load: {}", downloaded.url, downloaded.failure));
}

/// The pictures of one host share its slots and its stragglers' lane.
std::string HostOf(const std::string& url) {
  const std::optional<Url> parsed = Url::Parse(url);
  return parsed ? fmt::format("{}://{}:{}", parsed->scheme, ToLower(parsed->host), parsed->port)
                : std::string();
}

class Loader;
Loader& TheLoader();

/// Each entry is in one of its four tables, or in the pool.
class Loader {
 public:
  bool isInitialized = false;

  Loader() {
    Frame::AddStep(Phase::Completions, [] { TheLoader().MoveStragglers(); });
  }

  void Load(const std::string& shortName, const std::string& url, int width, int height, bool match,
            const Manager::Receiver& callback) {
    if (const Entry* done = loaded.Find(shortName)) {
      const Entry entry = *done;
      entry->AddRef();
      // A callback that asks for its own picture again has it in the next frame, unless it lets
      // go of it first.
      const auto again = [this, entry] {
        const Entry* still = loaded.Find(entry->ShortName);
        if (still && *still == entry) InvokeLoadCompletedCallback(entry, entry->Texture);
      };
      if (AskedFromAnAnswer(this, shortName, again)) {
        entry->Callbacks.Add(callback);
        return;
      }
      const Answering answering(this, shortName);
      return callback(Ref(entry->Texture));
    }
    Entry entry = Unfinished(shortName);
    const bool isNew = !entry;
    if (isNew) {
      entry = waiting.Set(shortName, Spwan(shortName));
      entry->Url = url;
      entry->Host = HostOf(url);
      entry->Width = width;
      entry->Height = height;
      entry->MatchWidthOrHeight = match;
    }
    entry->AddRef();
    entry->Callbacks.Add(callback);
    if (isNew) DispatchTask();
  }

  void Unload(const std::string& shortName, const Manager::Receiver& callback) {
    if (loaded.Contains(shortName)) {
      const Entry entry = loaded.At(shortName);
      entry->RemoveRef();
      entry->Callbacks.Remove(callback);
      if (entry->RefCount == 0) UnloadTextureCache(entry);
    } else if (const Entry entry = Unfinished(shortName)) {
      entry->RemoveRef();
      entry->Callbacks.Remove(callback);
      if (entry->RefCount <= 0 && waiting.Remove(shortName)) Recycle(entry);
    }
  }

 private:
  Entry Unfinished(const std::string& shortName) {
    for (const auto* table : {&loading, &straggling, &waiting}) {
      if (const Entry* entry = table->Find(shortName)) return *entry;
    }
    return nullptr;
  }

  Entry Spwan(const std::string& shortName) {
    if (textureCachePool.empty()) textureCachePool.push_back(New<TextureCache>());
    const Entry entry = textureCachePool.back();
    textureCachePool.pop_back();
    entry->ShortName = shortName;
    return entry;
  }

  void Recycle(const Entry& entry) {
    entry->ShortName.clear();
    entry->Url.clear();
    entry->Host.clear();
    entry->Texture.Reset();
    entry->Callbacks.Clear();
    entry->RefCount = 0;
    textureCachePool.push_back(entry);
  }

  /// Starts what waits, in order, as far as each host has free slots and the downloads of all
  /// hosts leave room; a host with none in flight may always start one.
  void DispatchTask() {
    std::vector<Entry> starting;
    std::unordered_map<std::string, int> busy;
    std::unordered_map<std::string, int> inFlight;
    for (const auto& [shortName, entry] : loading) ++busy[entry->Host];
    for (const auto* table : {&loading, &straggling}) {
      for (const auto& [shortName, entry] : *table) ++inFlight[entry->Host];
    }
    size_t total = loading.size() + straggling.size();
    for (const auto& [shortName, entry] : waiting) {
      if (MayStart(busy[entry->Host], inFlight[entry->Host], total)) {
        ++busy[entry->Host];
        ++inFlight[entry->Host];
        ++total;
        starting.push_back(entry);
      }
    }
    // What answers from a file calls back, and may ask for more, or let go, meanwhile.
    for (const Entry& entry : starting) {
      const Entry* still = waiting.Find(entry->ShortName);
      if (!still || *still != entry) continue;
      const auto [slots, downloads] = Taken(entry->Host);
      if (!MayStart(slots, downloads, loading.size() + straggling.size())) continue;
      waiting.Remove(entry->ShortName);
      TakeSlot(entry);
      LoadTextureCache(entry);
    }
  }

  static bool MayStart(int slotsOfHost, int inFlightOfHost, size_t total) {
    return slotsOfHost < Manager::ConcurrentCount &&
           (inFlightOfHost == 0 || std::cmp_less(total, Manager::DownloadCount));
  }

  /// The slots of a host, and its pictures in flight.
  std::pair<int, int> Taken(const std::string& host) const {
    const auto ofHost = [&](const auto& slot) { return slot.second->Host == host; };
    const auto slots = static_cast<int>(std::ranges::count_if(loading, ofHost));
    return {slots, slots + static_cast<int>(std::ranges::count_if(straggling, ofHost))};
  }

  void TakeSlot(const Entry& entry) {
    entry->SlotTakenAt = MonotonicSeconds();
    loading.Set(entry->ShortName, entry);
  }

  /// Gives the slots of the pictures that are late to the next of their hosts, as far as there is
  /// room for them among their hosts' stragglers.
  void MoveStragglers() {
    std::vector<Entry> late;
    std::unordered_map<std::string, int> lanes;
    for (const auto& [shortName, entry] : straggling) ++lanes[entry->Host];
    const double now = MonotonicSeconds();
    for (const auto& [shortName, entry] : loading) {
      if (now - entry->SlotTakenAt < Manager::StragglerAfter) continue;
      if (lanes[entry->Host] >= Manager::StragglerCount) continue;
      ++lanes[entry->Host];
      late.push_back(entry);
    }
    for (const Entry& entry : late) {
      loading.Remove(entry->ShortName);
      straggling.Set(entry->ShortName, entry);
    }
    if (!late.empty()) DispatchTask();
  }

  void LoadTextureCache(const Entry& entry) {
    Ref<Texture2D> texture;
    if (!LoadTextureFromFile(entry->ShortName, texture)) {
      return DoLoadRemoteTexture(Manager::RetryTimes, entry);
    }
    if (Arrive(entry)) InvokeLoadCompletedCallback(entry, texture);
  }

  void DoLoadRemoteTexture(int retryTimes, const Entry& entry) {
    const Ref<WebRequest> sent = New<WebRequest>(entry->Url);
    sent->bounds = Manager::Bounds.Get();
    sent->Send();
    const Weak<WebRequest> request = sent;
    request->WhenDone([this, request, retryTimes, entry] {
      PictureOf(request.Lock(), entry, [this, retryTimes, entry](Downloaded downloaded) {
        const bool canTryAgain = !downloaded.picture && !downloaded.isFinal;
        if (canTryAgain && retryTimes > 0) return DoLoadRemoteTexture(retryTimes - 1, entry);
        if (!downloaded.picture) LogFailure(downloaded);
        if (Arrive(entry)) {
          const std::string shortName = entry->ShortName;
          InvokeLoadCompletedCallback(entry, Show(*entry, downloaded));
          // Only now, so that no picture waits for its file.
          if (downloaded.cacheCopy) SaveTextureToFile(shortName, std::move(*downloaded.cacheCopy));
        }
        DispatchTask();
      });
    });
  }

  /// Returns whether anyone still wants it.
  bool Arrive(const Entry& entry) {
    loading.Remove(entry->ShortName);
    straggling.Remove(entry->ShortName);
    if (entry->RefCount > 0) loaded.Set(entry->ShortName, entry);
    return entry->RefCount > 0;
  }

  static Ref<Texture2D> Show(const TextureCache& entry, Downloaded& downloaded) {
    if (!downloaded.picture) return nullptr;
    const Ref<Texture2D> result = New<Texture2D>(std::move(*downloaded.picture));
    result->useMipMap = true;
    result->SetName("url:" + entry.ShortName);
    result->Apply();
    return result;
  }

  // The entry is settled first, since a callback may let go of it and have it reused.
  void InvokeLoadCompletedCallback(const Entry& entry, const Ref<Texture2D>& texture) {
    entry->Texture = texture;
    entry->Url.clear();
    const auto callbacks = std::exchange(entry->Callbacks, {});
    const Answering answering(this, entry->ShortName);
    Guarded([&] { callbacks(texture); });
  }

  void UnloadTextureCache(const Entry& entry) {
    loaded.Remove(entry->ShortName);
    StageObject::DestroyImmediate(entry->Texture);
    Recycle(entry);
  }

  OrderedMap<std::string, Entry> waiting;
  OrderedMap<std::string, Entry> loading;
  /// Still loading, but no longer in a slot.
  OrderedMap<std::string, Entry> straggling;
  OrderedMap<std::string, Entry> loaded;
  std::vector<Entry> textureCachePool;
};

Loader& TheLoader() {
  static Loader& loader = *new Loader;
  return loader;
}

}  // namespace

std::string NetworkTextureManager::LoadRemoteTexture(const std::string& url, int width, int height,
                                                     bool matchWidthOrHeight,
                                                     const Receiver& callback) {
  Inititalize();
  const std::string shortName = URLToShortName(url);
  TheLoader().Load(shortName, url, width, height, matchWidthOrHeight, callback);
  return shortName;
}

void NetworkTextureManager::UnLoadRemoteTexture(const std::string& shortName,
                                                const Receiver& callback) {
  TheLoader().Unload(std::string(shortName), callback);
}

void NetworkTextureManager::Inititalize() {
  if (std::exchange(TheLoader().isInitialized, true)) return;
  if (CacheDir.empty()) CacheDir = Application::GetTemporaryCachePath();
  if (!CacheDir.ends_with('/') && !CacheDir.ends_with('\\')) CacheDir += '/';
  Console::Log("TextureCahceDir:" + CacheDir);
}

// The cache files of earlier runs are named by this hash, so it must not change.
std::string NetworkTextureManager::URLToShortName(const std::string& url) {
  uint32_t lanes[2] = {5381, 5381};
  const std::u16string units = ToUtf16(url);
  for (size_t i = 0; i < units.size() && units[i] != 0; ++i) {
    lanes[i % 2] = (lanes[i % 2] * 33) ^ units[i];
  }
  return std::to_string(static_cast<int32_t>(lanes[0] + lanes[1] * 1566083941u));
}

std::string NetworkTextureManager::ShortNameToLocalFullPath(const std::string& shortName) {
  return CacheDir + shortName + ".cache";
}

Ref<Texture2D> NetworkTextureManager::CompressTexture(Texture2D& source, float width, float height,
                                                      bool matchWidthOrHeight) {
  const Ref<Texture2D> result =
      New<Texture2D>(Resampled(source.Pixels(), source.GetWidth(), source.GetHeight(), width,
                               height, matchWidthOrHeight, source.wrapMode));
  result->useMipMap = true;
  result->SetName(source.GetName());
  result->Apply();
  StageObject::DestroyImmediate(&source);
  return result;
}

void NetworkTextureManager::Describe(TypeBuilder<NetworkTextureManager>& type) {
  type.StaticField("ConcurrentCount", &ConcurrentCount)
      .StaticField("RetryTimes", &RetryTimes)
      .StaticField("StragglerAfter", &StragglerAfter)
      .StaticField("StragglerCount", &StragglerCount)
      .StaticProperty("Timeout", &GetTimeout, &SetTimeout)
      .StaticField("MaxPixels", &MaxPixels)
      .StaticField("DownloadCount", &DownloadCount)
      .StaticField("DecodeCount", &DecodeCount)
      .StaticField("CacheDir", &CacheDir)
      .StaticField("CustomSaveFileImpl", &CustomSaveFileImpl)
      .StaticField("CustomLoadFileImpl", &CustomLoadFileImpl);
}

}  // namespace ostrel::resources
