#pragma once
// Small wrappers over OpenSSL's libcrypto: digests, keyed MACs, a stream cipher, random bytes and
// Base64.  Byte strings travel as std::string (any byte value allowed).
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::crypto {

constexpr size_t kSha256Size = 32;
constexpr size_t kAesKeySize = 32;
constexpr size_t kAesIvSize = 16;

// Raw 32-byte digests.
std::string Sha256(std::string_view data);
std::string HmacSha256(std::string_view key, std::string_view data);

// AES-256 in counter mode: the same call encrypts and decrypts.  False (and `out` cleared) when the
// key or IV has the wrong size or the library fails.
bool Aes256Ctr(std::string_view key, std::string_view iv, std::string_view input, std::string& out);

// Cryptographically strong random bytes; false when the generator fails.
bool RandomBytes(size_t count, std::string& out);

// Comparison whose time does not depend on where the inputs differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

// Lower-case hexadecimal; decoding accepts either case and fails on odd length or a bad digit.
std::string ToHex(std::string_view bytes);
bool FromHex(std::string_view hex, std::string& out);

// Standard Base64 with padding, no line breaks.  Decoding ignores nothing: any character outside
// the alphabet, a bad length or bad padding fails.
std::string Base64Encode(std::string_view bytes);
bool Base64Decode(std::string_view text, std::string& out);

}  // namespace engine::crypto
