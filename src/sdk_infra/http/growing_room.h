#pragma once

#include <cstdint>
#include <string>

namespace ostrel::sdk_infra {

/// Checks the room on a file's disk as a body of unknown length is written into it: before each
/// step of `kStep` bytes, that the disk has room for that step, so that the body fails with an Io
/// error before the disk is full. It needs only base.
class GrowingRoom {
 public:
  static constexpr int64_t kStep = int64_t{1} << 20;

  /// For a file that holds `length` bytes already.
  explicit GrowingRoom(std::string file, int64_t length = 0)
      : file_(std::move(file)), checked_(length) {}

  /// Before the file grows to `length` bytes.
  void Check(int64_t length);

 private:
  std::string file_;
  int64_t checked_;
};

}  // namespace ostrel::sdk_infra
