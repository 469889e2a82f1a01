/*
 * Hashes a text in one call and returns the digest in hexadecimal. Digest cuts the text into
 * 64-byte blocks and hands each to compress, which folds it into an eight-word running hash local
 * to the call. Blocks must go in text order, because each compression starts from the hash the
 * previous one left. The last one or two blocks carry the padding and the length.
 */
#include "components/services/encrypt/SHA256.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace zentor {

namespace {

using Word = std::uint32_t;
using Block = std::array<unsigned char, 64>;

constexpr std::array<Word, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::array<Word, 8> kInitialHash = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must stay between 1 and 31: 0 would shift left by the full 32 bits, which is undefined. The
// callers here pass 2 to 25.
constexpr Word rotr(Word x, int n) { return (x >> n) | (x << (32 - n)); }
// Bit by bit, x selects: a 1 takes the bit of y, a 0 the bit of z.
constexpr Word ch(Word x, Word y, Word z) { return (x & y) ^ (~x & z); }
constexpr Word maj(Word x, Word y, Word z) { return (x & y) ^ (x & z) ^ (y & z); }
constexpr Word bigSigma0(Word x) { return rotr(x, 2) ^ rotr(x, 13) ^ rotr(x, 22); }
constexpr Word bigSigma1(Word x) { return rotr(x, 6) ^ rotr(x, 11) ^ rotr(x, 25); }
constexpr Word smallSigma0(Word x) { return rotr(x, 7) ^ rotr(x, 18) ^ (x >> 3); }
constexpr Word smallSigma1(Word x) { return rotr(x, 17) ^ rotr(x, 19) ^ (x >> 10); }

void compress(std::array<Word, 8>& hash, const Block& block) {
    std::array<Word, 64> w;
    for (int t = 0; t < 16; ++t) {
        // Big-endian load: bytes 61 62 63 80 become 0x61626380. Widening to Word first keeps a
        // byte of 0x80 or more from being shifted into the sign bit of an int.
        w[t] = (Word{block[4 * t]} << 24) | (Word{block[4 * t + 1]} << 16) | (Word{block[4 * t + 2]} << 8) |
               Word{block[4 * t + 3]};
    }
    // Each word needs earlier ones, so t must ascend. Sums wrap modulo 2^32, as the algorithm
    // requires.
    for (int t = 16; t < 64; ++t)
        w[t] = smallSigma1(w[t - 2]) + w[t - 7] + smallSigma0(w[t - 15]) + w[t - 16];

    Word a = hash[0], b = hash[1], c = hash[2], d = hash[3];
    Word e = hash[4], f = hash[5], g = hash[6], h = hash[7];
    for (int t = 0; t < 64; ++t) {
        const Word t1 = h + bigSigma1(e) + ch(e, f, g) + kRoundConstants[t] + w[t];
        const Word t2 = bigSigma0(a) + maj(a, b, c);
        // The shift runs from h down to a so that each variable takes its neighbour's old value;
        // t1 and t2 are computed beforehand for the same reason.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
    hash[4] += e;
    hash[5] += f;
    hash[6] += g;
    hash[7] += h;
}

}  // namespace

QString SHA256::Digest(const QString& sMessage) const {
    std::array<Word, 8> hash = kInitialHash;
    Block block{};
    const qsizetype n = sMessage.size();
    const char16_t* units = reinterpret_cast<const char16_t*>(sMessage.constData());

    // Full blocks straight from the text, then the tail with its padding (FIPS 180-4, 5.1.1): the
    // byte 0x80, zeros, and the length in bits as a 64-bit big-endian number.
    qsizetype i = 0;
    // A text of exactly 64 units is consumed here and leaves an empty tail, which still gets a
    // padding block below.
    for (; i + 64 <= n; i += 64) {
        for (int k = 0; k < 64; ++k) block[k] = static_cast<unsigned char>(units[i + k] & 0xFF);
        compress(hash, block);
    }
    std::size_t used = 0;
    for (; i < n; ++i) block[used++] = static_cast<unsigned char>(units[i] & 0xFF);
    block[used++] = 0x80;
    // The length needs bytes 56 to 63. A tail of 55 bytes plus 0x80 just fits; with 56 it does
    // not, so this block is zero-filled and the length goes into another.
    if (used > 56) {
        std::memset(block.data() + used, 0, 64 - used);
        compress(hash, block);
        used = 0;
    }
    // Clears bytes left over from the previous block.
    std::memset(block.data() + used, 0, 56 - used);
    const std::uint64_t bits = static_cast<std::uint64_t>(n) * 8;
    for (int k = 0; k < 8; ++k) block[56 + k] = static_cast<unsigned char>(bits >> (56 - 8 * k));
    compress(hash, block);

    static constexpr char16_t kHex[] = u"0123456789abcdef";
    QString digest(64, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(digest.data());
    for (const Word word : hash) {
        // Highest four bits first; eight words of eight digits fill all 64 uninitialized
        // characters.
        for (int shift = 28; shift >= 0; shift -= 4) *out++ = kHex[(word >> shift) & 0xF];
    }
    return digest;
}

}  // namespace zentor
