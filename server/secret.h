// Seat secrets and room codes from the kernel's random source, and the digests the server keeps
// in their place.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vonde::server {

using Digest = std::array<uint8_t, 32>;  // SHA-256

std::string new_secret();     // 128 bits as 32 hex digits
std::string new_room_code();  // six letters A-Z, each equally likely
Digest digest_of(const std::string& secret);
// Takes the same time whatever the digests hold.
bool same_digest(const Digest& a, const Digest& b);
std::string digest_hex(const Digest& d);
bool digest_from_hex(const std::string& hex, Digest& out);

}  // namespace vonde::server
