/*
 * Wraps libcrypto calls and adds hand-written hex and Base64 codecs, with no state kept between
 * calls. The functions that fill an out parameter return false on failure and leave it empty, so a
 * caller never sees a partial result. Aes256Ctr and the two decoders clear that parameter before
 * reading their input, so the input must not be a view of it. HmacSha256 has no flag and reports
 * failure as an empty string.
 */
#include "engine/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace engine::crypto {

std::string Sha256(std::string_view data) {
    std::string out(kSha256Size, '\0');
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
           reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

// A real MAC is 32 bytes long, so callers must treat an empty result as a failure and not compare
// it with anything.
std::string HmacSha256(std::string_view key, std::string_view data) {
    std::string out(kSha256Size, '\0');
    unsigned int len = 0;
    // HMAC() takes an int key length; keys here are short.
    if (key.size() > static_cast<size_t>(INT_MAX) ||
        !HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(),
              reinterpret_cast<unsigned char*>(out.data()), &len) ||
        len != kSha256Size) {
        return {};
    }
    return out;
}

// Counter mode needs no padding, so the output is as long as the input. Two messages under the
// same key and IV share one keystream, so each message needs its own IV.
bool Aes256Ctr(std::string_view key, std::string_view iv, std::string_view input, std::string& out) {
    out.clear();
    // OpenSSL takes the key and IV as bare pointers and reads the lengths the cipher demands, so a
    // short string would be read past its end.
    if (key.size() != kAesKeySize || iv.size() != kAesIvSize) return false;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) return false;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                           reinterpret_cast<const unsigned char*>(iv.data())) != 1) {
        return false;
    }
    // One spare block beyond the input; the final resize cuts it off.
    std::string buffer(input.size() + kAesIvSize, '\0');
    size_t done = 0;
    // EVP_EncryptUpdate takes int lengths: feed large inputs in pieces.
    constexpr size_t kChunk = 1 << 30;
    // The context carries its counter from call to call, so pieces give the same bytes as one
    // call. 2.5 GiB goes in as 1, 1 and 0.5 GiB, each length fitting an int.
    while (done < input.size()) {
        size_t n = std::min(kChunk, input.size() - done);
        int produced = 0;
        if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(buffer.data()) + done, &produced,
                              reinterpret_cast<const unsigned char*>(input.data()) + done, static_cast<int>(n)) != 1) {
            return false;
        }
        done += static_cast<size_t>(produced);
    }
    int tail = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(buffer.data()) + done, &tail) != 1) return false;
    buffer.resize(done + static_cast<size_t>(tail));
    out = std::move(buffer);
    return true;
}

// A count of 0 succeeds without touching the generator.
bool RandomBytes(size_t count, std::string& out) {
    out.assign(count, '\0');
    if (count == 0) return true;
    if (count > static_cast<size_t>(INT_MAX) ||
        RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
        out.clear();
        return false;
    }
    return true;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // Differing lengths return at once, so only the contents are compared in constant time, not
    // the length.
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.resize(bytes.size() * 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Without the cast a signed char of 0x80 or more would give a negative index.
        auto b = static_cast<unsigned char>(bytes[i]);
        out[2 * i] = kDigits[b >> 4];
        out[2 * i + 1] = kDigits[b & 15];
    }
    return out;
}

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Returns -1 for '=' as well; Base64Decode handles padding before it calls this.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

bool FromHex(std::string_view hex, std::string& out) {
    out.clear();
    if (hex.size() % 2 != 0) return false;
    std::string bytes(hex.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        int hi = HexValue(hex[2 * i]);
        int lo = HexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        // "4f" gives 4 and 15, so (4 << 4) | 15 = 79.
        bytes[i] = static_cast<char>((hi << 4) | lo);
    }
    out = std::move(bytes);
    return true;
}

std::string Base64Encode(std::string_view bytes) {
    if (bytes.empty()) return {};
    // Four characters per started group of three bytes, plus one for the terminator
    // EVP_EncodeBlock writes. Four bytes reserve 4 * 2 + 1 = 9 and the call returns 8.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

// Empty text decodes to an empty string and succeeds.
bool Base64Decode(std::string_view text, std::string& out) {
    out.clear();
    if (text.size() % 4 != 0) return false;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int pad = 0;
        for (int j = 0; j < 4; ++j) {
            char c = text[i + j];
            if (c == '=') {
                // Padding only at the very end, in the last one or two places.
                if (!last || j < 2) return false;
                v[j] = 0;
                ++pad;
            } else {
                // After one '=' only another may follow, so "TQ=A" fails.
                if (pad > 0) return false;
                v[j] = Base64Value(c);
                if (v[j] < 0) return false;
            }
        }
        // Four 6-bit values make 24 bits, and each '=' drops one byte from the end. "TQ==" gives
        // 19, 16, 0, 0, hence 0x4D0000 with pad 2, and only 0x4D is kept.
        unsigned triple = (unsigned(v[0]) << 18) | (unsigned(v[1]) << 12) | (unsigned(v[2]) << 6) | unsigned(v[3]);
        bytes.push_back(static_cast<char>((triple >> 16) & 0xFF));
        if (pad < 2) bytes.push_back(static_cast<char>((triple >> 8) & 0xFF));
        if (pad < 1) bytes.push_back(static_cast<char>(triple & 0xFF));
    }
    out = std::move(bytes);
    return true;
}

}  // namespace engine::crypto
