#include "packages/debug_info_collector.h"

namespace ostrel::packages {

void DebugInfoCollector::StartLine() {
  stringBuilder += '\n';
  indentWriteFlag.back() = true;
  stringBuilder.append(2 * static_cast<size_t>(indentLevel), ' ');
}

void DebugInfoCollector::Write(std::string_view text) {
  if (!indentWriteFlag.back()) StartLine();
  stringBuilder += text;
}

void DebugInfoCollector::WriteLine(std::string_view text) {
  StartLine();
  stringBuilder += text;
}

void DebugInfoCollector::IncIndentLevel() {
  ++indentLevel;
  indentWriteFlag.push_back(false);
}

void DebugInfoCollector::DecIndentLevel() {
  // The outermost level stays, so that an extra call cannot break the text.
  if (indentLevel == 0) return;
  --indentLevel;
  indentWriteFlag.pop_back();
}

}  // namespace ostrel::packages
