#include "base/pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "base/text.h"

namespace ostrel::base {
namespace {

PCRE2_SPTR Units(std::string_view text) {
  return reinterpret_cast<PCRE2_SPTR>(text.empty() ? "" : text.data());
}

std::string MessageOf(int error) {
  PCRE2_UCHAR message[256] = {};
  pcre2_get_error_message(error, message, sizeof message);
  return reinterpret_cast<const char*>(message);
}

size_t NextCharacter(std::string_view text, size_t at) {
  ++at;
  while (at < text.size() && (text[at] & 0xC0) == 0x80) ++at;
  return at;
}

/// "$$" is a "$", and a reference to a group that does not exist stays as it is.
std::string Expand(std::string_view replacement, const Pattern::Match& match) {
  std::string text;
  for (size_t i = 0; i < replacement.size(); ++i) {
    const char next = replacement[i] == '$' && i + 1 < replacement.size() ? replacement[i + 1] : 0;
    if (next >= '0' && next <= '9' && static_cast<size_t>(next - '0') < match.groups.size()) {
      text += match.groups[replacement[++i] - '0'];
    } else {
      text += replacement[next == '$' ? ++i : i];
    }
  }
  return text;
}

}  // namespace

struct Pattern::Code {
  std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> compiled{nullptr, pcre2_code_free};
};

Pattern::Pattern(std::string_view expression) : Pattern(expression, Options()) {}

Pattern::Pattern(std::string_view expression, Options options) {
  const uint32_t flags =
      PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | (options.ignoreCase ? PCRE2_CASELESS : 0) |
      (options.dotMatchesNewline ? PCRE2_DOTALL : 0) | (options.multiline ? PCRE2_MULTILINE : 0);
  int error = 0;
  size_t offset = 0;
  auto code = std::make_shared<Code>();
  code->compiled.reset(
      pcre2_compile(Units(expression), expression.size(), flags, &error, &offset, nullptr));
  if (!code->compiled) {
    Throw(ErrorKind::Argument,
          fmt::format("bad pattern '{}' at offset {}: {}", expression, offset, MessageOf(error)));
  }
  // Where machine code is not allowed this fails, and matching interprets the pattern.
  pcre2_jit_compile(code->compiled.get(), PCRE2_JIT_COMPLETE);
  code_ = std::move(code);
}

bool Pattern::IsMatch(std::string_view subject) const { return Find(subject).has_value(); }

std::optional<Pattern::Match> Pattern::Find(std::string_view subject, size_t from) const {
  if (from > subject.size()) return std::nullopt;
  const pcre2_code* code = code_->compiled.get();
  const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create_from_pattern(code, nullptr), pcre2_match_data_free);
  const auto run = [&](uint32_t flags) {
    return pcre2_match(code, Units(subject), subject.size(), from, flags, data.get(), nullptr);
  };
  int result = run(0);
  if (result == PCRE2_ERROR_JIT_STACKLIMIT) result = run(PCRE2_NO_JIT);
  if (result == PCRE2_ERROR_NOMATCH) return std::nullopt;
  if (result < 0) Throw(ErrorKind::InvalidOperation, "the pattern failed: " + MessageOf(result));

  const size_t* bounds = pcre2_get_ovector_pointer(data.get());
  Match match{bounds[0], std::vector<std::string_view>(pcre2_get_ovector_count(data.get()))};
  for (int group = 0; group < result; ++group, bounds += 2) {
    if (bounds[0] == PCRE2_UNSET) continue;
    match.groups[group] = subject.substr(bounds[0], bounds[1] - bounds[0]);
  }
  return match;
}

std::vector<Pattern::Match> Pattern::FindAll(std::string_view subject) const {
  std::vector<Match> matches;
  for (size_t from = 0; auto match = Find(subject, from);) {
    from = match->groups[0].empty() ? NextCharacter(subject, match->End()) : match->End();
    matches.push_back(std::move(*match));
  }
  return matches;
}

std::string Pattern::Replace(std::string_view subject, std::string_view replacement) const {
  return Replace(subject, [&](const Match& match) { return Expand(replacement, match); });
}

std::string Pattern::Replace(std::string_view subject,
                             const std::function<std::string(const Match&)>& replacement) const {
  std::string text;
  size_t copied = 0;
  for (const Match& match : FindAll(subject)) {
    text.append(subject.substr(copied, match.position - copied)).append(replacement(match));
    copied = match.End();
  }
  text += subject.substr(copied);
  return text;
}

}  // namespace ostrel::base
