#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"

// Digests, checksums, encodings and the one cipher. Digests are raw bytes unless named Hex.
namespace ostrel::base {

/// A digest taken piece by piece.
class Digest {
 public:
  enum class Algorithm { Md5, Sha1 };

  explicit Digest(Algorithm algorithm);
  ~Digest();

  void Add(std::string_view bytes);
  std::string Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

std::string Md5(std::string_view bytes);
std::string Sha1(std::string_view bytes);
/// Lower case, as is all hexadecimal text here.
std::string Md5Hex(std::string_view bytes);
/// Reads the file in blocks.
std::string FileMd5Hex(std::string_view file);

/// Pass the last result as `running` to continue.
uint32_t Crc32(std::string_view bytes, uint32_t running = 0);
uint32_t Adler32(std::string_view bytes, uint32_t running = 1);

std::string ToHex(std::string_view bytes);
std::string ToBase64(std::string_view bytes);
/// Malformed text is a Format error.
std::string FromBase64(std::string_view text);

/// DES in CBC mode with PKCS#7 padding; key and IV have 8 bytes. Bad input is InvalidData.
std::string DesEncrypt(std::string_view bytes, std::string_view key, std::string_view iv);
std::string DesDecrypt(std::string_view bytes, std::string_view key, std::string_view iv);

std::string RandomBytes(size_t count);

}  // namespace ostrel::base
