/*
 * Packs bytes into a zlib stream and unpacks such streams, and computes the CRC-32 and Adler-32
 * checksums. Compress finds repeats through hash chains and writes one block of fixed Huffman
 * codes through BitWriter. Decompress hands its input to an Inflater, which checks the header,
 * decodes stored, fixed and dynamic blocks, and compares the trailing Adler-32. Both directions
 * share the length and distance tables. When unpacking fails, the output decoded so far stays in
 * the vector, so only the returned bool tells whether it is complete.
 */
#include "engine/ui/Deflate.h"

#include <array>
#include <cstring>

namespace engine::zlib {

namespace {

const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Drops the lowest bit and folds in the polynomial when that bit was set. The
            // polynomial is in bit-reversed form to suit the right shift.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// Base values and extra bits of the length codes 257..285 and the distance codes 0..29.
constexpr uint16_t kLenBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
// Length 12 falls in entry 8 (base 11, one extra bit), so it is sent as code 265 and the extra bit
// 1.
constexpr uint8_t kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// ---------------------------------------------------------------- writing

class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    // Least significant bit first, as deflate packs its fields.
    void Bits(uint32_t value, int count) {
        // The value must fit in count bits; higher bits would be mixed into the next field.
        acc_ |= static_cast<uint64_t>(value) << nbits_;
        nbits_ += count;
        while (nbits_ >= 8) {
            out_.push_back(static_cast<uint8_t>(acc_));
            acc_ >>= 8;
            nbits_ -= 8;
        }
    }
    // Huffman codes go most significant bit first.
    void Code(uint32_t code, int len) {
        uint32_t rev = 0;
        // Code 110 becomes 011, so that Bits, which sends the lowest bit first, puts out 1, 1, 0.
        for (int i = 0; i < len; ++i) rev |= ((code >> i) & 1u) << (len - 1 - i);
        Bits(rev, len);
    }
    void Flush() {
        // Pads the last byte with zero bits, so the checksum after it starts on a byte boundary.
        if (nbits_ > 0) out_.push_back(static_cast<uint8_t>(acc_));
        acc_ = 0;
        nbits_ = 0;
    }

private:
    std::vector<uint8_t>& out_;
    uint64_t acc_ = 0;
    int nbits_ = 0;
};

// These codes must agree with the ones Inflater::Fixed builds from its lengths. Symbol 65 becomes
// 0x71 in 8 bits; the end symbol 256 becomes seven zero bits.
void FixedLiteral(BitWriter& w, int sym) {
    if (sym < 144) w.Code(0x30 + sym, 8);
    else if (sym < 256) w.Code(0x190 + (sym - 144), 9);
    else if (sym < 280) w.Code(sym - 256, 7);
    else w.Code(0xC0 + (sym - 280), 8);
}

// Needs a length of 3 to 258 and a distance of 1 to 32768; smaller values would run off the front
// of the tables. Each search takes the largest base that fits: distance 10 gives code 6 (base 9)
// and the extra value 1 in two bits.
void WriteMatch(BitWriter& w, int len, int dist) {
    int lc = 28;
    while (kLenBase[lc] > len) --lc;
    FixedLiteral(w, 257 + lc);
    if (kLenExtra[lc]) w.Bits(len - kLenBase[lc], kLenExtra[lc]);
    int dc = 29;
    while (kDistBase[dc] > dist) --dc;
    w.Code(dc, 5);
    if (kDistExtra[dc]) w.Bits(dist - kDistBase[dc], kDistExtra[dc]);
}

// ---------------------------------------------------------------- reading

struct Huffman {
    // Canonical code: count of codes per length and the symbols in code order.
    uint16_t count[16] = {};
    uint16_t symbol[320] = {};
    bool Build(const uint8_t* lengths, int n) {
        std::memset(count, 0, sizeof count);
        for (int i = 0; i < n; ++i) count[lengths[i]]++;
        // Length 0 marks an unused symbol, which gets no code.
        count[0] = 0;
        // Counts the codes still free at each length. Lengths 1, 2, 2 leave 1, then 0. Leftover
        // places are accepted, as the fixed distance code needs: it fills 30 of 32.
        int left = 1;
        for (int len = 1; len < 16; ++len) {
            left <<= 1;
            left -= count[len];
            if (left < 0) return false;  // over-subscribed
        }
        uint16_t offs[16];
        offs[1] = 0;
        for (int len = 1; len < 15; ++len) offs[len + 1] = offs[len] + count[len];
        // Sorts the symbols by code length, then by value, the order in which Decode counts
        // through them.
        for (int i = 0; i < n; ++i)
            if (lengths[i]) symbol[offs[lengths[i]]++] = static_cast<uint16_t>(i);
        return true;
    }
};

class Inflater {
public:
    Inflater(const uint8_t* d, size_t n, std::vector<uint8_t>& out, size_t maxOut)
        : d_(d), n_(n), out_(out), maxOut_(maxOut) {}

    bool Run(std::string& err) {
        if (n_ < 2) return Fail(err, "stream too short");
        uint8_t cmf = d_[0], flg = d_[1];
        if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7) return Fail(err, "not a deflate stream");
        // The two header bytes, read as one big-endian number, must be a multiple of 31.
        if (((cmf << 8) | flg) % 31 != 0) return Fail(err, "bad header check");
        if (flg & 0x20) return Fail(err, "preset dictionary not supported");
        pos_ = 2;
        bool last = false;
        while (!last) {
            int bfinal = Bits(1);
            int type = Bits(2);
            if (bad_) return Fail(err, "unexpected end of data");
            last = bfinal == 1;
            bool ok;
            if (type == 0) ok = Stored(err);
            else if (type == 1) ok = Fixed(err);
            else if (type == 2) ok = Dynamic(err);
            else return Fail(err, "invalid block type");
            if (!ok) return false;
        }
        // Adler-32 of the data, big-endian, after the byte-aligned end.
        bitbuf_ = 0;
        bitcnt_ = 0;
        if (pos_ + 4 > n_) return Fail(err, "missing checksum");
        uint32_t want = (uint32_t(d_[pos_]) << 24) | (uint32_t(d_[pos_ + 1]) << 16) | (uint32_t(d_[pos_ + 2]) << 8) | d_[pos_ + 3];
        if (Adler32(out_.data(), out_.size()) != want) return Fail(err, "checksum mismatch");
        return true;
    }

private:
    static bool Fail(std::string& err, const char* why) {
        err = why;
        return false;
    }
    // Takes a new byte only when it runs short. Past the end of input it sets bad_ and returns 0,
    // so callers may read several fields before testing. A need of 0 reads nothing and returns 0.
    int Bits(int need) {
        uint32_t val = bitbuf_;
        while (bitcnt_ < need) {
            if (pos_ >= n_) {
                bad_ = true;
                return 0;
            }
            val |= uint32_t(d_[pos_++]) << bitcnt_;
            bitcnt_ += 8;
        }
        bitbuf_ = val >> need;
        bitcnt_ -= need;
        return static_cast<int>(val & ((1u << need) - 1));
    }
    // Lengthens the code bit by bit; first is the lowest code of the current length and index its
    // place in symbol. With lengths 1, 2, 2 the bits 1, 0 pass length 1 and then match first = 2
    // at index 1, which is symbol 1. Returns -1 when input ends or no code matches; bad_ tells
    // which.
    int Decode(const Huffman& h) {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len < 16; ++len) {
            code |= Bits(1);
            if (bad_) return -1;
            int count = h.count[len];
            if (code - count < first) return h.symbol[index + (code - first)];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        return -1;
    }
    bool Stored(std::string& err) {
        // Fewer than 8 bits remain here, the rest of a byte already begun, so dropping them moves
        // to the next byte boundary.
        bitbuf_ = 0;
        bitcnt_ = 0;
        if (pos_ + 4 > n_) return Fail(err, "truncated stored block");
        unsigned len = d_[pos_] | (d_[pos_ + 1] << 8);
        unsigned nlen = d_[pos_ + 2] | (d_[pos_ + 3] << 8);
        pos_ += 4;
        // The second field is the first with its bits inverted: length 5 goes with 0xFFFA.
        if (len != (~nlen & 0xFFFF)) return Fail(err, "stored block length mismatch");
        if (pos_ + len > n_) return Fail(err, "truncated stored block");
        if (out_.size() + len > maxOut_) return Fail(err, "output too large");
        out_.insert(out_.end(), d_ + pos_, d_ + pos_ + len);
        pos_ += len;
        return true;
    }
    bool Codes(const Huffman& lit, const Huffman& dist, std::string& err) {
        for (;;) {
            int sym = Decode(lit);
            if (sym < 0) return Fail(err, bad_ ? "unexpected end of data" : "invalid code");
            if (sym < 256) {
                if (out_.size() >= maxOut_) return Fail(err, "output too large");
                out_.push_back(static_cast<uint8_t>(sym));
            } else if (sym == 256) {
                return true;
            } else {
                sym -= 257;
                // The fixed code also has symbols 286 and 287, which stand for no length.
                if (sym >= 29) return Fail(err, "invalid length code");
                size_t len = kLenBase[sym] + Bits(kLenExtra[sym]);
                int ds = Decode(dist);
                if (ds < 0 || ds >= 30) return Fail(err, "invalid distance code");
                size_t d = kDistBase[ds] + Bits(kDistExtra[ds]);
                if (bad_) return Fail(err, "unexpected end of data");
                if (d > out_.size()) return Fail(err, "distance too far back");
                if (out_.size() + len > maxOut_) return Fail(err, "output too large");
                size_t from = out_.size() - d;
                // Copies byte by byte because the source may overlap the output: distance 1 and
                // length 4 repeat the last byte four times. Indexes stay valid when push_back
                // reallocates.
                for (size_t i = 0; i < len; ++i) out_.push_back(out_[from + i]);
            }
        }
    }
    bool Fixed(std::string& err) {
        static Huffman lit, dist;
        // The initialiser runs once, at the first fixed block, and fills both tables for later
        // calls.
        static bool built = [] {
            uint8_t l[288];
            int i = 0;
            for (; i < 144; ++i) l[i] = 8;
            for (; i < 256; ++i) l[i] = 9;
            for (; i < 280; ++i) l[i] = 7;
            for (; i < 288; ++i) l[i] = 8;
            lit.Build(l, 288);
            uint8_t d[30];
            for (auto& x : d) x = 5;
            dist.Build(d, 30);
            return true;
        }();
        (void)built;
        return Codes(lit, dist, err);
    }
    bool Dynamic(std::string& err) {
        static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        int nlen = Bits(5) + 257, ndist = Bits(5) + 1, ncode = Bits(4) + 4;
        if (bad_) return Fail(err, "unexpected end of data");
        if (nlen > 286 || ndist > 30) return Fail(err, "bad code counts");
        uint8_t lengths[320] = {};
        // Lengths beyond ncode are not sent and stay 0, meaning unused.
        for (int i = 0; i < ncode; ++i) lengths[order[i]] = static_cast<uint8_t>(Bits(3));
        Huffman lencode;
        if (!lencode.Build(lengths, 19)) return Fail(err, "bad code-length code");
        int index = 0;
        std::memset(lengths, 0, sizeof lengths);
        // Literal and distance lengths form one sequence, so a repeat may run from the first into
        // the second.
        while (index < nlen + ndist) {
            int sym = Decode(lencode);
            if (sym < 0) return Fail(err, "invalid code-length symbol");
            if (sym < 16) {
                lengths[index++] = static_cast<uint8_t>(sym);
            } else {
                // Symbols 17 and 18 repeat this zero; only 16 copies the previous length.
                uint8_t len = 0;
                int rep;
                if (sym == 16) {
                    if (index == 0) return Fail(err, "repeat with no previous length");
                    len = lengths[index - 1];
                    rep = 3 + Bits(2);
                } else if (sym == 17) {
                    rep = 3 + Bits(3);
                } else {
                    rep = 11 + Bits(7);
                }
                if (index + rep > nlen + ndist) return Fail(err, "too many lengths");
                while (rep--) lengths[index++] = len;
            }
        }
        if (bad_) return Fail(err, "unexpected end of data");
        // Without a code for symbol 256 the block could not end.
        if (lengths[256] == 0) return Fail(err, "no end-of-block code");
        Huffman lit, dist;
        if (!lit.Build(lengths, nlen) || !dist.Build(lengths + nlen, ndist)) return Fail(err, "bad literal or distance code");
        return Codes(lit, dist, err);
    }

    const uint8_t* d_;
    size_t n_;
    size_t pos_ = 0;
    uint32_t bitbuf_ = 0;
    int bitcnt_ = 0;
    bool bad_ = false;
    std::vector<uint8_t>& out_;
    size_t maxOut_;
};

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc) {
    const auto& t = CrcTable();
    // Inverting on entry undoes the inversion on return, so passing an earlier result as crc
    // continues that checksum.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = t[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t Adler32(const uint8_t* data, size_t n, uint32_t adler) {
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    while (n > 0) {
        // Within a chunk of this size, sums that start reduced cannot overflow 32 bits, so one
        // modulo per chunk is enough.
        size_t chunk = n < 5552 ? n : 5552;
        n -= chunk;
        while (chunk--) {
            a += *data++;
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return (b << 16) | a;
}

std::vector<uint8_t> Compress(const uint8_t* data, size_t n) {
    std::vector<uint8_t> out;
    out.reserve(n / 8 + 64);
    // 0x78 0x01 reads as 30721 = 31 x 991, which passes the header check in Run.
    out.push_back(0x78);
    out.push_back(0x01);
    BitWriter w(out);
    w.Bits(1, 1);  // a single final block
    w.Bits(1, 2);  // fixed Huffman codes
    constexpr int kHashBits = 15;
    constexpr size_t kWindow = 32768;
    constexpr int kMaxChain = 16;
    // Holds the latest position for each hash; prev links each position to the one before it with
    // the same hash, and -1 ends the chain.
    std::vector<int32_t> head(size_t(1) << kHashBits, -1);
    std::vector<int32_t> prev(n, -1);
    auto hash = [&](size_t i) {
        // Reads three bytes, so callers first check that i + 3 <= n.
        uint32_t v = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16);
        return (v * 2654435761u) >> (32 - kHashBits);
    };
    size_t i = 0;
    while (i < n) {
        int bestLen = 0, bestDist = 0;
        if (i + 3 <= n) {
            uint32_t h = hash(i);
            int32_t cand = head[h];
            int chain = 0;
            size_t maxLen = std::min<size_t>(258, n - i);
            // Chains run from near to far, so the first candidate outside the window ends the
            // search. The chain limit bounds the time spent on repetitive data.
            while (cand >= 0 && i - static_cast<size_t>(cand) <= kWindow && chain++ < kMaxChain) {
                const uint8_t* a = data + cand;
                const uint8_t* b = data + i;
                size_t l = 0;
                while (l < maxLen && a[l] == b[l]) ++l;
                // Different bytes can share a hash, so the real match length decides. On a tie the
                // nearer candidate, found first, stays.
                if (static_cast<int>(l) > bestLen) {
                    bestLen = static_cast<int>(l);
                    bestDist = static_cast<int>(i - cand);
                    if (l == maxLen) break;
                }
                cand = prev[cand];
            }
            // Entered only after the search, or the position would find itself at distance 0.
            prev[i] = head[h];
            head[h] = static_cast<int32_t>(i);
        }
        // Deflate has no code for matches shorter than 3, so those bytes go out as literals.
        if (bestLen >= 3) {
            WriteMatch(w, bestLen, bestDist);
            // Index the positions inside the match so later data can refer to them.
            for (size_t k = i + 1; k < i + bestLen && k + 3 <= n; ++k) {
                uint32_t h = hash(k);
                prev[k] = head[h];
                head[h] = static_cast<int32_t>(k);
            }
            i += bestLen;
        } else {
            FixedLiteral(w, data[i]);
            ++i;
        }
    }
    FixedLiteral(w, 256);
    w.Flush();
    // Taken over the uncompressed input and stored high byte first, as Run reads it back.
    uint32_t ad = Adler32(data, n);
    out.push_back(static_cast<uint8_t>(ad >> 24));
    out.push_back(static_cast<uint8_t>(ad >> 16));
    out.push_back(static_cast<uint8_t>(ad >> 8));
    out.push_back(static_cast<uint8_t>(ad));
    return out;
}

bool Decompress(const uint8_t* data, size_t n, std::vector<uint8_t>& out, std::string* error, size_t maxOut) {
    out.clear();
    std::string err;
    Inflater inf(data, n, out, maxOut);
    bool ok = inf.Run(err);
    // The message is written only on failure, and error may be null.
    if (!ok && error) *error = err;
    return ok;
}

}  // namespace engine::zlib
