#include "packages/catalog/package_utils.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

#include "base/binary.h"
#include "base/zip.h"
#include "engine/device/web_request.h"
#include "reflect/type_builder.h"

namespace ostrel::packages {
namespace {

constexpr size_t kBufferSize = 102400;
constexpr std::string_view kNegativePosition = "读取位置不应小于0";
constexpr std::string_view kPastEnd = "读取位置超过所有文件的大小";
constexpr std::string_view kNoWrite = "当前多文件流禁止写入";

[[noreturn]] void Fail(ErrorKind kind, std::string_view message) {
  Throw(kind, std::string(message));
}

/// Refuses, before anything is written, a name that would leave the folder.
std::string TargetOf(const std::string& outputDir, const std::string& name) {
  auto target = ConfinedPath(outputDir, name);
  if (!target || name.empty()) {
    Throw(ErrorKind::InvalidData, fmt::format("the pack entry \"{}\" leaves its folder", name));
  }
  return *target;
}

/// Reads exactly `count` bytes, or says how many came.
size_t ReadSome(Stream& input, std::span<char> into) { return input.ReadFully(into); }

/// The varint-prefixed text of the pack formats, read from a stream.
std::string ReadPackString(Stream& input) {
  uint32_t length = 0;
  for (int shift = 0;; shift += 7) {
    char byte = 0;
    if (shift > 28 || input.Read({&byte, 1}) != 1) {
      Throw(ErrorKind::InvalidData, "the pack ends inside an entry name");
    }
    length |= static_cast<uint32_t>(static_cast<uint8_t>(byte) & 0x7F) << shift;
    if (!(static_cast<uint8_t>(byte) & 0x80)) break;
  }
  if (length > input.Length() - input.Position()) {
    Throw(ErrorKind::InvalidData, "the pack ends inside an entry name");
  }
  std::string text(length, '\0');
  ReadSome(input, text);
  return text;
}

template <class T>
T ReadPackNumber(Stream& input) {
  char bytes[sizeof(T)];
  if (ReadSome(input, bytes) != sizeof(T)) {
    Throw(ErrorKind::InvalidData, "the pack ends inside an entry header");
  }
  return BinaryReader(std::string_view(bytes, sizeof(T))).Read<T>();
}

struct PackEntry {
  std::string name;
  std::string target;
  int32_t length;
  int64_t dataStart;
};

/// Reads every header and checks every name and length, and the room they need, before a file is
/// touched.
std::vector<PackEntry> ReadPackDirectory(Stream& input, const std::string& outputDir) {
  input.Seek(0);
  std::vector<PackEntry> entries;
  UnpackBudget budget(IPackagePacker::LIMITS, "the pack");
  const uint16_t count = ReadPackNumber<uint16_t>(input);
  budget.CheckCount(count);
  for (uint16_t i = 0; i < count; ++i) {
    PackEntry entry;
    entry.name = ReadPackString(input);
    entry.target = TargetOf(outputDir, entry.name);
    entry.length = ReadPackNumber<int32_t>(input);
    entry.dataStart = input.Position();
    if (entry.length < 0 || entry.length > input.Length() - entry.dataStart) {
      // A short entry would leave a short file that passes for whole.
      Throw(ErrorKind::InvalidData, fmt::format("the pack entry \"{}\" ends early", entry.name));
    }
    budget.Add(entry.length);
    input.Seek(entry.dataStart + entry.length);
    entries.push_back(std::move(entry));
  }
  budget.CheckRoomIn(outputDir);
  return entries;
}

void CopyBlocks(Stream& from, Stream& to, std::vector<char>& buffer, int64_t remaining) {
  while (remaining != 0) {
    const size_t want = remaining < 0 ? buffer.size()
                                      : static_cast<size_t>(std::min<int64_t>(
                                            remaining, static_cast<int64_t>(buffer.size())));
    const size_t got = from.Read({buffer.data(), want});
    if (got == 0) {
      if (remaining > 0) Throw(ErrorKind::InvalidData, "the pack entry ends early");
      return;
    }
    to.Write({buffer.data(), got});
    if (remaining > 0) remaining -= static_cast<int64_t>(got);
  }
}

File CreateTarget(const std::string& target) {
  files::CreateFolderOf(target);
  return File(target, File::Mode::Create);
}

}  // namespace

// PackageDefaultPacker

PackageDefaultPacker::PackageDefaultPacker() : buffer(kBufferSize) {}

void PackageDefaultPacker::Pack(const std::vector<PackFile>& files, Stream& output) {
  if (files.size() > UINT16_MAX) Throw(ErrorKind::Overflow, "a pack holds at most 65535 files");
  BinaryWriter header;
  header.Write(static_cast<uint16_t>(files.size()));
  output.Write(header.Bytes());
  for (const auto& [name, source] : files) {
    File file(source, File::Mode::Read);
    BinaryWriter entry;
    entry.WriteString(name);
    entry.Write(static_cast<int32_t>(file.Length()));
    output.Write(entry.Bytes());
    CopyBlocks(file, output, buffer, file.Length());
  }
}

void PackageDefaultPacker::Unpack(std::unique_ptr<Stream> input, const std::string& outputDir,
                                  std::vector<std::string>& outputFiles) {
  const std::vector<PackEntry> entries = ReadPackDirectory(*input, outputDir);
  for (const PackEntry& entry : entries) {
    outputFiles.push_back(entry.name);
    File target = CreateTarget(entry.target);
    const std::lock_guard lock(bufferLock_);
    input->Seek(entry.dataStart);
    CopyBlocks(*input, target, buffer, entry.length);
  }
  input.reset();
}

// PackageZIPPacker

PackageZIPPacker::PackageZIPPacker() : buffer(kBufferSize) {}

void PackageZIPPacker::Pack(const std::vector<PackFile>& files, Stream& output) {
  ZipWriter writer;
  for (const auto& [name, source] : files) writer.AddFile(name, source);
  writer.Finish(output);
}

void PackageZIPPacker::Unpack(std::unique_ptr<Stream> input, const std::string& outputDir,
                              std::vector<std::string>& outputFiles) {
  const std::lock_guard lock(bufferLock_);
  {
    ZipReader archive(*input, LIMITS);
    archive.Budget().CheckRoomIn(outputDir);
    const auto& entries = archive.Entries();
    std::vector<std::string> targets;
    for (const auto& entry : entries) targets.push_back(TargetOf(outputDir, entry.name));
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].IsFolder()) {
        files::CreateFolder(targets[i]);
        continue;
      }
      outputFiles.push_back(entries[i].name);
      File target = CreateTarget(targets[i]);
      const auto source = archive.Open(i);
      CopyBlocks(*source, target, buffer, -1);
    }
  }
  input.reset();
}

// MultiFileReadStream

MultiFileReadStream::MultiFileReadStream(const std::vector<PackFile>& files) {
  std::vector<std::string> paths;
  paths.reserve(files.size());
  for (const auto& file : files) paths.push_back(file.second);
  AddFiles(paths);
}

MultiFileReadStream::MultiFileReadStream(const std::vector<std::string>& paths,
                                         bool autoReadNextFile)
    : autoReadNextFile(autoReadNextFile) {
  AddFiles(paths);
}

MultiFileReadStream::~MultiFileReadStream() = default;

void MultiFileReadStream::AddFiles(const std::vector<std::string>& paths) {
  totalLength = 0;
  filePosList.reserve(paths.size());
  std::unordered_set<std::string> seen;
  for (const std::string& path : paths) {
    const auto fail = [&](std::string message) {
      filePosList.clear();
      totalLength = 0;
      Throw(ErrorKind::Io, message);
    };
    if (!seen.insert(path).second) fail("文件列表中有重复文件");
    if (!files::Exists(path)) fail("文件不存在 " + path);
    filePosList.emplace_back(path, totalLength);
    totalLength += files::Size(path);
  }
}

void MultiFileReadStream::CheckPosition(int64_t pos) const {
  if (pos < 0) Fail(ErrorKind::IndexOutOfRange, kNegativePosition);
  if (pos > totalLength) Fail(ErrorKind::IndexOutOfRange, kPastEnd);
}

MultiFileReadStream::Located MultiFileReadStream::GetRealPostion(size_t startIdx,
                                                                 int64_t pos) const {
  CheckPosition(pos);
  for (size_t i = startIdx; i < filePosList.size(); ++i) {
    if (i + 1 == filePosList.size() || filePosList[i + 1].second > pos) {
      return {i, filePosList[i].first, pos - filePosList[i].second};
    }
  }
  Throw(ErrorKind::InvalidOperation, "因未知原因无法正常获取position在文件中的具体位置");
}

File& MultiFileReadStream::GetFileStream(const std::string& fileName, int64_t filePos) {
  if (!nowFileStream || fileName != streamFileName) {
    nowFileStream.reset();
    if (!files::Exists(fileName)) Throw(ErrorKind::Io, "文件不存在" + fileName);
    nowFileStream = std::make_unique<File>(fileName, File::Mode::Read);
    streamFileName = fileName;
  }
  nowFileStream->Seek(filePos);
  return *nowFileStream;
}

size_t MultiFileReadStream::Read(std::span<char> into) {
  CheckPosition(position);
  if (filePosList.empty() || position == totalLength) return 0;
  const size_t count = into.size();
  size_t done = 0;
  size_t index = 0;
  for (;;) {
    const Located at = GetRealPostion(index, position);
    File& file = GetFileStream(at.path, at.offset);
    const size_t n = file.Read(into.subspan(done));
    position += static_cast<int64_t>(n);
    done += n;
    if (done >= count) return count;
    if (!autoReadNextFile || position >= totalLength) return done;
    index = at.index + 1 < filePosList.size() && n == 0 ? at.index + 1 : at.index;
  }
}

size_t MultiFileReadStream::Read(std::span<char> buffer, int64_t offset, int64_t count) {
  CheckPosition(position);
  if (count < 0) Throw(ErrorKind::IndexOutOfRange, "读取数量不应小于0");
  if (offset < 0 || offset > static_cast<int64_t>(buffer.size()) ||
      count > static_cast<int64_t>(buffer.size()) - offset) {
    Throw(ErrorKind::Argument, "the range lies outside the buffer");
  }
  return Read(buffer.subspan(static_cast<size_t>(offset), static_cast<size_t>(count)));
}

void MultiFileReadStream::Seek(int64_t) {
  Throw(ErrorKind::NotSupported, "该流禁止定位,需指定位置请直接设置Position");
}

void MultiFileReadStream::SetPosition(int64_t value) {
  CheckPosition(value);
  position = value;
}

void MultiFileReadStream::Write(std::string_view) { Fail(ErrorKind::NotSupported, kNoWrite); }
void MultiFileReadStream::SetLength(int64_t) { Fail(ErrorKind::NotSupported, kNoWrite); }
void MultiFileReadStream::Flush() { Fail(ErrorKind::NotSupported, kNoWrite); }

void MultiFileReadStream::Close() {
  nowFileStream.reset();
  streamFileName.clear();
  filePosList.clear();
  totalLength = 0;
  position = 0;
}

// PackageUtils::Crc32

PackageUtils::Crc32::Crc32() : Crc32(DefaultPolynomial, DefaultSeed) {}

PackageUtils::Crc32::Crc32(uint32_t polynomial, uint32_t seed)
    : hash(seed),
      seed(seed),
      table(std::shared_ptr<const Table>(&InitializeTable(polynomial), [](const Table*) {})) {
  if (polynomial != DefaultPolynomial) {
    // Only the default table is shared; another lives with its object.
    auto own = std::make_shared<Table>();
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t v = i;
      for (int bit = 0; bit < 8; ++bit) v = (v & 1) ? (v >> 1) ^ polynomial : v >> 1;
      (*own)[i] = v;
    }
    table = std::move(own);
  }
}

const PackageUtils::Crc32::Table& PackageUtils::Crc32::InitializeTable(uint32_t polynomial) {
  static const Table defaultTable = [] {
    Table built{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t v = i;
      for (int bit = 0; bit < 8; ++bit) v = (v & 1) ? (v >> 1) ^ DefaultPolynomial : v >> 1;
      built[i] = v;
    }
    return built;
  }();
  (void)polynomial;
  return defaultTable;
}

void PackageUtils::Crc32::HashCore(std::span<const char> block) {
  const Table& entries = *table;
  uint32_t value = hash;
  for (const char byte : block) {
    value = entries[(value ^ static_cast<uint8_t>(byte)) & 0xFF] ^ (value >> 8);
  }
  hash = value;
}

std::array<uint8_t, 4> PackageUtils::Crc32::HashFinal() {
  return uintToBigEndianBytes(hash ^ 0xFFFFFFFFu);
}

std::array<uint8_t, 4> PackageUtils::Crc32::ComputeHash(Stream& stream) {
  std::vector<char> block(64 * 1024);
  for (size_t n; (n = stream.Read(block)) != 0;) HashCore({block.data(), n});
  const auto result = HashFinal();
  Initialize();
  return result;
}

std::array<uint8_t, 4> PackageUtils::Crc32::uintToBigEndianBytes(uint32_t x) {
  return {static_cast<uint8_t>(x >> 24), static_cast<uint8_t>(x >> 16),
          static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(x)};
}

// PackageUtils

SimpleObjectPool<PackageUtils::Crc32>& PackageUtils::crcPool() {
  // Never destroyed, so that a check still running on the pool may give its object back.
  static SimpleObjectPool<Crc32>& pool = *new SimpleObjectPool<Crc32>(1);
  return pool;
}

uint32_t PackageUtils::StreamCrc(Stream& stream) {
  const auto crc = crcPool().Spwan();
  std::array<uint8_t, 4> hash;
  try {
    hash = crc->ComputeHash(stream);
  } catch (...) {
    crc->Initialize();
    crcPool().Recycle(crc);
    throw;
  }
  crcPool().Recycle(crc);
  return hash[0] | hash[1] << 8 | hash[2] << 16 | static_cast<uint32_t>(hash[3]) << 24;
}

std::string PackageUtils::GetHashString(const std::vector<PackFile>& files) {
  MultiFileReadStream stream(files);
  Crc32 crc;
  const auto hash = crc.ComputeHash(stream);
  return fmt::format("{:02x}{:02x}{:02x}{:02x}", hash[0], hash[1], hash[2], hash[3]);
}

bool PackageUtils::IsDiskFullIOException(const std::exception& ex) {
  const auto* error = dynamic_cast<const Error*>(&ex);
  if (!error || error->Kind() != ErrorKind::Io) return false;
  // Our I/O errors carry no result code; the texts of a full disk stand in for it.
  const std::string_view text = error->what();
  return text.find("No space left") != std::string_view::npos ||
         text.find("Disk quota exceeded") != std::string_view::npos;
}

bool PackageUtils::IsNetResultError(const engine::WebRequest& request) {
  using Result = engine::WebRequest::Result;
  const Result result = request.GetResult();
  return result == Result::ConnectionError || result == Result::ProtocolError ||
         result == Result::DataError;
}

void IPackagePacker::Describe(TypeBuilder<IPackagePacker>&) {}

void PackageDefaultPacker::Describe(TypeBuilder<PackageDefaultPacker>& type) {
  type.Constructor<>().Implements<IPackagePacker>();
}

void PackageZIPPacker::Describe(TypeBuilder<PackageZIPPacker>& type) {
  type.Constructor<>().Implements<IPackagePacker>();
}

void PackageUtils::Describe(TypeBuilder<PackageUtils>&) {}

}  // namespace ostrel::packages
