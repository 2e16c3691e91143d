/*
 * Stores named values in a JSON object held in memory and written whole to one file, and puts two
 * static fronts before such a store. A setter changes the object and then saves it; a getter reads
 * memory only and converts what it finds, so the file is read just once, at construction. The two
 * fronts each hold their own store and look for it on every call: one falls back to the engine's
 * preferences, the other drops writes and answers with defaults. Giving a front a store moves no
 * values into it.
 */
#include "host/file_data_prefs.h"

#include <cmath>
#include <optional>

#include "base/files.h"
#include "base/number.h"
#include "engine/device/preferences.h"

namespace ostrel::host {
namespace {

/// Nothing for a value that is missing or stands for no number.
std::optional<double> NumberOf(const Json* value) {
  // A missing key is not a stored null: the first leads to the caller's default, the second counts
  // as 0.
  if (!value) return std::nullopt;
  if (value->IsNull()) return 0;
  if (value->IsBool()) return value->AsBool() ? 1 : 0;
  if (value->IsNumber()) return value->AsReal();
  return value->IsText() ? TryParse<double>(value->AsText()) : std::nullopt;
}

}  // namespace

// A missing file, text that does not parse and JSON of another kind, such as an array, leave the
// empty object in place. The file itself stays as it is until the next save replaces it.
FileDataPrefs::FileDataPrefs(std::string directoryPath, std::string fileName)
    : directoryPath(std::move(directoryPath)), fileName(std::move(fileName)) {
  if (!files::Exists(FilePath())) return;
  std::optional<Json> stored = Json::TryParse(files::ReadText(FilePath()));
  if (stored && stored->IsObject()) data = std::move(*stored);
}

std::string FileDataPrefs::FilePath() const { return path::Combine(directoryPath, fileName); }

// Memory changes before the file does, so after a failed save the new value is still what the
// getters give.
void FileDataPrefs::Set(std::string_view key, Json value) {
  data.Set(key, std::move(value));
  Save();
}

bool FileDataPrefs::GetBoolean(std::string_view key, bool defaultValue) const {
  const Json* value = data.Find(key);
  if (const auto number = NumberOf(value)) return *number != 0;
  // Text gets this far only if it is no number: "0" and "2" were settled above, as false and true.
  if (value && value->IsText()) return TryParse<bool>(value->AsText()).value_or(defaultValue);
  return defaultValue;
}

float FileDataPrefs::GetFloat(std::string_view key, float defaultValue) const {
  const auto number = NumberOf(data.Find(key));
  if (!number) return defaultValue;
  // The short form of the largest float lies a little above it, and rounds back to it.
  const auto narrowed = static_cast<float>(*number);
  // A stored 1e300 is a finite double but too large for a float, and gives the default.
  return std::isfinite(narrowed) ? narrowed : defaultValue;
}

int FileDataPrefs::GetInt(std::string_view key, int defaultValue) const {
  const auto number = NumberOf(data.Find(key));
  if (!number) return defaultValue;
  const double whole = RoundHalfToEven(*number);
  // No int equals 3e9 or NaN, so the comparison fails for them and the default is given. A stored
  // 2.5 was rounded to 2 and passes, as 3.5 does with 4.
  return Truncate<int>(whole) == whole ? Truncate<int>(whole) : defaultValue;
}

std::string FileDataPrefs::GetString(std::string_view key, std::string_view defaultValue) const {
  const Json* value = data.Find(key);
  return value && !value->IsNull() ? value->Text() : std::string(defaultValue);
}

void FileDataPrefs::Save() const {
  // Done on each save, so that the first one works where the folder does not exist yet.
  files::CreateFolderOf(FilePath());
  files::ReplaceAtomically(FilePath(), data.Dump());
}

void FileDataPrefs::DeleteAll() {
  data = Json::Object();
  files::Delete(FilePath());
}

void RuntimePrefs::SetInt(std::string_view key, int value) {
  localPrefs ? localPrefs->SetInt(key, value) : Preferences::SetInt(key, value);
}

void RuntimePrefs::SetFloat(std::string_view key, float value) {
  localPrefs ? localPrefs->SetFloat(key, value) : Preferences::SetFloat(key, value);
}

void RuntimePrefs::SetString(std::string_view key, std::string_view value) {
  localPrefs ? localPrefs->SetString(key, std::string(value)) : Preferences::SetString(key, value);
}

void RuntimePrefs::SetBoolean(std::string_view key, bool value) {
  // The engine's side gets the integer 1 or 0, which GetBoolean reads back.
  localPrefs ? localPrefs->SetBoolean(key, value) : Preferences::SetInt(key, value);
}

float RuntimePrefs::GetFloat(std::string_view key, float defaultValue) {
  return localPrefs ? localPrefs->GetFloat(key, defaultValue)
                    : Preferences::GetFloat(key, defaultValue);
}

int RuntimePrefs::GetInt(std::string_view key, int defaultValue) {
  return localPrefs ? localPrefs->GetInt(key, defaultValue)
                    : Preferences::GetInt(key, defaultValue);
}

bool RuntimePrefs::GetBoolean(std::string_view key, bool defaultValue) {
  // The default passes through as 1 or 0. A stored 2 reads as false here, but as true from a file
  // store.
  return localPrefs ? localPrefs->GetBoolean(key, defaultValue)
                    : Preferences::GetInt(key, defaultValue) == 1;
}

std::string RuntimePrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return localPrefs ? localPrefs->GetString(key, defaultValue)
                    : Preferences::GetString(key, defaultValue);
}

bool RuntimePrefs::HasKey(std::string_view key) {
  return localPrefs ? localPrefs->HasKey(key) : Preferences::HasKey(key);
}

void RuntimePrefs::Save() { localPrefs ? localPrefs->Save() : Preferences::Save(); }

void RuntimePrefs::DeleteAll() { localPrefs ? localPrefs->DeleteAll() : Preferences::DeleteAll(); }

void RuntimePrefs::DeleteKey(std::string_view key) {
  localPrefs ? localPrefs->DeleteKey(key) : Preferences::DeleteKey(key);
}

void RunEditorPrefs::SetInt(std::string_view key, int value) {
  if (localPrefs) localPrefs->SetInt(key, value);
}

void RunEditorPrefs::SetFloat(std::string_view key, float value) {
  if (localPrefs) localPrefs->SetFloat(key, value);
}

void RunEditorPrefs::SetString(std::string_view key, std::string_view value) {
  if (localPrefs) localPrefs->SetString(key, std::string(value));
}

void RunEditorPrefs::SetBool(std::string_view key, bool value) {
  if (localPrefs) localPrefs->SetBoolean(key, value);
}

float RunEditorPrefs::GetFloat(std::string_view key, float defaultValue) {
  return localPrefs ? localPrefs->GetFloat(key, defaultValue) : defaultValue;
}

int RunEditorPrefs::GetInt(std::string_view key, int defaultValue) {
  return localPrefs ? localPrefs->GetInt(key, defaultValue) : defaultValue;
}

bool RunEditorPrefs::GetBool(std::string_view key, bool defaultValue) {
  return localPrefs ? localPrefs->GetBoolean(key, defaultValue) : defaultValue;
}

std::string RunEditorPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return localPrefs ? localPrefs->GetString(key, defaultValue) : std::string(defaultValue);
}

// Without a store no key exists, whatever was set before.
bool RunEditorPrefs::HasKey(std::string_view key) { return localPrefs && localPrefs->HasKey(key); }

void RunEditorPrefs::Save() {
  if (localPrefs) localPrefs->Save();
}

void RunEditorPrefs::DeleteAll() {
  if (localPrefs) localPrefs->DeleteAll();
}

void RunEditorPrefs::DeleteKey(std::string_view key) {
  if (localPrefs) localPrefs->DeleteKey(key);
}

}  // namespace ostrel::host
