#include "base/zip.h"

#include <zip.h>

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

#include "base/binary.h"
#include "base/files.h"
#include "base/number.h"
#include "base/ordered_map.h"
#include "base/text.h"

namespace ostrel::base {
namespace {

template <auto Release>
struct Releaser {
  void operator()(auto* handle) const { Release(handle); }
};
using ArchiveHandle = std::unique_ptr<zip_t, Releaser<zip_discard>>;
using SourceHandle = std::unique_ptr<zip_source_t, Releaser<zip_source_free>>;
using EntryHandle = std::unique_ptr<zip_file_t, Releaser<zip_fclose>>;

struct ZipError : zip_error_t {
  ZipError() { zip_error_init(this); }
  ZipError(const ZipError&) = delete;
  ZipError& operator=(const ZipError&) = delete;
  ~ZipError() { zip_error_fini(this); }
};

/// On success the archive shares the source.
ArchiveHandle OpenArchive(zip_source_t* source, int flags, ZipError& error) {
  if (!source) throw std::bad_alloc();
  ArchiveHandle archive(zip_open_from_source(source, flags, &error));
  if (archive) zip_source_keep(source);
  return archive;
}

/// Serves a Stream to the library, and keeps the stream's errors from unwinding through it.
class StreamSource {
 public:
  explicit StreamSource(Stream& stream) : stream_(stream), length_(stream.Length()) {}

  SourceHandle NewHandle() { return SourceHandle(zip_source_function_create(Call, this, nullptr)); }

  /// Raises the stream's own error when that was the cause.
  [[noreturn]] void Fail(std::string_view what, std::string_view fault) {
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    Throw(ErrorKind::InvalidData, fmt::format("cannot read {}: {}", what, fault));
  }

 private:
  static zip_int64_t Call(void* self, void* data, zip_uint64_t size, zip_source_cmd_t command) {
    auto& source = *static_cast<StreamSource*>(self);
    try {
      return source.Serve(data, size, command);
    } catch (const std::exception&) {
      source.failure_ = std::current_exception();
      zip_error_set(&source.error_, ZIP_ER_READ, 0);
      return -1;
    }
  }

  zip_int64_t Serve(void* data, zip_uint64_t size, zip_source_cmd_t command) {
    switch (command) {
      case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_SEEKABLE;
      case ZIP_SOURCE_STAT:
        static_cast<zip_stat_t*>(data)->size = length_;
        static_cast<zip_stat_t*>(data)->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      case ZIP_SOURCE_READ:
        return Read({static_cast<char*>(data), size});
      case ZIP_SOURCE_SEEK:
        return Seek(zip_source_seek_compute_offset(position_, length_, data, size, &error_));
      case ZIP_SOURCE_TELL:
        return position_;
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error_, data, size);
      default:
        return 0;
    }
  }

  /// The library reads a directory a field at a time: small reads come from a window of the
  /// stream, or a large directory would cost two system calls a field.
  int64_t Read(std::span<char> into) {
    if (into.size() >= kWindow) {
      stream_.Seek(position_);
      const auto count = static_cast<int64_t>(stream_.ReadFully(into));
      position_ += count;
      return count;
    }
    if (position_ < windowStart_ ||
        position_ + std::ssize(into) > windowStart_ + std::ssize(window_)) {
      window_.resize(kWindow);
      stream_.Seek(position_);
      window_.resize(stream_.ReadFully(window_));
      windowStart_ = position_;
    }
    const auto offset = static_cast<size_t>(position_ - windowStart_);
    const size_t count = std::min(into.size(), window_.size() - std::min(offset, window_.size()));
    std::copy_n(window_.data() + offset, count, into.data());
    position_ += static_cast<int64_t>(count);
    return static_cast<int64_t>(count);
  }

  int64_t Seek(int64_t position) {
    if (position < 0) return -1;
    position_ = position;
    return 0;
  }

  static constexpr size_t kWindow = 65536;

  Stream& stream_;
  int64_t length_;
  int64_t position_ = 0;
  std::string window_;
  int64_t windowStart_ = 0;
  ZipError error_;
  std::exception_ptr failure_;
};

class EntryStream final : public Stream {
 public:
  EntryStream(StreamSource& source, zip_t* archive, size_t index, const ZipReader::Entry& entry)
      : source_(source), entry_(entry), handle_(zip_fopen_index(archive, index, 0)) {
    if (!handle_) Fail(zip_strerror(archive));
  }

  size_t Read(std::span<char> into) override {
    if (into.empty()) return 0;
    const int64_t count = ReadSome(into);
    position_ += count;
    // The checksum is tested at the end, which a caller who knows the size would never ask for.
    char beyond = 0;
    const bool wrongSize = position_ == entry_.size ? ReadSome({&beyond, 1}) > 0
                                                    : count == 0 || position_ > entry_.size;
    if (wrongSize) Fail("it has another size than declared");
    return count;
  }

  void Write(std::string_view) override {
    Throw(ErrorKind::NotSupported, "a zip entry is read-only");
  }
  void Seek(int64_t) override { Throw(ErrorKind::NotSupported, "a zip entry cannot seek"); }
  int64_t Position() const override { return position_; }
  int64_t Length() const override { return entry_.size; }

 private:
  int64_t ReadSome(std::span<char> into) {
    const int64_t count = zip_fread(handle_.get(), into.data(), into.size());
    if (count < 0) Fail(zip_file_strerror(handle_.get()));
    return count;
  }

  [[noreturn]] void Fail(std::string_view fault) {
    source_.Fail(fmt::format("the zip entry '{}'", entry_.name), fault);
  }

  StreamSource& source_;
  const ZipReader::Entry& entry_;
  EntryHandle handle_;
  int64_t position_ = 0;
};

struct NewEntry {
  std::string bytes;
  std::optional<std::string> file;
  bool compress = true;
};

void AddToArchive(zip_t* archive, const std::string& name, const NewEntry& entry) {
  constexpr uint16_t kNoon = 12 << 11;
  constexpr uint16_t kFirstOfJanuary2000 = 20 << 9 | 1 << 5 | 1;
  constexpr uint32_t kLevel = 6;
  const uint32_t mode = name.ends_with('/') ? 040755 : 0100644;

  SourceHandle source(entry.file
                          ? zip_source_file(archive, entry.file->c_str(), 0, 0)
                          : zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0));
  const int64_t index =
      source ? zip_file_add(archive, name.c_str(), source.get(), ZIP_FL_ENC_GUESS) : -1;
  if (index >= 0) zip_source_keep(source.get());
  if (index < 0 ||
      zip_set_file_compression(archive, index, entry.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                               entry.compress ? kLevel : 0) != 0 ||
      zip_file_set_dostime(archive, index, kNoon, kFirstOfJanuary2000, 0) != 0 ||
      zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, mode << 16) != 0) {
    Throw(ErrorKind::Io, fmt::format("cannot add '{}' to a zip archive: {}",
                                     entry.file.value_or(name), zip_strerror(archive)));
  }
}

[[noreturn]] void FailToWrite(zip_error_t* error) {
  Throw(ErrorKind::Io, fmt::format("cannot write a zip archive: {}", zip_error_strerror(error)));
}

void CopyOut(zip_source_t* source, Stream& target) {
  if (zip_source_open(source) != 0) FailToWrite(zip_source_error(source));
  std::string block(size_t{128} * 1024, '\0');
  while (const int64_t count = zip_source_read(source, block.data(), block.size())) {
    if (count < 0) FailToWrite(zip_source_error(source));
    target.Write(std::string_view(block).substr(0, count));
  }
}

/// The count of entries that the end records of an archive declare, the larger where the archive
/// has both kinds, or 0 where they cannot be found: then the library refuses it.
uint64_t DeclaredEntryCount(Stream& stream) {
  constexpr size_t kEndRecord = 22, kLocator = 20, kEndRecord64 = 56;
  const int64_t length = stream.Length();
  const int64_t tailStart = std::max<int64_t>(0, length - int64_t{kEndRecord + UINT16_MAX});
  std::string tail(static_cast<size_t>(length - tailStart), '\0');
  stream.Seek(tailStart);
  tail.resize(stream.ReadFully(tail));
  const size_t end = tail.size() < kEndRecord ? tail.npos : tail.rfind("PK\5\6");
  if (end == tail.npos || tail.size() - end < kEndRecord) return 0;
  uint64_t count = BinaryReader(std::string_view(tail).substr(end + 10, 2)).Read<uint16_t>();
  if (end < kLocator || tail.compare(end - kLocator, 4, "PK\6\7") != 0) return count;
  const auto record64 =
      BinaryReader(std::string_view(tail).substr(end - kLocator + 8, 8)).Read<int64_t>();
  if (record64 < 0 || record64 > length - int64_t{kEndRecord64}) return count;
  std::string bytes(kEndRecord64, '\0');
  stream.Seek(record64);
  if (stream.ReadFully(bytes) != bytes.size() || !bytes.starts_with("PK\6\6")) return count;
  return std::max(count, BinaryReader(std::string_view(bytes).substr(32, 8)).Read<uint64_t>());
}

}  // namespace

struct ZipReader::State {
  State(Stream& stream, const UnpackLimits& limits, std::string_view what)
      : source(stream), budget(limits, std::string(what)) {
    // The library would take this for an archive without entries.
    if (stream.Length() == 0) source.Fail(what, "it is empty");
    // Before the library reads a directory of any size into memory.
    budget.CheckCount(static_cast<int64_t>(
        std::min<uint64_t>(DeclaredEntryCount(stream), std::numeric_limits<int64_t>::max())));
    ZipError error;
    archive = OpenArchive(source.NewHandle().get(), ZIP_RDONLY, error);
    if (!archive) source.Fail(what, zip_error_strerror(&error));
    ReadEntries(what);
  }

  State(std::unique_ptr<Stream> stream, const UnpackLimits& limits, std::string_view what)
      : State(*stream, limits, what) {
    ownStream = std::move(stream);
  }

  void ReadEntries(std::string_view what) {
    const int64_t count = zip_get_num_entries(archive.get(), 0);
    budget.CheckCount(count);
    entries.reserve(static_cast<size_t>(std::max<int64_t>(count, 0)));
    for (int64_t index = 0; index < count; ++index) {
      zip_stat_t stat;
      if (zip_stat_index(archive.get(), index, ZIP_FL_ENC_RAW, &stat) != 0) {
        source.Fail(what, zip_strerror(archive.get()));
      }
      if (!std::in_range<int64_t>(stat.size | stat.comp_size)) {
        source.Fail(what, "an entry has an impossible size");
      }
      budget.Add(static_cast<int64_t>(stat.size));
      entries.push_back(
          {stat.name, static_cast<int64_t>(stat.size), static_cast<int64_t>(stat.comp_size),
           (stat.valid & ZIP_STAT_CRC) != 0 ? std::optional(stat.crc) : std::nullopt});
    }
  }

  std::unique_ptr<Stream> ownStream;
  StreamSource source;
  UnpackBudget budget;
  ArchiveHandle archive;
  std::vector<Entry> entries;
  /// Made on the first Find, since most readers only walk the entries.
  std::optional<TextMap<size_t>> places;
};

ZipReader ZipReader::FromFile(std::string_view file, const UnpackLimits& limits) {
  return ZipReader(std::make_unique<State>(std::make_unique<File>(file, File::Mode::Read), limits,
                                           fmt::format("the zip archive '{}'", file)));
}

ZipReader ZipReader::FromBytes(std::string bytes, const UnpackLimits& limits) {
  return ZipReader(std::make_unique<State>(std::make_unique<MemoryStream>(std::move(bytes)), limits,
                                           "the zip archive"));
}

ZipReader::ZipReader(Stream& source, const UnpackLimits& limits)
    : state_(std::make_unique<State>(source, limits, "the zip archive")) {}
ZipReader::ZipReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
ZipReader::ZipReader(ZipReader&& other) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&& other) noexcept = default;
ZipReader::~ZipReader() = default;

const std::vector<ZipReader::Entry>& ZipReader::Entries() const { return state_->entries; }

std::optional<size_t> ZipReader::Find(std::string_view name) const {
  auto& places = state_->places;
  if (!places) {
    places.emplace();
    for (size_t index = 0; index < state_->entries.size(); ++index) {
      places->try_emplace(state_->entries[index].name, index);
    }
  }
  const auto found = places->find(name);
  if (found == places->end()) return std::nullopt;
  return found->second;
}

const UnpackBudget& ZipReader::Budget() const { return state_->budget; }

std::unique_ptr<Stream> ZipReader::Open(size_t index) {
  return std::make_unique<EntryStream>(state_->source, state_->archive.get(), index,
                                       At(state_->entries, static_cast<int64_t>(index)));
}

std::string ZipReader::Read(size_t index) { return Open(index)->ReadToEnd(); }

struct ZipWriter::State {
  OrderedMap<std::string, NewEntry> entries;

  void Add(std::string_view name, NewEntry entry) {
    if (name.empty() || name.find('\0') != name.npos || entries.Contains(name)) {
      Throw(ErrorKind::Argument, fmt::format("the zip entry name '{}' is bad or taken", name));
    }
    entries.Add(name, std::move(entry));
  }
};

ZipWriter::ZipWriter() : state_(std::make_unique<State>()) {}
ZipWriter::~ZipWriter() = default;

void ZipWriter::Add(std::string_view name, std::string bytes, bool compress) {
  state_->Add(name, {std::move(bytes), std::nullopt, compress});
}

void ZipWriter::AddFile(std::string_view name, std::string_view file, bool compress) {
  state_->Add(name, {"", std::string(file), compress});
}

void ZipWriter::Finish(Stream& target) {
  if (state_->entries.empty()) {
    // The library writes nothing then; readers expect the end record.
    target.Write("PK\5\6" + std::string(18, '\0'));
    return;
  }
  ZipError error;
  const SourceHandle memory(zip_source_buffer_create(nullptr, 0, 0, &error));
  ArchiveHandle archive = OpenArchive(memory.get(), ZIP_TRUNCATE, error);
  if (!archive) FailToWrite(&error);
  for (const auto& [name, entry] : state_->entries) AddToArchive(archive.get(), name, entry);
  if (zip_close(archive.get()) != 0) FailToWrite(zip_get_error(archive.get()));
  std::ignore = archive.release();  // closing has freed it
  CopyOut(memory.get(), target);
}

std::string ZipWriter::Finish() {
  MemoryStream target;
  Finish(target);
  return target.Bytes();
}

}  // namespace ostrel::base
