#include "engine/device/preferences.h"

#include <atomic>
#include <map>
#include <mutex>
#include <variant>

#include "base/binary.h"
#include "base/clock.h"
#include "base/files.h"
#include "base/workers.h"
#include "engine/device/application.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

// The file is this line, then for each entry its key, the index of its kind and its value.
constexpr std::string_view kMagic = "Ostrel preferences 1\n";

using Entry = std::variant<int, float, std::string>;

class Store {
 public:
  Store() {
    try {
      if (files::Exists(file_)) Parse(files::ReadBytes(file_));
    } catch (const Error& error) {
      Console::LogError("Cannot read all of " + file_ + ": " + error.what());
    }
  }

  template <class T>
  T Get(std::string_view key, T fallback) {
    const std::lock_guard lock(lock_);
    const auto found = entries_.find(key);
    const T* value = found == entries_.end() ? nullptr : std::get_if<T>(&found->second);
    return value ? *value : fallback;
  }

  std::vector<bool> HaveTexts(std::span<const std::string_view> keys) {
    const std::lock_guard lock(lock_);
    std::vector<bool> have;
    have.reserve(keys.size());
    for (const std::string_view key : keys) {
      const auto found = entries_.find(key);
      const auto* text =
          found == entries_.end() ? nullptr : std::get_if<std::string>(&found->second);
      have.push_back(text && !text->empty());
    }
    return have;
  }

  bool Has(std::string_view key) {
    const std::lock_guard lock(lock_);
    return entries_.contains(key);
  }

  template <class Edit>
  void Change(Edit edit) {
    const std::lock_guard lock(lock_);
    edit(entries_);
    isDirty_ = true;
  }

  void Set(std::string_view key, Entry value) {
    Change([&](auto& entries) { entries.insert_or_assign(std::string(key), std::move(value)); });
  }

  /// The entries are taken under the lock and written without it, so that a save on a worker
  /// holds up no reader or writer; saves are written one at a time, in the order taken.
  void Save() {
    const std::lock_guard writing(writeLock_);
    std::string bytes;
    {
      const std::lock_guard lock(lock_);
      if (!isDirty_) return;
      bytes = Serialized();
      isDirty_ = false;
    }
    try {
      files::ReplaceAtomically(file_, bytes, 0600);
    } catch (...) {
      const std::lock_guard lock(lock_);
      isDirty_ = true;
      throw;
    }
  }

  void SaveInBackground() {
    {
      const std::lock_guard lock(lock_);
      if (std::exchange(isSaveDue_, true)) return;
    }
    Workers::Run([this] {
      const double wait =
          lastBackgroundSave_ + Preferences::backgroundSaveInterval - MonotonicSeconds();
      // Cancelled at shutdown, whose own save writes what is due.
      if (wait > 0 && !stop_.Sleep(wait)) return;
      {
        const std::lock_guard lock(lock_);
        lastBackgroundSave_ = MonotonicSeconds();
        isSaveDue_ = false;
      }
      try {
        Save();
      } catch (const std::exception& error) {
        Console::LogError("Cannot save the preferences: " + std::string(error.what()));
      }
    });
  }

 private:
  std::string Serialized() const {
    BinaryWriter writer;
    writer.WriteBytes(kMagic);
    for (const auto& [key, entry] : entries_) {
      writer.WriteString(key);
      writer.Write(static_cast<uint8_t>(entry.index()));
      if (const auto* whole = std::get_if<int>(&entry)) writer.Write(*whole);
      if (const auto* real = std::get_if<float>(&entry)) writer.Write(*real);
      if (const auto* text = std::get_if<std::string>(&entry)) writer.WriteString(*text);
    }
    return std::string(writer.Bytes());
  }

  void Parse(std::string_view bytes) {
    if (!bytes.starts_with(kMagic)) Throw(ErrorKind::InvalidData, "it is no preference file");
    for (BinaryReader reader(bytes.substr(kMagic.size())); reader.Remaining() > 0;) {
      std::string key(reader.ReadBytes(reader.ReadVarint()));
      const auto kind = reader.Read<uint8_t>();
      Entry entry = kind == 0   ? Entry(reader.Read<int>())
                    : kind == 1 ? Entry(reader.Read<float>())
                                : Entry(std::string(reader.ReadBytes(reader.ReadVarint())));
      entries_.emplace(std::move(key), std::move(entry));
    }
  }

  const std::string file_ = path::Combine(Application::GetPersistentDataPath(), "preferences");
  std::mutex lock_;
  std::map<std::string, Entry, std::less<>> entries_;
  bool isDirty_ = false;
  bool isSaveDue_ = false;
  std::mutex writeLock_;
  // Written under the lock, by the one background save that is due.
  std::atomic<double> lastBackgroundSave_ = -1e9;
  const Cancellation stop_;
};

Store& TheStore() {
  static Store& store = *new Store;
  return store;
}

}  // namespace

bool Preferences::HasKey(std::string_view key) { return TheStore().Has(key); }
int Preferences::GetInt(std::string_view key, int fallback) {
  return TheStore().Get(key, fallback);
}

float Preferences::GetFloat(std::string_view key, float fallback) {
  return TheStore().Get(key, fallback);
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) {
  return TheStore().Get(key, std::string(fallback));
}

void Preferences::SetInt(std::string_view key, int value) { TheStore().Set(key, value); }
void Preferences::SetFloat(std::string_view key, float value) { TheStore().Set(key, value); }

void Preferences::SetString(std::string_view key, std::string_view value) {
  TheStore().Set(key, std::string(value));
}

void Preferences::DeleteKey(std::string_view key) {
  TheStore().Change([&](auto& entries) { entries.erase(std::string(key)); });
}

std::vector<bool> Preferences::HaveTexts(std::span<const std::string_view> keys) {
  return TheStore().HaveTexts(keys);
}

void Preferences::DeleteKeys(std::span<const std::string_view> keys) {
  TheStore().Change([&](auto& entries) {
    for (const std::string_view key : keys) {
      if (const auto found = entries.find(key); found != entries.end()) entries.erase(found);
    }
  });
}

void Preferences::DeleteAll() {
  TheStore().Change([](auto& entries) { entries.clear(); });
}

void Preferences::Save() { TheStore().Save(); }
void Preferences::SaveInBackground() { TheStore().SaveInBackground(); }

void Preferences::Describe(TypeBuilder<Preferences>& type) {
  type.StaticMethod("GetInt", &GetInt).Defaults(0);
  type.StaticMethod("GetFloat", &GetFloat).Defaults(0);
  type.StaticMethod("GetString", &GetString).Defaults("");
  type.StaticMethod("HasKey", &HasKey)
      .StaticMethod("SetInt", &SetInt)
      .StaticMethod("SetFloat", &SetFloat)
      .StaticMethod("SetString", &SetString)
      .StaticMethod("DeleteKey", &DeleteKey)
      .StaticMethod("DeleteAll", &DeleteAll)
      .StaticMethod("Save", &Save);
}

}  // namespace ostrel::engine
