#include "host/pref_store.h"

#include "engine/device/preferences.h"
#include "engine/scene/console.h"
#include "lua/handles.h"
#include "reflect/type_builder.h"

namespace ostrel::host {
namespace {

struct ScriptedPrefStore final : lua::TableAdapter, IPrefStore {
  using Self = TableAdapter;
  using TableAdapter::TableAdapter;

  void SetInt(std::string_view key, int value) override { table->Invoke("SetInt", key, value); }
  int GetInt(std::string_view key, int defaultValue) override {
    return table->Invoke<int>("GetInt", key, defaultValue);
  }
  void SetString(std::string_view key, std::string_view value) override {
    table->Invoke("SetString", key, value);
  }
  std::string GetString(std::string_view key, std::string_view defaultValue) override {
    return table->Invoke<std::string>("GetString", key, defaultValue);
  }
  void SetFloat(std::string_view key, float value) override {
    table->Invoke("SetFloat", key, value);
  }
  float GetFloat(std::string_view key, float defaultValue) override {
    return table->Invoke<float>("GetFloat", key, defaultValue);
  }
  void DeleteAll() override { table->Invoke("DeleteAll"); }
  void DeleteKey(std::string_view key) override { table->Invoke("DeleteKey", key); }
  bool HasKey(std::string_view key) override { return table->Invoke<bool>("HasKey", key); }
  void Save() override { table->Invoke("Save"); }
};

/// A copy, since a script's store may replace itself.
Ref<IPrefStore> Store() { return PrefStore::prefStoreImp(); }

}  // namespace

void StagehostPrefStoreImp::SetInt(std::string_view key, int value) {
  Preferences::SetInt(key, value);
}

int StagehostPrefStoreImp::GetInt(std::string_view key, int defaultValue) {
  return Preferences::GetInt(key, defaultValue);
}

void StagehostPrefStoreImp::SetString(std::string_view key, std::string_view value) {
  Preferences::SetString(key, value);
}

std::string StagehostPrefStoreImp::GetString(std::string_view key, std::string_view defaultValue) {
  return Preferences::GetString(key, defaultValue);
}

void StagehostPrefStoreImp::SetFloat(std::string_view key, float value) {
  Preferences::SetFloat(key, value);
}

float StagehostPrefStoreImp::GetFloat(std::string_view key, float defaultValue) {
  return Preferences::GetFloat(key, defaultValue);
}

void StagehostPrefStoreImp::DeleteAll() { Preferences::DeleteAll(); }
void StagehostPrefStoreImp::DeleteKey(std::string_view key) { Preferences::DeleteKey(key); }
bool StagehostPrefStoreImp::HasKey(std::string_view key) { return Preferences::HasKey(key); }
void StagehostPrefStoreImp::Save() { Guarded(&Preferences::Save); }

Ref<IPrefStore>& PrefStore::prefStoreImp() {
  static auto& store = *new Ref<IPrefStore>;
  if (!store) store = New<StagehostPrefStoreImp>();
  return store;
}

void PrefStore::SetInt(std::string_view key, int value) { Store()->SetInt(key, value); }

int PrefStore::GetInt(std::string_view key, int defaultValue) {
  return Store()->GetInt(key, defaultValue);
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
  Store()->SetString(key, value);
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) {
  return Store()->GetString(key, defaultValue);
}

void PrefStore::SetFloat(std::string_view key, float value) { Store()->SetFloat(key, value); }

float PrefStore::GetFloat(std::string_view key, float defaultValue) {
  return Store()->GetFloat(key, defaultValue);
}

void PrefStore::DeleteAll() { Store()->DeleteAll(); }
void PrefStore::DeleteKey(std::string_view key) { Store()->DeleteKey(key); }
bool PrefStore::HasKey(std::string_view key) { return Store()->HasKey(key); }
void PrefStore::Save() { Store()->Save(); }

void IPrefStore::Describe(TypeBuilder<IPrefStore>& type) {
  type.AdaptedBy<ScriptedPrefStore>()
      .Method("SetInt", &IPrefStore::SetInt)
      .Method("GetInt", &IPrefStore::GetInt)
      .Method("SetString", &IPrefStore::SetString)
      .Method("GetString", &IPrefStore::GetString)
      .Method("SetFloat", &IPrefStore::SetFloat)
      .Method("GetFloat", &IPrefStore::GetFloat)
      .Method("DeleteAll", &IPrefStore::DeleteAll)
      .Method("DeleteKey", &IPrefStore::DeleteKey)
      .Method("HasKey", &IPrefStore::HasKey)
      .Method("Save", &IPrefStore::Save);
}

void StagehostPrefStoreImp::Describe(TypeBuilder<StagehostPrefStoreImp>& type) {
  type.Implements<IPrefStore>().Constructor<>();
}

void PrefStore::Describe(TypeBuilder<PrefStore>& type) {
  type.StaticField("prefStoreImp", &prefStoreImp)
      .StaticMethod("SetInt", &SetInt)
      .StaticMethod("SetString", &SetString)
      .StaticMethod("SetFloat", &SetFloat)
      .StaticMethod("DeleteAll", &DeleteAll)
      .StaticMethod("DeleteKey", &DeleteKey)
      .StaticMethod("HasKey", &HasKey)
      .StaticMethod("Save", &Save);
  type.StaticMethod("GetInt", &GetInt).Defaults(0);
  type.StaticMethod("GetString", &GetString).Defaults("");
  type.StaticMethod("GetFloat", &GetFloat).Defaults(0.0f);
}

}  // namespace ostrel::host
