#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reflect/object.h"

namespace ostrel::sdk {

/// The "list.settings" of an update folder: a line "pathMd5|fileMd5|path|fileSize" for each file.
class ListSettings final : public Object {
  OSTREL_CLASS(ListSettings, Object, "")

 public:
  class Entry final : public Object {
    OSTREL_CLASS(Entry, Object, "ListSettings")

   public:
    static constexpr char SEPARATOR = '|';

    Entry(std::string pathMd5, std::string fileMd5, std::string path, int64_t fileSize)
        : pathMd5(std::move(pathMd5)),
          fileMd5(std::move(fileMd5)),
          path(std::move(path)),
          fileSize(fileSize) {}

    std::string pathMd5;  ///< lower case
    std::string fileMd5;  ///< upper case
    std::string path;
    int64_t fileSize;

    std::string ToString() const override;
  };

  explicit ListSettings(std::string key) : key(std::move(key)) {}

  /// The name of its folder.
  std::string key;
  std::vector<Ref<Entry>> list;

  /// Replaces the entries. A bad line is an error, and the lines before it stay.
  void Parse(std::string_view content);
  void ParseFile(std::string_view file);

  /// The entry of a file on disk, by its path below the root.
  void Add(std::string_view rootPath, std::string_view filePath);
  void Add(std::string pathMd5, std::string fileMd5, std::string path, int64_t fileSize);
  void RemoveEntry(Ref<Entry> entry) { std::erase(list, entry); }
  /// Keeps the entries whose contents the other list does not have.
  void ComperOtherSetting(const ListSettings& other);

  int Count() const { return static_cast<int>(list.size()); }
  /// The first sum other than 0 is kept, whatever becomes of the list.
  int64_t FileTotalSize();
  std::vector<std::string> ToPathArray() const;
  std::string ToString() const override;

 private:
  int64_t mFileTotalSize = 0;
};

/// Sizes come from a server, so their sum may not fit: that is an Overflow error.
int64_t AddSizes(int64_t a, int64_t b);

}  // namespace ostrel::sdk
