/*
 * Puts figures on four costs of the core: stepping timers, a log call below the level, an event
 * dispatch and a table import. Timers are compared with a run that has fewer of them, the log and
 * the events are judged by allocations alone, and the import is set against merely splitting the
 * same text.
 */
#include "base/text.h"
#include "core/config/config_manager.h"
#include "core/events/base_event.h"
#include "core/log/log.h"
#include "core/timers/timer_manager.h"
#include "kit/figure.h"
#include "reflect/type_builder.h"

namespace ostrel::core {
namespace {

using namespace bench;

// Gives the same 1/60 on each call, so the steps do not depend on how fast the machine runs them.
struct SixtyHertz final : Object, IGetTime {
  void SetTime() override {}
  float GetUnscaledTime() override { return 1.0f / 60; }
  float GetTime() override { return 1.0f / 60; }
};

// The callback does nothing, which leaves the manager's own work as the cost.
void AddTimers(int count, float period) {
  while (count-- > 0) {
    TimerManager::AddTimer(TimerManager::GetOnlyNumberKey(), period, false, [](OstrelTimer&) {});
  }
}

// 36,000 steps, which at 1/60 of a second each make 600 seconds.
void RunTenMinutes() {
  for (int step = 0; step < 10 * 60 * 60; ++step) TimerManager::Update();
}

TEST(Core, Timers) {
  TimerManager::Init(New<SixtyHertz>());
  AddTimers(100, 0.5f);
  // Has to be measured before the 10,000 are added: the manager is static, and the first 100
  // timers stay in it for the second measurement.
  const double alone = Measure(&RunTenMinutes);
  AddTimers(10'000, 3600);
  Report("steps with 10,000 one-hour timers / without", Measure(&RunTenMinutes) / alone, 1.1);
  Report("allocations in ten minutes of steps", CountAllocations(&RunTenMinutes), 0);
}

TEST(Core, LogAndEvents) {
  // Too long for the buffer inside a std::string, so a copy made on the way would show up as an
  // allocation.
  const std::string text(100, 'x');
  Log::LEVEL = Log::LogLevel::Error;
  Report("allocations of a log call below the level",
         CountAllocations([&] { Log::Info(text, 1.5f, text); }), 0);

  const auto event = New<BaseEvent>();
  for (int i = 0; i < 10; ++i) event->AddEvent(1, [](Args arguments) { DoNotOptimize(arguments); });
  Report("allocations of a dispatch", CountAllocations([&] { event->DispatchEvent(1, {1, 2.5}); }),
         0);
}

class Row final : public Config {
  OSTREL_CLASS(Row, Config, "")

 public:
  int value = 0;
};

void Row::Describe(TypeBuilder<Row>& type) { type.Field("value", &Row::value); }

TEST(Core, TableImport) {
  std::string text = "title\nnotes\nid";
  for (int column = 1; column < 30; ++column) text += "\tvalue";
  // Row 2, for example, has the id 2 and then the values 2, 4, 6 and so on up to 58.
  for (int row = 0; row < 50'000; ++row) {
    text += fmt::format("\r\n{}", row);
    for (int column = 1; column < 30; ++column) text += fmt::format("\t{}", row * column);
  }
  const auto split = [&] {
    for (const std::string_view line : SplitViews(text, "\r\n"))
      DoNotOptimize(SplitViews(line, "\t"));
  };
  // Each import goes into a new manager, so none finds the rows of the one before.
  Compare(
      "import of 50,000 rows by 30 columns / plain split", 3,
      [&] { New<ConfigManager>()->ImportData<Row>(text); }, split);
}

}  // namespace
}  // namespace ostrel::core
