#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "base/files.h"
#include "reflect/object.h"

namespace ostrel::packages {

/// The sink of one download: it says how much it holds already, takes the received blocks, and at
/// the end keeps or discards the result. Per attempt the handler calls Initialize, Write for every
/// block (on the attempt's thread), then DownloadCompleted when the result is decided and always
/// Release. File errors are raised to the handler.
class DownloadFileSaver : public Object {
  OSTREL_CLASS(DownloadFileSaver, Object, "Ostrel.Download")

 public:
  /// With `readCache` it keeps what it holds and gives its length, otherwise it starts empty.
  virtual void Initialize(bool readCache, int64_t& cacheLength) = 0;
  /// Frees what the attempt used.
  virtual void Release() = 0;
  /// Keeps the result (true) or discards it.
  virtual void DownloadCompleted(bool isSuccess) = 0;
  /// Does nothing in every saver.
  virtual void SetCacheLength(int64_t length) = 0;
  /// Appends `length` bytes of `buffer` from `position`.
  virtual void Write(std::span<const char> buffer, int64_t position, int64_t length) = 0;
};

/// Writes to a temporary file beside the final one and moves it there on success, so that a part
/// of a package never shows under its final name and a broken download goes on from the part.
class DiskFileSaver : public DownloadFileSaver {
  OSTREL_CLASS(DiskFileSaver, DownloadFileSaver, "Ostrel.Download")

 public:
  /// An empty path is an Argument error.
  explicit DiskFileSaver(std::string finalFilePath);

  const std::string FinalFilePath;
  /// FinalFilePath + ".cache".
  const std::string TempFilePath;

  void Initialize(bool readCache, int64_t& cacheLength) override;
  void Release() override;
  void DownloadCompleted(bool isSuccess) override;
  void SetCacheLength(int64_t /*length*/) override {}
  /// Nothing when no file is open.
  void Write(std::span<const char> buffer, int64_t position, int64_t length) override;

 private:
  void CloseFile();

  std::mutex lock_;
  std::optional<File> fileStream;
};

/// Keeps the bytes in memory: the sink of a handler that is given none.
class MemorySaver : public DownloadFileSaver {
  OSTREL_CLASS(MemorySaver, DownloadFileSaver, "Ostrel.Download")

 public:
  void Initialize(bool readCache, int64_t& cacheLength) override;
  /// Drops the bytes.
  void Release() override;
  /// A failure empties it.
  void DownloadCompleted(bool isSuccess) override;
  void SetCacheLength(int64_t /*length*/) override {}
  void Write(std::span<const char> buffer, int64_t position, int64_t length) override;

  /// Empty when it holds nothing, after Release too.
  std::string GetBytes() const;
  /// The bytes as UTF-8.
  std::string GetText() const { return GetBytes(); }

 private:
  mutable std::mutex lock_;
  std::optional<std::string> memoryStream;
};

/// Counts nothing and keeps nothing: for packages that are not saved.
class EmptySaver : public DownloadFileSaver {
  OSTREL_CLASS(EmptySaver, DownloadFileSaver, "Ostrel.Download")

 public:
  void Initialize(bool /*readCache*/, int64_t& cacheLength) override { cacheLength = 0; }
  void Release() override {}
  void DownloadCompleted(bool /*isSuccess*/) override {}
  void SetCacheLength(int64_t /*length*/) override {}
  void Write(std::span<const char> /*buffer*/, int64_t /*position*/, int64_t /*length*/) override {}
};

}  // namespace ostrel::packages
