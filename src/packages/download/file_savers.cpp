/*
 * Keeps received bytes on disk or in memory. Initialize comes first and reports how many earlier
 * bytes are kept, Write appends blocks, DownloadCompleted settles the outcome, and Release lets go
 * of the stream or buffer. The disk saver collects in a temporary file, which takes the final path
 * only on success.
 */
#include "packages/download/file_savers.h"

#include <string_view>

#include "reflect/type_builder.h"

namespace ostrel::packages {

namespace {

// Negative values are tested on their own because the sum can hide them: position -2 with length 5
// gives 3. In a buffer of 10, position 4 allows length 6; length 7 would end at 11 and throws. The
// view points into the caller's buffer, without a copy.
std::string_view Block(std::span<const char> buffer, int64_t position, int64_t length) {
  if (position < 0 || length < 0 || static_cast<uint64_t>(position + length) > buffer.size()) {
    Throw(ErrorKind::Argument, "the block is not inside the buffer");
  }
  return {buffer.data() + position, static_cast<size_t>(length)};
}

}  // namespace

void DownloadFileSaver::Describe(TypeBuilder<DownloadFileSaver>& type) {
  type.Method("DownloadCompleted", &Self::DownloadCompleted).Method("Release", &Self::Release);
}

// TempFilePath is built from the member, as the argument has been moved from by then;
// FinalFilePath must therefore be declared before it.
DiskFileSaver::DiskFileSaver(std::string finalFilePath)
    : FinalFilePath(std::move(finalFilePath)), TempFilePath(FinalFilePath + ".cache") {
  if (FinalFilePath.empty()) Throw(ErrorKind::Argument, "finalFilePath");
}

void DiskFileSaver::Initialize(bool readCache, int64_t& cacheLength) {
  const std::lock_guard lock(lock_);
  files::CreateFolderOf(TempFilePath);
  if (!readCache) {
    // Closed before the deletion, which some platforms refuse for an open file.
    fileStream.reset();
    if (files::Exists(TempFilePath)) files::Delete(TempFilePath);
    fileStream.emplace(TempFilePath, File::Mode::Create);
    cacheLength = 0;
    return;
  }
  if (!fileStream) fileStream.emplace(TempFilePath, File::Mode::Update);
  cacheLength = fileStream->Length();
  // Writing goes on behind the kept bytes: with 300 in the file, cacheLength is 300 and the next
  // block lands there.
  fileStream->Seek(cacheLength);
}

void DiskFileSaver::Write(std::span<const char> buffer, int64_t position, int64_t length) {
  const std::lock_guard lock(lock_);
  if (fileStream) fileStream->Write(Block(buffer, position, length));
}

// Takes no lock itself; DownloadCompleted and Release call it with lock_ held.
void DiskFileSaver::CloseFile() { fileStream.reset(); }

void DiskFileSaver::DownloadCompleted(bool isSuccess) {
  const std::lock_guard lock(lock_);
  CloseFile();
  if (!isSuccess) {
    if (files::Exists(TempFilePath)) files::Delete(TempFilePath);
    return;
  }
  if (files::Exists(FinalFilePath)) {
    // An existing final file shows that its folder exists, so only the other branch has to create
    // it.
    files::Delete(FinalFilePath);
  } else {
    files::CreateFolderOf(FinalFilePath);
  }
  files::Move(TempFilePath, FinalFilePath);
}

void DiskFileSaver::Release() {
  const std::lock_guard lock(lock_);
  CloseFile();
}

void DiskFileSaver::Describe(TypeBuilder<DiskFileSaver>& type) {
  type.Constructor<std::string>()
      .Property("FinalFilePath", [](const DiskFileSaver& s) { return s.FinalFilePath; })
      .Property("TempFilePath", [](const DiskFileSaver& s) { return s.TempFilePath; });
}

void MemorySaver::Initialize(bool readCache, int64_t& cacheLength) {
  const std::lock_guard lock(lock_);
  // Without a buffer there is nothing to keep, so readCache alone still leads to an empty start.
  if (memoryStream && readCache) {
    cacheLength = static_cast<int64_t>(memoryStream->size());
    return;
  }
  memoryStream.emplace();
  cacheLength = 0;
}

void MemorySaver::Write(std::span<const char> buffer, int64_t position, int64_t length) {
  const std::string_view block = Block(buffer, position, length);
  const std::lock_guard lock(lock_);
  if (!memoryStream) memoryStream.emplace();
  memoryStream->append(block);
}

void MemorySaver::DownloadCompleted(bool isSuccess) {
  const std::lock_guard lock(lock_);
  // After a success the bytes stay readable through GetBytes until Release.
  if (!isSuccess && memoryStream) memoryStream->clear();
}

void MemorySaver::Release() {
  const std::lock_guard lock(lock_);
  memoryStream.reset();
}

std::string MemorySaver::GetBytes() const {
  const std::lock_guard lock(lock_);
  return memoryStream ? *memoryStream : std::string();
}

void MemorySaver::Describe(TypeBuilder<MemorySaver>& type) {
  type.Constructor().Property("Bytes", &Self::GetBytes).Property("Text", &Self::GetText);
}

void EmptySaver::Describe(TypeBuilder<EmptySaver>& type) { type.Constructor(); }

}  // namespace ostrel::packages
