/*
 * Draws random bytes from the kernel for seat secrets and room codes, and turns a secret into a
 * digest that can be compared, written as hex and read back.
 */
#include "server/secret.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace vonde::server {

namespace {

void random_bytes(uint8_t* out, size_t n) {
  // getrandom may be interrupted or give fewer bytes than asked, so the loop goes on from where it
  // stopped.
  while (n > 0) {
    ssize_t got = getrandom(out, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("getrandom failed");
    }
    out += got;
    n -= size_t(got);
  }
}

const char HEX[] = "0123456789abcdef";

std::string hex(const uint8_t* p, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += HEX[p[i] >> 4], s += HEX[p[i] & 15];
  return s;
}

}  // namespace

std::string new_secret() {
  uint8_t b[16];
  random_bytes(b, sizeof b);
  return hex(b, sizeof b);
}

std::string new_room_code() {
  std::string code;
  // Bytes of 234 and over are dropped, so eight bytes may give too few letters and another eight
  // are drawn; 233 still counts and gives 'Z', as 233 % 26 is 25.
  while (code.size() < 6) {
    uint8_t b[8];
    random_bytes(b, sizeof b);
    for (uint8_t x : b)
      if (x < 234 && code.size() < 6) code += char('A' + x % 26);  // 234 = 9 * 26: no letter favoured
  }
  return code;
}

Digest digest_of(const std::string& secret) {
  Digest d{};
  unsigned int len = 0;
  EVP_Digest(secret.data(), secret.size(), d.data(), &len, EVP_sha256(), nullptr);
  return d;
}

bool same_digest(const Digest& a, const Digest& b) { return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0; }

std::string digest_hex(const Digest& d) { return hex(d.data(), d.size()); }

bool digest_from_hex(const std::string& s, Digest& out) {
  if (s.size() != 64) return false;
  for (size_t i = 0; i < 32; ++i) {
    int v = 0;
    for (char c : {s[2 * i], s[2 * i + 1]}) {
      // Capital digits are refused; "af" gives 10 * 16 + 15 = 175.
      const char* p = std::char_traits<char>::find(HEX, 16, c);
      if (!p) return false;
      v = v * 16 + int(p - HEX);
    }
    out[i] = uint8_t(v);
  }
  return true;
}

}  // namespace vonde::server
