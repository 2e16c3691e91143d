#include "resources/caches/network_texture_manager.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/clock.h"
#include "base/files.h"
#include "base/ordered_map.h"
#include "engine/device/application.h"
#include "engine/device/web_request.h"
#include "engine/scene/console.h"
#include "engine/scene/frame.h"
#include "engine/scene/worker_job.h"
#include "reflect/type_builder.h"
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

bool LoadTextureFromFile(const std::string& shortName, Ref<Texture2D>& texture) {
  const std::string file = Manager::ShortNameToLocalFullPath(shortName);
  try {
    OptionalText bytes = Manager::CustomLoadFileImpl(file);
    if (!Manager::CustomLoadFileImpl && files::Exists(file)) bytes = files::ReadBytes(file);
    if (!bytes || bytes->empty()) return false;
    texture = New<Texture2D>(PixelImage::Decode(*bytes, Manager::MaxPixels));
    texture->SetName("url:" + shortName);
    return true;
  } catch (const std::exception& error) {
    Console::LogError(file + ": " + FullText(error));
    return false;
  }
}

void SaveTextureToFile(const std::string& shortName, const std::string& png) {
  Guarded([&] {
    const std::string file = Manager::ShortNameToLocalFullPath(shortName);
    Manager::CustomSaveFileImpl ? Manager::CustomSaveFileImpl(file, png)
                                : files::ReplaceAtomically(file, png);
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

/// `sample` gives the source's colour at (u, v); it may run on any thread.
template <class Sample>
PixelImage Resampled(int sourceColumns, int sourceRows, float width, float height,
                     bool matchWidthOrHeight, const Sample& sample) {
  const auto [columns, rows] =
      TargetSize(sourceColumns, sourceRows, width, height, matchWidthOrHeight);
  PixelImage result = PixelImage::Blank(columns, rows);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) {
      result.pixels[static_cast<size_t>(y) * columns + x] =
          Color32::Of(sample(1.0f * x / columns, 1.0f * y / rows));
    }
  }
  return result;
}

/// What came of one attempt at a picture.
struct Downloaded {
  std::string url;
  /// Why there is no picture.
  std::string failure = {};
  /// Resampled, with its cache file's bytes.
  std::optional<PixelImage> picture = {};
  std::string png = {};
  /// The resampling failed: it has been logged, and the picture is none, but the attempt is not
  /// repeated.
  bool resampleFailed = false;
};

/// Decodes the bytes, resamples them to the entry's size and encodes the result, on a worker that
/// owns them, and then hands the outcome to `then` on the main thread. One past MaxPixels is
/// refused from the header, as bytes that are no picture are.
void DecodeOnWorker(Downloaded downloaded, std::string bytes, const TextureCache& entry,
                    std::function<void(Downloaded)> then) {
  const auto outcome = std::make_shared<Downloaded>(std::move(downloaded));
  const Ref<WorkerJob> job = WorkerJob::Start(
      [outcome, bytes = std::move(bytes), width = entry.Width, height = entry.Height,
       match = entry.MatchWidthOrHeight, mostPixels = Manager::MaxPixels]() mutable {
        std::optional<PixelImage> source;
        try {
          source = PixelImage::Decode(bytes, mostPixels);
        } catch (const std::exception&) {
          outcome->failure = "the bytes are no picture";
        }
        bytes = {};
        if (!source) return;
        try {
          outcome->picture = Resampled(
              source->width, source->height, static_cast<float>(width), static_cast<float>(height),
              match, [&](float u, float v) { return source->GetPixelBilinear(u, v); });
          source.reset();
          outcome->png = outcome->picture->EncodeToPNG();
        } catch (const std::exception& error) {
          outcome->picture.reset();
          outcome->resampleFailed = true;
          Console::LogError(FullText(error));
        }
      });
  job->WhenDone([outcome, then = std::move(then)] { then(std::move(*outcome)); });
}

/// Hands what the request brought to `then`: at once when it failed, else after a worker's decode.
void PictureOf(const WebRequest& request, const TextureCache& entry,
               std::function<void(Downloaded)> then) {
  Downloaded downloaded{.url = request.url};
  if (IsNetResultError(request)) {
    downloaded.failure = request.GetError();
    return then(std::move(downloaded));
  }
  DecodeOnWorker(std::move(downloaded), request.GetData(), entry, std::move(then));
}

/// The last attempt at a picture failed: every waiting image gets none.
void LogFailure(const Downloaded& downloaded) {
  if (downloaded.resampleFailed) return;
  Console::LogWarning(
      fmt::format("remote picture {} did not load: {}", downloaded.url, downloaded.failure));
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
    entry->Texture.Reset();
    entry->Callbacks.Clear();
    entry->RefCount = 0;
    textureCachePool.push_back(entry);
  }

  void DispatchTask() {
    while (!waiting.empty() && std::ssize(loading) < Manager::ConcurrentCount) {
      const Entry entry = waiting.begin()->second;
      waiting.Remove(entry->ShortName);
      TakeSlot(entry);
      LoadTextureCache(entry);
    }
  }

  void TakeSlot(const Entry& entry) {
    entry->SlotTakenAt = MonotonicSeconds();
    loading.Set(entry->ShortName, entry);
  }

  /// Gives the slots of the pictures that are late to the next, as far as there is room for them
  /// among the stragglers.
  void MoveStragglers() {
    std::vector<Entry> late;
    const double now = MonotonicSeconds();
    for (const auto& [shortName, entry] : loading) {
      if (std::ssize(straggling) + std::ssize(late) >= Manager::StragglerCount) break;
      if (now - entry->SlotTakenAt >= Manager::StragglerAfter) late.push_back(entry);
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
    const HttpBounds& own = Manager::Bounds;
    const HttpBounds& every = WebRequest::defaultBounds.Get();
    sent->bounds = {.response = own.response > 0 ? own.response : every.response,
                    .stall = own.stall > 0 ? own.stall : every.stall,
                    .floor = own.floor,
                    .span = own.span,
                    .deadline = own.deadline > 0 ? own.deadline : every.deadline};
    sent->Send();
    const Weak<WebRequest> request = sent;
    request->WhenDone([this, request, retryTimes, entry] {
      PictureOf(*request, *entry, [this, retryTimes, entry](Downloaded downloaded) {
        const bool failed = !downloaded.picture && !downloaded.resampleFailed;
        if (failed && retryTimes > 0) return DoLoadRemoteTexture(retryTimes - 1, entry);
        if (!downloaded.picture) LogFailure(downloaded);
        if (Arrive(entry)) InvokeLoadCompletedCallback(entry, SaveAndShow(*entry, downloaded));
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

  static Ref<Texture2D> SaveAndShow(const TextureCache& entry, Downloaded& downloaded) {
    if (!downloaded.picture) return nullptr;
    const Ref<Texture2D> result = New<Texture2D>(std::move(*downloaded.picture));
    result->useMipMap = true;
    result->SetName("url:" + entry.ShortName);
    result->Apply();
    SaveTextureToFile(entry.ShortName, downloaded.png);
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
  const Ref<Texture2D> result = New<Texture2D>(
      Resampled(source.GetWidth(), source.GetHeight(), width, height, matchWidthOrHeight,
                [&](float u, float v) { return source.GetPixelBilinear(u, v); }));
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
      .StaticField("CacheDir", &CacheDir)
      .StaticField("CustomSaveFileImpl", &CustomSaveFileImpl)
      .StaticField("CustomLoadFileImpl", &CustomLoadFileImpl);
}

}  // namespace ostrel::resources
