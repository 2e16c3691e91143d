/*
 * Feeds raw input bytes through DecodeBody to a NormalErlTcpConnect.
 */
#include "decode_body.h"

extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
  ostrel::net::DecodeBody<ostrel::net::NormalErlTcpConnect>({data, size});
  return 0;
}
