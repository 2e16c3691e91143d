#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace ostrel::base {

/// A compiled Perl-style regular expression over UTF-8, safe to share between threads. The
/// subject may hold any bytes. A malformed expression is an Argument error.
class Pattern {
 public:
  struct Options {
    bool ignoreCase = false;
    bool dotMatchesNewline = false;
    bool multiline = false;
  };

  /// Views into the subject: the whole match, then each group (empty if it took no part).
  struct Match {
    size_t position = 0;
    std::vector<std::string_view> groups;

    size_t End() const { return position + groups[0].size(); }
  };

  explicit Pattern(std::string_view expression);
  Pattern(std::string_view expression, Options options);

  /// Whether it matches anywhere in the subject.
  bool IsMatch(std::string_view subject) const;
  std::optional<Match> Find(std::string_view subject, size_t from = 0) const;
  std::vector<Match> FindAll(std::string_view subject) const;

  /// Replaces every match; "$1" in the replacement stands for a group.
  std::string Replace(std::string_view subject, std::string_view replacement) const;
  std::string Replace(std::string_view subject,
                      const std::function<std::string(const Match&)>& replacement) const;

 private:
  struct Code;
  std::shared_ptr<const Code> code_;
};

}  // namespace ostrel::base
