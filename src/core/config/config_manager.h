#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/ordered_map.h"
#include "core/singletons/singleton.h"
#include "reflect/value.h"

namespace ostrel::core {

/// The base of a table's row type, whose described public fields are the columns.
class Config : public Object {
  OSTREL_CLASS(Config, Object, "Ostrel.Config")

 public:
  int64_t id = 0;
  // Only a row that is built column by column has these two. Its id column never counts as filled.
  uint8_t fieldLength = 0;  ///< the columns that are not filled
  std::vector<bool> isInitBools;
  bool isAllInit = false;
};

/// How the second parse mode rewrites numbers.
struct ChangeKit {
  static constexpr char MINUS_CHANGE_RULE = '_';
  static constexpr char MINUS_CHANGE = '-';
  static constexpr char SCIENTIFIC_CHANGE_RULE = 'E';

  static std::string ChangeTheMinusInString(std::string_view text);
  /// To plain decimals of at most 15 digits. What is no such number stays, with a warning.
  static std::string ChangeTheScientificNotation(std::string_view text);
};

class ConfigTable;

/// The game's tables, one for each row type (docs/core.md has the format). Rows stay text until
/// they are asked for, and nothing is ever unloaded. A failed query leaves what was built as it is.
/// Main thread only.
class ConfigManager final : public DataSingleton<ConfigManager> {
  OSTREL_CLASS(ConfigManager, DataSingleton<ConfigManager>, "Ostrel.Config")

 public:
  /// The store's own map, in which rows that are built later appear too.
  template <class T>
  using Rows = OrderedMap<int64_t, Ref<T>>;
  using Names = std::vector<std::string>;
  using ParseDelegate = Value (*)(std::string_view cell, const Type& type);

  /// A table's row map, whatever its row type.
  class RowStore {
   public:
    virtual ~RowStore() = default;
    virtual Config* Find(int64_t id) = 0;
    virtual void Add(int64_t id, Config& row) = 0;
  };

  ConfigManager();
  ~ConfigManager() override;

  /// Does nothing for a type that has its table, or with a text of fewer than four lines.
  template <Described T>
  void ImportData(std::string_view text) {
    Import(TypeOf<T>(), text, std::make_unique<RowStoreOf<T>>());
  }

  template <Described T>
  Ref<T> GetConfig(int64_t id) {
    return Cast<T>(&Row(TypeOf<T>(), id, nullptr));
  }
  template <Described T>
  const Rows<T>& GetConfigs() {
    return static_cast<RowStoreOf<T>&>(AllRows(TypeOf<T>(), nullptr)).rows;
  }

  // These parse only the named columns, of which the id's may not be one.
  template <Described T>
  Ref<T> GetSingleConfigFieldInfo(int64_t id, const Names& names) {
    return Cast<T>(&Row(TypeOf<T>(), id, &names));
  }
  template <Described T>
  const Rows<T>& GetAllConfigsByFieldInfo(const Names& names) {
    return static_cast<RowStoreOf<T>&>(AllRows(TypeOf<T>(), &names)).rows;
  }

  /// Mode 0 reads cells as they are, and mode 1 through ChangeKit. Any other number is ignored.
  static void ChangeParse(int mode);

  void Init() override { ChangeParse(0); }
  void ResetData() override {}
  void Destroy() override {}

  // The parsers of the two modes. An empty array cell gives none.
  static Value ParseField(std::string_view cell, const Type& type);
  static Value ParseField1(std::string_view cell, const Type& type);
  static Value ParseArrayField(std::string_view cell, const Type& type);
  static Value ParseArrayField1(std::string_view cell, const Type& type);
  static bool IsBool(std::string_view text);

 private:
  friend class ConfigTable;

  template <class T>
  struct RowStoreOf final : RowStore {
    Config* Find(int64_t id) override {
      const Ref<T>* row = rows.Find(id);
      return row ? row->Get() : nullptr;
    }
    void Add(int64_t id, Config& row) override { rows.Set(id, static_cast<T*>(&row)); }

    Rows<T> rows;
  };

  static inline ParseDelegate PARSE_FILED = &ParseField;
  static inline ParseDelegate PARSE_ARRAY = &ParseArrayField;

  void Import(const Type& rowType, std::string_view text, std::unique_ptr<RowStore> store);
  ConfigTable& TableOf(const Type& rowType);
  // No names means every column.
  Config& Row(const Type& rowType, int64_t id, const Names* names);
  RowStore& AllRows(const Type& rowType, const Names* names);

  std::unordered_map<const Type*, std::unique_ptr<ConfigTable>> tables_;
};

}  // namespace ostrel::core
