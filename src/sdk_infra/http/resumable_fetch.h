#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "base/cancellation.h"
#include "base/http.h"

namespace ostrel::sdk_infra {

/// One file fetched whole or not at all, on a worker, into a partial file that a kill leaves
/// behind: the next fetch of the same address into the same target, in this launch or a later
/// one, goes on from where it stopped. A try that a connection error ends (the server dropped the
/// connection while the game was stopped in the background, say) is tried again, resumed; a try
/// that a bound ends, or an error status, ends the fetch.
///
/// The partial file is ".<target's name>.<key>.download" beside the target, the key taken from the
/// address without its query, and it is locked for its life: a second process on the same folder
/// takes the name with the next number ("<key>-1"), and a fetch sweeps only partial files of its
/// target that no live process holds. Beside it, "<partial file>.version" holds the server's
/// version of the file whose start it holds (its entity tag, or its date): a resumed try asks for
/// the rest of that version only, and the file is fetched whole when it has changed meanwhile.
class ResumableFetch {
 public:
  struct Settings {
    /// Of each try. With followsAnnouncedSize, its deadline gives way to the announced rest.
    HttpBounds bounds;
    /// The most bytes of the whole file.
    int64_t bodyLimit = 0;
    /// Tries in a row that bring no byte, and tries in all.
    int triesWithoutBytes = 3;
    int tries = 10;
    /// Seconds between a try that failed and the next.
    double retryPause = 1;
  };

  ResumableFetch(std::string url, std::string target, Settings settings);

  /// Blocks until the file is in its place, or the last try has failed; any thread.
  void Run();
  /// Ends the running try; Run then fails.
  void Cancel() const { stop_.Cancel(); }

  /// Once Run has returned: the error of the last try, if it failed.
  const std::optional<std::string>& Failure() const { return failure_; }
  /// What the partial file holds, and the whole file's length once a try has announced it.
  int64_t Received() const { return received_; }
  int64_t Total() const { return total_; }

  /// The partial file of a target fetched from that address, with the number of its holder.
  static std::string PartialPath(std::string_view target, std::string_view url, int number = 0);

 private:
  class Held;
  enum class TryEnd { Whole, Retry, Failed };

  TryEnd Try(Held& partial);

  std::string url_;
  std::string target_;
  Settings settings_;
  Cancellation stop_;
  std::optional<std::string> failure_;
  bool isResumable_ = false;
  std::atomic<int64_t> received_ = 0;
  std::atomic<int64_t> total_ = 0;
};

}  // namespace ostrel::sdk_infra
