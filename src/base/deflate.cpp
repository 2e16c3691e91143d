/*
 * Packs strings into zlib streams and unpacks them, one whole stream a call. Each object keeps one
 * z_stream and resets it at the start of a call, so a failed call leaves nothing behind for the
 * next. RunStep handles the output for both directions. Compress needs a single step, because the
 * room is known beforehand, while Decompress repeats it until the stream ends, fails or passes the
 * limit.
 */
#include "base/deflate.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

namespace ostrel::base {
namespace {

/// What zlib can count in one step.
constexpr size_t kMaxStep = std::numeric_limits<uInt>::max();

void SetInput(z_stream& stream, std::string_view bytes) {
  // Half of what zlib can count, so that the bound on the compressed size, slightly above the
  // input size, still fits into the one step of Compress.
  if (bytes.size() > kMaxStep / 2)
    Throw(ErrorKind::Overflow, "the data is too long for one stream");
  stream.next_in = reinterpret_cast<const Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
}

/// Lets `step` append up to `room` bytes.
int RunStep(int (*step)(z_streamp, int), int flush, z_stream& stream, std::string& output,
            size_t room) {
  room = std::min(room, kMaxStep);
  output.resize(output.size() + room);
  // The pointer is taken after the resize, which may have moved the string. The new part starts
  // room bytes before the end, and the bytes that zlib leaves unused are cut off below.
  stream.next_out = reinterpret_cast<Bytef*>(output.data() + output.size() - room);
  stream.avail_out = static_cast<uInt>(room);
  const int result = step(&stream, flush);
  output.resize(output.size() - stream.avail_out);
  return result;
}

}  // namespace

struct Deflater::State {
  z_stream stream = {};
};

Deflater::Deflater() : state_(std::make_unique<State>()) {
  if (deflateInit(&state_->stream, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::bad_alloc();
}

Deflater::~Deflater() { deflateEnd(&state_->stream); }

void Deflater::Compress(std::string_view bytes, std::string& output) {
  z_stream& stream = state_->stream;
  deflateReset(&stream);
  SetInput(stream, bytes);
  const size_t room = deflateBound(&stream, bytes.size());
  // With deflateBound's room, Z_FINISH completes the stream in one call, so any other result is a
  // failure.
  if (RunStep(deflate, Z_FINISH, stream, output, room) != Z_STREAM_END) {
    Throw(ErrorKind::InvalidOperation, "the compression failed");
  }
}

std::string Deflater::Compress(std::string_view bytes) {
  std::string output;
  Compress(bytes, output);
  return output;
}

struct Inflater::State {
  z_stream stream = {};
  size_t limit = 0;
};

Inflater::Inflater(size_t outputLimit) : state_(std::make_unique<State>()) {
  state_->limit = outputLimit;
  if (inflateInit(&state_->stream) != Z_OK) throw std::bad_alloc();
}

Inflater::~Inflater() { inflateEnd(&state_->stream); }

void Inflater::Decompress(std::string_view bytes, std::string& output) {
  z_stream& stream = state_->stream;
  inflateReset(&stream);
  SetInput(stream, bytes);
  const size_t start = output.size();
  int result = Z_OK;
  // The test of total_out also keeps the subtraction below from wrapping. A truncated stream ends
  // the loop as well: once inflate can make no progress, it gives Z_BUF_ERROR instead of Z_OK.
  while (result == Z_OK && stream.total_out <= state_->limit) {
    // The room at least doubles the output so far, which keeps the steps few. For 100 bytes and a
    // limit of 1000, the first step gets 657 bytes and the second 344, so 1001 can be reached and
    // the excess seen.
    const size_t wanted = std::max<size_t>(stream.total_out, bytes.size() * 4 + 256);
    // The extra byte is how a stream beyond the limit shows itself.
    const size_t room = std::min(wanted, state_->limit - stream.total_out) + 1;
    result = RunStep(inflate, Z_NO_FLUSH, stream, output, room);
  }
  const bool tooLong = stream.total_out > state_->limit;
  if (result == Z_STREAM_END && !tooLong) return;

  // Takes back what this call appended, while the caller's earlier content stays.
  output.resize(start);
  const char* fault = stream.msg ? stream.msg : "it is incomplete";
  if (tooLong) fault = "it unpacks to more than the limit";
  Throw(ErrorKind::InvalidData, std::string("bad compressed data: ") + fault);
}

std::string Inflater::Decompress(std::string_view bytes) {
  std::string output;
  Decompress(bytes, output);
  return output;
}

}  // namespace ostrel::base
