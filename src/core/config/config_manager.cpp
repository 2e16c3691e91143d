#include "core/config/config_manager.h"

#include "base/text.h"
#include "reflect/type_builder.h"

namespace ostrel::core {
namespace {

constexpr std::string_view LINE_SEPARATOR2 = "\t";
constexpr size_t kHeaderLine = 2;
constexpr size_t kMaxColumns = 255;

std::vector<std::string_view> NonEmptyLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (const std::string_view piece : SplitViews(text, "\n", SplitMode::DropEmpty)) {
    for (const std::string_view line : SplitViews(piece, "\r", SplitMode::DropEmpty)) {
      lines.push_back(line);
    }
  }
  return lines;
}

}  // namespace

/// One row type's rows: each is a line of text until it is complete.
class ConfigTable {
 public:
  using Names = ConfigManager::Names;
  using RowStore = ConfigManager::RowStore;

  ConfigTable(const Type& rowType, std::string_view header, std::unique_ptr<RowStore> store)
      : rowType_(rowType), built_(std::move(store)) {
    for (const std::string_view name : SplitViews(header, LINE_SEPARATOR2)) {
      const Property* field = rowType.FindProperty(name);
      if (!field || !field->IsField() || !field->isPublic || field->isStatic) ThrowNoField(name);
      columnByName_.emplace(name, fields_.size());
      fields_.push_back(field);
    }
    if (fields_.size() > kMaxColumns) {
      Throw(ErrorKind::InvalidData, fmt::format("the table of {} has more than {} columns",
                                                rowType.FullName(), kMaxColumns));
    }
  }

  void AddLine(std::string_view line) {
    raw_.Set(Parse<int64_t>(line.substr(0, line.find(LINE_SEPARATOR2))), std::string(line));
  }

  Config& Row(int64_t id, const Names* names) {
    Config* row = built_->Find(id);
    const std::string* line = raw_.Find(id);
    if (!line && row) return *row;
    if (!line) {
      Throw(ErrorKind::KeyNotFound,
            fmt::format("输入id有误，在配置{}中里没有id:{}", rowType_.FullName(), id));
    }
    const Cells cells = SplitViews(*line, LINE_SEPARATOR2);
    // A row that is begun by columns is not tested for completion until the next query.
    if (!row && names) return Begin(id, cells, *names);
    if (!row) {
      row = &BuildWhole(id, cells);
    } else if (names) {
      FillNamed(*row, cells, *names);
      if (row->fieldLength != 1) return *row;
    } else {
      for (size_t column = 1; column < fields_.size(); ++column) Fill(*row, cells, column);
    }
    Complete(id, *row);
    return *row;
  }

  RowStore& AllRows(const Names* names) {
    for (const int64_t id : raw_.Keys()) Row(id, names);
    return *built_;
  }

 private:
  using Cells = std::vector<std::string_view>;

  [[noreturn]] void ThrowNoField(std::string_view name) const {
    Throw(ErrorKind::KeyNotFound,
          fmt::format("配置表解析错误，{}里没有字段{}", rowType_.FullName(), name));
  }

  size_t DataColumn(std::string_view name) const {
    const auto found = columnByName_.find(name);
    if (found == columnByName_.end() || found->second == 0) ThrowNoField(name);
    return found->second;
  }

  void Store(Config& row, const Cells& cells, size_t column) const {
    const std::string_view cell = At(cells, column);
    if (cell.empty()) return;
    const Property& field = *fields_[column];
    field.Set(row, ConfigManager::PARSE_FILED(cell, *field.type));
  }

  void Fill(Config& row, const Cells& cells, size_t column) const {
    if (At(row.isInitBools, column)) return;
    Store(row, cells, column);
    At(row.isInitBools, column) = true;
    --row.fieldLength;
  }

  void FillNamed(Config& row, const Cells& cells, const Names& names) const {
    for (const std::string& name : names) Fill(row, cells, DataColumn(name));
  }

  Config& BuildWhole(int64_t id, const Cells& cells) {
    const Ref<Config> row = Cast<Config>(rowType_.Create());
    for (size_t column = 0; column < fields_.size(); ++column) Store(*row, cells, column);
    built_->Add(id, *row);
    return *row;
  }

  /// The row is kept from its first column on, whatever becomes of the others.
  Config& Begin(int64_t id, const Cells& cells, const Names& names) {
    const size_t first = DataColumn(At(names, 0));
    const Ref<Config> row = Cast<Config>(rowType_.Create());
    row->isInitBools.resize(fields_.size());
    row->fieldLength = static_cast<uint8_t>(fields_.size());
    Store(*row, cells, 0);
    Fill(*row, cells, first);
    built_->Add(id, *row);
    FillNamed(*row, cells, names);
    return *row;
  }

  void Complete(int64_t id, Config& row) {
    row.isAllInit = true;
    raw_.Remove(id);
    if (!raw_.empty()) return;
    raw_.Clear();
    fields_ = {};
    columnByName_ = {};
  }

  const Type& rowType_;
  const std::unique_ptr<RowStore> built_;
  OrderedMap<int64_t, std::string> raw_;
  std::vector<const Property*> fields_;
  TextMap<size_t> columnByName_;
};

void Config::Describe(TypeBuilder<Config>& type) {
  type.Field("id", &Config::id)
      .Field("fieldLength", &Config::fieldLength)
      .Field("isInitBools", &Config::isInitBools)
      .Field("isAllInit", &Config::isAllInit);
}

ConfigManager::ConfigManager() = default;
ConfigManager::~ConfigManager() = default;

void ConfigManager::ChangeParse(int mode) {
  if (mode != 0 && mode != 1) return;
  PARSE_FILED = mode == 0 ? &ParseField : &ParseField1;
  PARSE_ARRAY = mode == 0 ? &ParseArrayField : &ParseArrayField1;
}

void ConfigManager::Import(const Type& rowType, std::string_view text,
                           std::unique_ptr<RowStore> store) {
  if (tables_.contains(&rowType)) return;
  const std::vector<std::string_view> lines = NonEmptyLines(text);
  if (lines.size() <= kHeaderLine + 1) return;
  auto table = std::make_unique<ConfigTable>(rowType, lines[kHeaderLine], std::move(store));
  // Registered first, so that the rows before a bad id stay.
  ConfigTable& registered = *(tables_[&rowType] = std::move(table));
  for (size_t i = kHeaderLine + 1; i < lines.size(); ++i) registered.AddLine(lines[i]);
}

ConfigTable& ConfigManager::TableOf(const Type& rowType) {
  const auto found = tables_.find(&rowType);
  if (found == tables_.end()) {
    Throw(ErrorKind::InvalidOperation, "请先导入配置表：" + rowType.FullName());
  }
  return *found->second;
}

Config& ConfigManager::Row(const Type& rowType, int64_t id, const Names* names) {
  return TableOf(rowType).Row(id, names);
}

ConfigManager::RowStore& ConfigManager::AllRows(const Type& rowType, const Names* names) {
  return TableOf(rowType).AllRows(names);
}

void ConfigManager::Describe(TypeBuilder<ConfigManager>& type) { type.Hidden(); }

}  // namespace ostrel::core
