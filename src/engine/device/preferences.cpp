#include "engine/device/preferences.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <variant>

#include "base/binary.h"
#include "base/clock.h"
#include "base/files.h"
#include "base/held_file.h"
#include "base/workers.h"
#include "engine/device/application.h"
#include "engine/scene/console.h"
#include "reflect/type_builder.h"

namespace ostrel::engine {
namespace {

// The file is this line, then for each entry its key, the index of its kind and its value.
constexpr std::string_view kMagic = "Ostrel preferences 1\n";

using Entry = std::variant<int, float, std::string>;
using Entries = std::map<std::string, Entry, std::less<>>;

/// Holds the lock file for one save, so that a second process on the same data folder saves in
/// turn. Without a lock file the save goes on alone, as it did before.
std::optional<base::HeldFile> HoldForSave(const std::string& file) {
  try {
    return base::HeldFile::Hold(file);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

class Store {
 public:
  Store() {
    try {
      if (files::Exists(file_)) entries_ = Parse(files::ReadBytes(file_));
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

  /// `keys` are those that the edit sets or deletes.
  template <class Edit>
  void Change(std::span<const std::string_view> keys, Edit edit) {
    const std::lock_guard lock(lock_);
    edit(entries_);
    changed_.insert(keys.begin(), keys.end());
  }

  void Set(std::string_view key, Entry value) {
    Change({&key, 1},
           [&](auto& entries) { entries.insert_or_assign(std::string(key), std::move(value)); });
  }

  void Clear() {
    const std::lock_guard lock(lock_);
    entries_.clear();
    changed_.clear();
    isCleared_ = true;
  }

  /// Writes this process's changes over what the file holds now, so that a second process on the
  /// same data folder keeps the keys that it saved meanwhile. The entries are taken under the lock
  /// and written without it, so that a save on a worker holds up no reader or writer; saves are
  /// written one at a time, in the order taken.
  void Save() {
    const std::lock_guard writing(writeLock_);
    const std::optional<base::HeldFile> between = HoldForSave(file_ + ".lock");
    std::optional<Entries> stored;
    try {
      if (files::Exists(file_)) stored = Parse(files::ReadBytes(file_));
    } catch (const Error&) {
      // A file that cannot be read is replaced by this process's entries.
    }
    std::string bytes;
    std::set<std::string, std::less<>> taken;
    bool wasCleared = false;
    {
      const std::lock_guard lock(lock_);
      if (changed_.empty() && !isCleared_) return;
      taken = std::exchange(changed_, {});
      wasCleared = std::exchange(isCleared_, false);
      if (!stored || wasCleared) stored = entries_;
      for (const std::string& key : taken) {
        const auto found = entries_.find(key);
        found == entries_.end() ? (void)stored->erase(key)
                                : (void)stored->insert_or_assign(key, found->second);
      }
      bytes = Serialized(*stored);
    }
    try {
      files::ReplaceAtomically(file_, bytes, 0600);
    } catch (...) {
      const std::lock_guard lock(lock_);
      changed_.merge(taken);
      isCleared_ = isCleared_ || wasCleared;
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
  static std::string Serialized(const Entries& entries) {
    BinaryWriter writer;
    writer.WriteBytes(kMagic);
    for (const auto& [key, entry] : entries) {
      writer.WriteString(key);
      writer.Write(static_cast<uint8_t>(entry.index()));
      if (const auto* whole = std::get_if<int>(&entry)) writer.Write(*whole);
      if (const auto* real = std::get_if<float>(&entry)) writer.Write(*real);
      if (const auto* text = std::get_if<std::string>(&entry)) writer.WriteString(*text);
    }
    return std::string(writer.Bytes());
  }

  static Entries Parse(std::string_view bytes) {
    Entries entries;
    if (!bytes.starts_with(kMagic)) Throw(ErrorKind::InvalidData, "it is no preference file");
    for (BinaryReader reader(bytes.substr(kMagic.size())); reader.Remaining() > 0;) {
      std::string key(reader.ReadBytes(reader.ReadVarint()));
      const auto kind = reader.Read<uint8_t>();
      Entry entry = kind == 0   ? Entry(reader.Read<int>())
                    : kind == 1 ? Entry(reader.Read<float>())
                                : Entry(std::string(reader.ReadBytes(reader.ReadVarint())));
      entries.emplace(std::move(key), std::move(entry));
    }
    return entries;
  }

  const std::string file_ = path::Combine(Application::GetPersistentDataPath(), "preferences");
  std::mutex lock_;
  Entries entries_;
  /// What this process set or deleted since its last save, and whether it deleted all.
  std::set<std::string, std::less<>> changed_;
  bool isCleared_ = false;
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
  TheStore().Change({&key, 1}, [&](auto& entries) {
    if (const auto found = entries.find(key); found != entries.end()) entries.erase(found);
  });
}

std::vector<bool> Preferences::HaveTexts(std::span<const std::string_view> keys) {
  return TheStore().HaveTexts(keys);
}

void Preferences::DeleteKeys(std::span<const std::string_view> keys) {
  TheStore().Change(keys, [&](auto& entries) {
    for (const std::string_view key : keys) {
      if (const auto found = entries.find(key); found != entries.end()) entries.erase(found);
    }
  });
}

void Preferences::DeleteAll() { TheStore().Clear(); }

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
