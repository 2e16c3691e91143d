/*
 * Keeps a list of files, each with a hash of its path, a hash of its content, its path and its
 * size, and converts it to and from text with one file per line. Parse replaces the list, while
 * Add appends to it. ComperOtherSetting takes out what another list already has, after which
 * ToPathArray and FileTotalSize describe what is left. Ask for the total once the list is final,
 * since a sum other than 0 is kept.
 */
#include "sdk/desktop/list_settings.h"

#include <unordered_set>

#include "base/crypto.h"
#include "base/files.h"
#include "base/text.h"
#include "reflect/type_builder.h"

namespace ostrel::sdk {

int64_t AddSizes(int64_t a, int64_t b) {
  int64_t sum = 0;
  // The builtin returns true when the sum does not fit; a plain + would be undefined behaviour
  // there.
  if (__builtin_add_overflow(a, b, &sum))
    Throw(ErrorKind::Overflow, "the sizes of a file list are too large");
  return sum;
}

std::string ListSettings::Entry::ToString() const {
  // Argument 0 is the separator, used three times. The order of the four fields has to match the
  // indexes in Parse.
  return fmt::format("{1}{0}{2}{0}{3}{0}{4}", SEPARATOR, pathMd5, fileMd5, path, fileSize);
}

void ListSettings::Parse(std::string_view content) {
  list.clear();
  for (const std::string_view line : SplitViews(content, "\n")) {
    // ToString ends each entry with a line break, so its text leaves an empty piece after the last
    // one.
    if (IsBlank(line)) continue;
    // A path must not contain the separator, or its second part would land in field 3, where the
    // size is read.
    const std::vector<std::string> fields = Split(line, {&Entry::SEPARATOR, 1});
    const auto size = base::Parse<int64_t>(At(fields, 3));
    Add(fields[0], fields[1], fields[2], size);
  }
}

void ListSettings::ParseFile(std::string_view file) { Parse(files::ReadText(file)); }

void ListSettings::Add(std::string_view rootPath, std::string_view filePath) {
  // Cuts the root only where the path starts with it: "a/" and "a/b.txt" give "b.txt", but "a"
  // gives "/b.txt". A file outside the root keeps its whole path.
  const std::string relative(filePath.substr(filePath.starts_with(rootPath) ? rootPath.size() : 0));
  // The path's hash is taken without the root, so it is the same wherever the root lies. The
  // content's hash is put in upper case because ComperOtherSetting compares these as plain
  // strings.
  Add(Md5Hex(relative), ToUpper(FileMd5Hex(filePath)), relative, files::Size(filePath));
}

void ListSettings::Add(std::string pathMd5, std::string fileMd5, std::string path,
                       int64_t fileSize) {
  list.push_back(New<Entry>(std::move(pathMd5), std::move(fileMd5), std::move(path), fileSize));
}

void ListSettings::ComperOtherSetting(const ListSettings& other) {
  std::unordered_set<std::string> known;
  for (const Ref<Entry>& entry : other.list) known.insert(entry->fileMd5);
  // Only the content counts: if this list has A and B and the other has B, just A stays, even
  // where B's paths differ.
  std::erase_if(list, [&](const Ref<Entry>& entry) { return known.contains(entry->fileMd5); });
}

int64_t ListSettings::FileTotalSize() {
  // 0 means not summed yet, so a list whose sizes add up to 0 is summed at each call.
  if (mFileTotalSize != 0) return mFileTotalSize;
  int64_t sum = 0;
  for (const Ref<Entry>& entry : list) sum = AddSizes(sum, entry->fileSize);
  return mFileTotalSize = sum;
}

std::vector<std::string> ListSettings::ToPathArray() const {
  std::vector<std::string> paths;
  for (const Ref<Entry>& entry : list) paths.push_back(entry->path);
  return paths;
}

std::string ListSettings::ToString() const {
  std::string text;
  for (const Ref<Entry>& entry : list) text += entry->ToString() + "\n";
  return text;
}

void ListSettings::Entry::Describe(TypeBuilder<Entry>& type) {
  type.Field("pathMd5", &Entry::pathMd5)
      .Field("fileMd5", &Entry::fileMd5)
      .Field("path", &Entry::path)
      .Field("fileSize", &Entry::fileSize);
}

void ListSettings::Describe(TypeBuilder<ListSettings>& type) {
  // Add is registered twice under one name; Overload picks the member function that each entry
  // stands for.
  type.Constructor<std::string>()
      .Field("key", &Self::key)
      .Field("list", &Self::list)
      .Method("Parse", &Self::Parse)
      .Method("ParseFile", &Self::ParseFile)
      .Method("Add", Overload<std::string_view, std::string_view>(&Self::Add))
      .Method("Add", Overload<std::string, std::string, std::string, int64_t>(&Self::Add))
      .Method("RemoveEntry", &Self::RemoveEntry)
      .Method("ComperOtherSetting", &Self::ComperOtherSetting)
      .Method("Count", &Self::Count)
      .Method("FileTotalSize", &Self::FileTotalSize)
      .Method("ToPathArray", &Self::ToPathArray);
}

}  // namespace ostrel::sdk
