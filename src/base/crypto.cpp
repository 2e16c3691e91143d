/*
 * Wraps OpenSSL and zlib so that callers deal in strings and exceptions. The one-shot digests and
 * the file digest all go through Digest, and both DES directions through Des, told apart by a
 * flag. Digests, the cipher and random bytes report failure through Check, and lengths that
 * OpenSSL takes as int pass through CountOf. Output whose length is not known exactly is written
 * to a buffer of the largest size and then cut.
 */
#include "base/crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <algorithm>
#include <climits>

#include "base/files.h"

namespace ostrel::base {
namespace {

constexpr size_t kDesBlock = 8;

const unsigned char* Unsigned(std::string_view bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}

unsigned char* Writable(std::string& bytes) {
  return reinterpret_cast<unsigned char*>(bytes.data());
}

/// The library counts in int, with room for its output to be longer.
int CountOf(size_t size) {
  // Half of the range leaves room for Base64, which makes four characters of three bytes, and for
  // the padding of a cipher.
  if (size > INT_MAX / 2) Throw(ErrorKind::Overflow, "the data is too long");
  return static_cast<int>(size);
}

void Check(bool succeeded, ErrorKind kind, std::string_view message) {
  if (succeeded) return;
  // A leftover in the thread's queue would be blamed on its next TLS call.
  ERR_clear_error();
  Throw(kind, message);
}

void CheckDigest(int result) {
  Check(result == 1, ErrorKind::InvalidOperation, "the digest failed");
}

std::string DigestOf(Digest::Algorithm algorithm, std::string_view bytes) {
  Digest digest(algorithm);
  digest.Add(bytes);
  return digest.Finish();
}

std::string Des(std::string_view bytes, std::string_view key, std::string_view iv, bool encrypt) {
  // The library gets bare pointers and reads 24 bytes of key and 8 of IV whatever the strings
  // hold, so the sizes must be checked here.
  if (key.size() != kDesBlock || iv.size() != kDesBlock) {
    Throw(ErrorKind::InvalidData, "a DES key and its IV have 8 bytes each");
  }
  // Triple DES with one key is single DES, which the default provider lacks.
  const std::string keys = std::string(key).append(key).append(key);
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
      EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  // Padding adds 1 to 8 bytes when encrypting: 5 bytes become 8, and 8 become 16.
  std::string result(bytes.size() + kDesBlock, '\0');
  int body = 0;
  int tail = 0;
  // The steps run in this order and end at the first failure; the last one needs the body length
  // that the update has set. When decrypting, it also checks the padding, so a truncated input
  // fails there.
  Check(context &&
            EVP_CipherInit_ex(context.get(), EVP_des_ede3_cbc(), nullptr, Unsigned(keys),
                              Unsigned(iv), encrypt) &&
            EVP_CipherUpdate(context.get(), Writable(result), &body, Unsigned(bytes),
                             CountOf(bytes.size())) &&
            EVP_CipherFinal_ex(context.get(), Writable(result) + body, &tail),
        ErrorKind::InvalidData, "the data does not fit the DES key");
  result.resize(body + tail);
  return result;
}

}  // namespace

struct Digest::State {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context{EVP_MD_CTX_new(),
                                                                  EVP_MD_CTX_free};
};

Digest::Digest(Algorithm algorithm) : state_(std::make_unique<State>()) {
  const EVP_MD* type = algorithm == Algorithm::Md5 ? EVP_md5() : EVP_sha1();
  // A context that could not be allocated is caught here, so the other methods need not test for
  // it.
  CheckDigest(state_->context && EVP_DigestInit_ex(state_->context.get(), type, nullptr));
}

Digest::~Digest() = default;

void Digest::Add(std::string_view bytes) {
  CheckDigest(EVP_DigestUpdate(state_->context.get(), bytes.data(), bytes.size()));
}

std::string Digest::Finish() {
  // Room for the longest digest, cut below to the 16 bytes of MD5 or the 20 of SHA-1.
  std::string digest(EVP_MAX_MD_SIZE, '\0');
  unsigned size = 0;
  CheckDigest(EVP_DigestFinal_ex(state_->context.get(), Writable(digest), &size));
  // Without a type the context starts over with the same algorithm, so the object is ready for a
  // new digest after Finish.
  CheckDigest(EVP_DigestInit_ex(state_->context.get(), nullptr, nullptr));
  digest.resize(size);
  return digest;
}

std::string Md5(std::string_view bytes) { return DigestOf(Digest::Algorithm::Md5, bytes); }
std::string Sha1(std::string_view bytes) { return DigestOf(Digest::Algorithm::Sha1, bytes); }
std::string Md5Hex(std::string_view bytes) { return ToHex(Md5(bytes)); }

std::string FileMd5Hex(std::string_view file) {
  File source(file, File::Mode::Read);
  Digest digest(Digest::Algorithm::Md5);
  // One block serves the whole file, so memory use does not grow with it. Add gets just the bytes
  // that the last Read counted, as the rest of the block may be left from an earlier one.
  std::string block(size_t{64} * 1024, '\0');
  while (const size_t count = source.Read(block)) digest.Add({block.data(), count});
  return ToHex(digest.Finish());
}

// An empty view may be a null pointer, which would make zlib start over.
uint32_t Crc32(std::string_view bytes, uint32_t running) {
  return bytes.empty() ? running : crc32_z(running, Unsigned(bytes), bytes.size());
}

uint32_t Adler32(std::string_view bytes, uint32_t running) {
  return bytes.empty() ? running : adler32_z(running, Unsigned(bytes), bytes.size());
}

std::string ToHex(std::string_view bytes) {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  // The bytes are taken as unsigned, since a negative char would give an index outside the digits.
  // A7 becomes "a7" from its upper and lower four bits.
  for (const unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

std::string ToBase64(std::string_view bytes) {
  // Each group of three bytes, also a partial one, takes four characters: 4 bytes give 8. The one
  // more is for the zero that the encoder writes at the end, and the resize drops it.
  std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
  text.resize(EVP_EncodeBlock(Writable(text), Unsigned(bytes), CountOf(bytes.size())));
  return text;
}

std::string FromBase64(std::string_view text) {
  std::string packed(text);
  std::erase_if(packed, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
  // The decoder overlooks misplaced padding and some trailing characters.
  const size_t digits = std::min(
      packed.size(),
      packed.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"));
  // Without any other character the search gives npos, which min turns into the whole length, so
  // the padding is 0. "TWE=" has 3 digits and 1 padding character.
  const size_t padding = packed.size() - digits;
  if (packed.size() % 4 != 0 || padding > 2 ||
      packed.find_first_not_of('=', digits) != packed.npos) {
    Throw(ErrorKind::Format, "the text is not Base64");
  }
  std::string bytes(packed.size() / 4 * 3, '\0');
  if (!packed.empty()) EVP_DecodeBlock(Writable(bytes), Unsigned(packed), CountOf(packed.size()));
  // The decoder writes whole groups, with zero bytes for the padding: "TWE=" fills 3 bytes, of
  // which the 2 of "Ma" are kept.
  bytes.resize(bytes.size() - padding);
  return bytes;
}

std::string DesEncrypt(std::string_view bytes, std::string_view key, std::string_view iv) {
  return Des(bytes, key, iv, true);
}

std::string DesDecrypt(std::string_view bytes, std::string_view key, std::string_view iv) {
  return Des(bytes, key, iv, false);
}

std::string RandomBytes(size_t count) {
  // CountOf stands here too, so that an excessive count is refused before memory is taken for it.
  std::string bytes(CountOf(count), '\0');
  Check(RAND_bytes(Writable(bytes), CountOf(count)) == 1, ErrorKind::InvalidOperation,
        "the system has no random bytes");
  return bytes;
}

}  // namespace ostrel::base
