#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/stream.h"
#include "base/unpack.h"
#include "packages/collections/simple_object_pool.h"
#include "reflect/object.h"

namespace ostrel::engine {
class WebRequest;
}

namespace ostrel::packages {

/// (name inside a pack, path of a file)
using PackFile = std::pair<std::string, std::string>;

/// How several bundle files travel as one package file.
class IPackagePacker {
  OSTREL_INTERFACE(IPackagePacker, "")

 public:
  /// `output` stays open.
  virtual void Pack(const std::vector<PackFile>& files, Stream& output) = 0;
  /// Writes each packed file under `outputDir` and appends its name to `outputFiles`, in pack
  /// order; `input` is closed at the end. A name that would leave `outputDir`, and a pack past
  /// LIMITS or the free space of `outputDir`, is refused before anything is written.
  virtual void Unpack(std::unique_ptr<Stream> input, const std::string& outputDir,
                      std::vector<std::string>& outputFiles) = 0;

  /// What one pack may unpack to, in either format. Read on the pool, so set before downloads.
  static inline UnpackLimits LIMITS = {.maxEntries = 65535, .maxBytes = int64_t{4} << 30};
};

/// A u16 count, then per file its name, its i32 length and its bytes.
class PackageDefaultPacker final : public Object, public IPackagePacker {
  OSTREL_CLASS(PackageDefaultPacker, Object, "")

 public:
  PackageDefaultPacker();
  void Pack(const std::vector<PackFile>& files, Stream& output) override;
  /// An entry whose bytes end early is an InvalidData error: the package must not pass as whole.
  void Unpack(std::unique_ptr<Stream> input, const std::string& outputDir,
              std::vector<std::string>& outputFiles) override;

 private:
  /// One copy buffer for every unpack; its lock makes concurrent unpacks take turns.
  std::mutex bufferLock_;
  std::vector<char> buffer;
};

/// A standard zip archive.
class PackageZIPPacker final : public Object, public IPackagePacker {
  OSTREL_CLASS(PackageZIPPacker, Object, "")

 public:
  PackageZIPPacker();
  void Pack(const std::vector<PackFile>& files, Stream& output) override;
  void Unpack(std::unique_ptr<Stream> input, const std::string& outputDir,
              std::vector<std::string>& outputFiles) override;

 private:
  std::mutex bufferLock_;
  std::vector<char> buffer;
};

/// Several files read as one stream, in list order. It cannot seek, except by setting Position.
class MultiFileReadStream final : public Stream {
 public:
  explicit MultiFileReadStream(const std::vector<PackFile>& files);
  explicit MultiFileReadStream(const std::vector<std::string>& paths, bool autoReadNextFile = true);
  ~MultiFileReadStream() override;

  bool CanRead() const { return true; }
  bool CanSeek() const { return false; }
  bool CanWrite() const { return false; }

  size_t Read(std::span<char> into) override;
  /// Up to `count` bytes into `buffer` from `offset`; a negative count is an error.
  size_t Read(std::span<char> buffer, int64_t offset, int64_t count);
  /// Always fails: set Position instead.
  void Seek(int64_t position) override;
  void SetPosition(int64_t value);
  int64_t Position() const override { return position; }
  int64_t Length() const override { return totalLength; }
  void Write(std::string_view bytes) override;
  void SetLength(int64_t length);
  void Flush();
  void Close();

 private:
  struct Located {
    size_t index;
    std::string path;
    int64_t offset;
  };

  void AddFiles(const std::vector<std::string>& paths);
  Located GetRealPostion(size_t startIdx, int64_t pos) const;
  File& GetFileStream(const std::string& fileName, int64_t filePos);
  void CheckPosition(int64_t pos) const;

  std::vector<std::pair<std::string, int64_t>> filePosList;
  bool autoReadNextFile = true;
  std::unique_ptr<File> nowFileStream;
  std::string streamFileName;
  int64_t totalLength = 0;
  int64_t position = 0;
};

/// The checksums and small tests of package delivery.
class PackageUtils {
  OSTREL_STATIC_CLASS(PackageUtils, "")

 public:
  /// The standard CRC-32 (reflected polynomial 0xEDB88320) as a block hash whose result is the
  /// register's four bytes, most significant first.
  class Crc32 {
   public:
    static constexpr uint32_t DefaultPolynomial = 0xEDB88320u;
    static constexpr uint32_t DefaultSeed = 0xFFFFFFFFu;
    using Table = std::array<uint32_t, 256>;

    Crc32();
    Crc32(uint32_t polynomial, uint32_t seed);

    void Initialize() { hash = seed; }
    void HashCore(std::span<const char> block);
    std::array<uint8_t, 4> HashFinal();
    /// Reads the stream to its end, then starts over for the next use.
    std::array<uint8_t, 4> ComputeHash(Stream& stream);

    static const Table& InitializeTable(uint32_t polynomial);
    static std::array<uint8_t, 4> uintToBigEndianBytes(uint32_t x);

   private:
    uint32_t hash = DefaultSeed;
    uint32_t seed = DefaultSeed;
    std::shared_ptr<const Table> table;
  };

  /// Shared by the checks of all package downloads; one object is made in advance.
  static SimpleObjectPool<Crc32>& crcPool();

  /// The CRC-32 of the rest of the stream with its bytes reversed, as the catalogue stores it.
  /// Safe from several threads.
  static uint32_t StreamCrc(Stream& stream);
  /// The CRC-32 of the files' contents, joined in order, as eight lower-case hex digits.
  static std::string GetHashString(const std::vector<PackFile>& files);
  static bool IsDiskFullIOException(const std::exception& ex);
  /// Whether the request has ended in a connection, protocol or data error.
  static bool IsNetResultError(const engine::WebRequest& request);
};

}  // namespace ostrel::packages
