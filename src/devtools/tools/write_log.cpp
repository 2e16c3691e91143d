/*
 * Writes dump files for scripts and offers zlib packing of whole strings or slices. The path
 * helpers go through DataFolder, which creates the folder first, and the slice forms check their
 * range in Part before any packing. Buffered calls share one deflater and one inflater for the
 * whole process, while unbuffered calls build a fresh one each time.
 */
#include "devtools/tools/write_log.h"

#include "base/deflate.h"
#include "base/files.h"
#include "base/text.h"
#include "engine/device/application.h"
#include "net/bytes/bytes_utils.h"
#include "reflect/type_builder.h"

namespace ostrel::devtools {
namespace {

std::string_view Part(std::string_view bytes, int offset, int size) {
  // The signs are tested first because a negative int cast to size_t becomes huge. Adding as
  // size_t keeps a large offset plus size from overflowing int. An offset equal to the length with
  // size 0 passes and yields an empty view.
  if (offset < 0 || size < 0 ||
      static_cast<size_t>(offset) + static_cast<size_t>(size) > bytes.size()) {
    Throw(ErrorKind::Argument,
          fmt::format("{} bytes from {} lie outside the {} given", size, offset, bytes.size()));
  }
  return bytes.substr(static_cast<size_t>(offset), static_cast<size_t>(size));
}

// The shared writers, made on their first buffered use.
base::Deflater& COMPRESS_BUFFER() {
  static base::Deflater deflater;
  return deflater;
}

base::Inflater& DE_COMPRESS_BUFFER() {
  static base::Inflater inflater;
  return inflater;
}

const std::string& DataFolder() {
  const std::string& folder = Application::GetPersistentDataPath();
  // "/../" only leads somewhere once the folder itself is there.
  base::files::CreateFolder(folder);
  return folder;
}

}  // namespace

std::string WriteLog::LogFilePath() { return DataFolder() + "/../" + LogFileName + ".txt"; }

void WriteLog::write(std::string_view bytes) {
  // This replaces the file that writeStr appends to, so a writeStr afterwards puts plain text
  // behind the compressed stream.
  base::files::Write(LogFilePath(), net::ZlibUtil::Compress(bytes, false));
}

void WriteLog::writeStr(std::string_view text) {
  const std::string path = LogFilePath();
  base::files::Append(path, "");
  base::files::Append(path, std::string(text) + "\n");
}

std::string WriteLog::Compress(std::string_view bytes, bool isBuffer) {
  return Compress(bytes, 0, static_cast<int>(std::min<size_t>(bytes.size(), INT32_MAX)), isBuffer);
}

std::string WriteLog::Compress(std::string_view bytes, int offset, int size, bool isBuffer) {
  const std::string_view part = Part(bytes, offset, size);
  if (isBuffer) return COMPRESS_BUFFER().Compress(part);
  return base::Deflater().Compress(part);
}

std::string WriteLog::Decompress(std::string_view bytes, bool isBuffer) {
  return Decompress(bytes, 0, static_cast<int>(std::min<size_t>(bytes.size(), INT32_MAX)),
                    isBuffer);
}

// The shared inflater starts over after a bad stream by itself.
std::string WriteLog::Decompress(std::string_view bytes, int offset, int size, bool isBuffer) {
  const std::string_view part = Part(bytes, offset, size);
  if (isBuffer) return DE_COMPRESS_BUFFER().Decompress(part);
  return base::Inflater().Decompress(part);
}

std::string WriteText::SqueezeMessage(std::string txt) {
  // Spaces and brackets go first so that a key printed as "[1] = {" has become "1={" when the
  // digit step looks for "1=". For example, "[1] = {hp = 5}" ends as "{hp=5}".
  for (std::string_view gone : {" ", "[", "]"}) txt = ReplaceAll(txt, gone, "");
  // Keys of repeated fields print as "1=" and so on; any digit before "=" goes, "hp2=5" too.
  for (char digit = '0'; digit <= '9'; ++digit) txt = ReplaceAll(txt, std::string{digit, '='}, "");
  // Keys 10 to 19 lose just their last digit above: "12={" becomes "1{", and this step drops the
  // remaining 1.
  txt = ReplaceAll(txt, "1{", "{");
  // Coming after the step above, this keeps a 1 that ends one line before a brace on the next:
  // "a=1", line feed, "{" becomes "a=1{".
  txt = ReplaceAll(txt, "\n", "");
  return "\n" + txt + "\n";
}

void WriteText::wirte(std::string_view txtName, std::string_view txt, bool isPBData) {
  // The name is the script's own, used as it is.
  const std::string path = DataFolder() + "/" + std::string(txtName) + ".txt";
  base::files::Append(path, "");
  const std::string shown = isPBData ? SqueezeMessage(std::string(txt)) : std::string(txt);
  base::files::Append(path, shown + "\n");
}

// Both overloads share one script name, and the casts pick which function each entry means. The
// local alias Part hides the range check of that name here.
void WriteLog::Describe(TypeBuilder<WriteLog>& type) {
  using Bytes = std::string (*)(std::string_view, bool);
  using Part = std::string (*)(std::string_view, int, int, bool);
  type.StaticField("LogFileName", &LogFileName)
      .StaticMethod("write", &WriteLog::write)
      .StaticMethod("writeStr", &WriteLog::writeStr)
      .StaticMethod("zipData", &WriteLog::zipData)
      .StaticMethod("unzipData", &WriteLog::unzipData)
      .StaticMethod("Compress", static_cast<Bytes>(&WriteLog::Compress))
      .StaticMethod("Compress", static_cast<Part>(&WriteLog::Compress))
      .StaticMethod("Decompress", static_cast<Bytes>(&WriteLog::Decompress))
      .StaticMethod("Decompress", static_cast<Part>(&WriteLog::Decompress));
}

void WriteText::Describe(TypeBuilder<WriteText>& type) {
  type.StaticMethod("wirte", &WriteText::wirte);
}

}  // namespace ostrel::devtools
