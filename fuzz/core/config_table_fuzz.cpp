/*
 * Feeds arbitrary text to the config table as rows of a type with many kinds of field, then asks
 * for them in several ways. An Error is an accepted answer to bad text; any other exception, a
 * crash or a changed row ends the run.
 */
#include <cstdlib>

#include "core/config/config_manager.h"
#include "core/log/log.h"
#include "reflect/type_builder.h"

namespace ostrel::core {
namespace {

class Row final : public Config {
  OSTREL_CLASS(Row, Config, "")

 public:
  std::string text;
  int8_t tiny = 0;
  uint64_t huge = 0;
  float real = 0;
  char16_t letter = 0;
  Log::LogLevel level = {};
  std::vector<double> list;
  std::vector<std::vector<int>> grid;
};

void Row::Describe(TypeBuilder<Row>& type) {
  type.Field("text", &Row::text)
      .Field("tiny", &Row::tiny)
      .Field("huge", &Row::huge)
      .Field("real", &Row::real)
      .Field("letter", &Row::letter)
      .Field("level", &Row::level)
      .Field("list", &Row::list)
      .Field("grid", &Row::grid);
}

// Catches Error alone, so that anything else thrown gets out and stops the fuzzer.
template <class Action>
bool Succeeds(Action action) {
  try {
    action();
    return true;
  } catch (const Error&) {
    return false;
  }
}

// Whatever fails afterwards, a row that has been handed out stays the table's row.
void Query(std::string_view text, int mode) {
  const auto store = New<ConfigManager>();
  ConfigManager::ChangeParse(mode);
  Succeeds([&] { store->ImportData<Row>(text); });
  Ref<Row> first;
  Succeeds([&] { first = store->GetConfig<Row>(1); });
  Succeeds([&] { store->GetSingleConfigFieldInfo<Row>(2, {"text", "grid"}); });
  Succeeds([&] { store->GetAllConfigsByFieldInfo<Row>({"real"}); });
  Succeeds([&] { store->GetConfigs<Row>(); });
  // Not wrapped in Succeeds: once the row has been handed out, asking for it again may not even
  // throw.
  if (first && store->GetConfig<Row>(1) != first) std::abort();
}

}  // namespace
}  // namespace ostrel::core

extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
  using namespace ostrel::core;
  Log::LEVEL = Log::LogLevel::Off;
  // The parse mode is set for the whole class, so each query sets its own and starts with a new
  // store.
  for (const int mode : {0, 1}) Query({data, size}, mode);
  return 0;
}
