// Four SHA-512 computations in the lanes of AVX2 registers (FIPS 180-4's rounds, word for word).
#include "FileSystem/Transfers/Upload/Sha512Lanes.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace {

// Indexed by the round number. One constant serves all four lanes, because they run the same round
// at the same time.
constexpr std::uint64_t kRoundConstants[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817,
};

// The state every stream starts from; the constructor copies each word into all lanes.
constexpr std::uint64_t kInitialState[8] = {
    0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
    0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179,
};

// The bytes may lie at any address, hence memcpy instead of a cast pointer. The swap relies on the
// little-endian order of x86: the bytes 00 00 00 00 00 00 00 01 give 1.
std::uint64_t bigEndianWord(const unsigned char* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return __builtin_bswap64(word);
}

// Compiles only the marked functions for AVX2, so the rest of the file still runs on a processor
// without it. Check available() before hashing, as an unsupported instruction ends the process.
#define ORVANE_AVX2 __attribute__((target("avx2")))

// AVX2 has no 64-bit rotate, so two shifts are joined: for n = 14 the low 14 bits come back at the
// top through the left shift by 50.
ORVANE_AVX2 inline __m256i rotateRight(__m256i x, int n)
{
    return _mm256_or_si256(_mm256_srli_epi64(x, n), _mm256_slli_epi64(x, 64 - n));
}

// A rotation by one byte, as one byte shuffle within each lane.
ORVANE_AVX2 inline __m256i rotateRightByte(__m256i x)
{
    // The lowest byte is listed first: result byte 0 takes source byte 1, and byte 7 takes byte 0.
    // The shuffle works within each 128-bit half, so the indices repeat for the second half.
    const __m256i order = _mm256_setr_epi8(1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13, 14, 15, 8,
                                           1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, 12, 13, 14, 15, 8);
    return _mm256_shuffle_epi8(x, order);
}

ORVANE_AVX2 inline __m256i add(__m256i a, __m256i b)
{
    return _mm256_add_epi64(a, b);
}

// The state is interleaved, with word w of lane l at index w * 4 + l, and must be aligned to 32
// bytes for the aligned loads and stores. Each of the four pointers must have count * 128 readable
// bytes. The state stays in registers between blocks.
ORVANE_AVX2 void compressLanes(std::uint64_t* state, const unsigned char* const* blocks, std::size_t count)
{
    __m256i h[8];
    for (int word = 0; word < 8; ++word)
        h[word] = _mm256_load_si256(reinterpret_cast<const __m256i*>(state + word * 4));
    const unsigned char* lane[4] = {blocks[0], blocks[1], blocks[2], blocks[3]};
    for (std::size_t block = 0; block < count; ++block) {
        __m256i w[16];
#pragma GCC unroll 16
        // The intrinsic takes the highest lane first, so lane 3 leads and lane 0 lands in the
        // lowest element, matching the order of the state.
        for (int t = 0; t < 16; ++t)
            w[t] = _mm256_set_epi64x(static_cast<long long>(bigEndianWord(lane[3] + t * 8)),
                                     static_cast<long long>(bigEndianWord(lane[2] + t * 8)),
                                     static_cast<long long>(bigEndianWord(lane[1] + t * 8)),
                                     static_cast<long long>(bigEndianWord(lane[0] + t * 8)));
        __m256i a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        __m256i bc = _mm256_xor_si256(b, c);  // b ^ c: a round's a ^ b is the next round's b ^ c
        for (int t = 0; t < 80; ++t) {
            __m256i word;
            if (t < 16) {
                word = w[t];
            } else {
                // The message schedule lives in a ring of 16 words. For t = 16 it reads slots 1,
                // 14, 9 and 0, then overwrites slot 0, whose old word no later round needs.
                __m256i w15 = w[(t - 15) & 15], w2 = w[(t - 2) & 15];
                __m256i s0 = _mm256_xor_si256(_mm256_xor_si256(rotateRight(w15, 1), rotateRightByte(w15)), _mm256_srli_epi64(w15, 7));
                __m256i s1 = _mm256_xor_si256(_mm256_xor_si256(rotateRight(w2, 19), rotateRight(w2, 61)), _mm256_srli_epi64(w2, 6));
                word = add(add(w[t & 15], s0), add(w[(t - 7) & 15], s1));
                w[t & 15] = word;
            }
            __m256i sigma1 = _mm256_xor_si256(_mm256_xor_si256(rotateRight(e, 14), rotateRight(e, 18)), rotateRight(e, 41));
            // Takes the bit of f where e is 1 and that of g where e is 0; andnot inverts its first
            // operand.
            __m256i choice = _mm256_xor_si256(_mm256_and_si256(e, f), _mm256_andnot_si256(e, g));
            __m256i t1 = add(add(hh, sigma1), add(choice, add(word, _mm256_set1_epi64x(static_cast<long long>(kRoundConstants[t])))));
            __m256i sigma0 = _mm256_xor_si256(_mm256_xor_si256(rotateRight(a, 28), rotateRight(a, 34)), rotateRight(a, 39));
            __m256i ab = _mm256_xor_si256(a, b);
            // Where a and b agree, ab is 0 and b stands; where they differ, b ^ (b ^ c) leaves c
            // to decide. Keeping ab for the next round saves an xor, but it may replace bc only
            // after this line.
            __m256i majority = _mm256_xor_si256(b, _mm256_and_si256(ab, bc));
            bc = ab;
            __m256i t2 = add(sigma0, majority);
            // The order matters: each variable is copied on before it is overwritten, and e needs
            // d before d takes c.
            hh = g, g = f, f = e, e = add(d, t1), d = c, c = b, b = a, a = add(t1, t2);
        }
        h[0] = add(h[0], a), h[1] = add(h[1], b), h[2] = add(h[2], c), h[3] = add(h[3], d);
        h[4] = add(h[4], e), h[5] = add(h[5], f), h[6] = add(h[6], g), h[7] = add(h[7], hh);
        for (auto& bytes : lane)
            bytes += 128;
    }
    for (int word = 0; word < 8; ++word)
        _mm256_store_si256(reinterpret_cast<__m256i*>(state + word * 4), h[word]);
}

}  // namespace

bool Sha512Lanes::available()
{
    return __builtin_cpu_supports("avx2");
}

// A request for 0 lanes becomes 1. Unused lanes get a valid state too, since compression always
// runs over the full width.
Sha512Lanes::Sha512Lanes(std::size_t lanes) : m_lanes(std::clamp<std::size_t>(lanes, 1, kMaximumLanes))
{
    for (int word = 0; word < 8; ++word)
        for (std::size_t lane = 0; lane < kMaximumLanes; ++lane)
            m_state[word * 4 + lane] = kInitialState[word];
}

void Sha512Lanes::compress(const unsigned char* const* blocks, std::size_t count)
{
    // Unused lanes repeat the first stream's bytes; their digests are never read.
    const unsigned char* lanes[kMaximumLanes];
    for (std::size_t lane = 0; lane < kMaximumLanes; ++lane)
        lanes[lane] = blocks[lane < m_lanes ? lane : 0];
    compressLanes(m_state.data(), lanes, count);
}

// Every piece must hold size bytes. The streams advance in step, so one fill level and one total
// serve them all. With 100 bytes buffered and 300 arriving, 28 complete the block, two whole
// blocks are hashed in place and 16 bytes are kept.
void Sha512Lanes::update(const void* const* pieces, std::size_t size)
{
    const unsigned char* bytes[kMaximumLanes];
    for (std::size_t lane = 0; lane < kMaximumLanes; ++lane)
        bytes[lane] = static_cast<const unsigned char*>(pieces[lane < m_lanes ? lane : 0]);
    m_total += size;
    if (m_filled > 0) {
        const std::size_t step = std::min(size, kBlock - m_filled);
        for (std::size_t lane = 0; lane < m_lanes; ++lane) {
            std::memcpy(m_partial[lane].data() + m_filled, bytes[lane], step);
            bytes[lane] += step;
        }
        m_filled += step, size -= step;
        // Without this return the code below would set the fill level to 0 and lose the bytes just
        // buffered.
        if (m_filled < kBlock)
            return;
        const unsigned char* partial[kMaximumLanes];
        for (std::size_t lane = 0; lane < kMaximumLanes; ++lane)
            partial[lane] = m_partial[lane].data();
        compress(partial, 1);
        m_filled = 0;
    }
    // Whole blocks are read straight from the caller's memory, with no copy through the partial
    // buffers.
    if (const std::size_t whole = size / kBlock; whole > 0) {
        compress(bytes, whole);
        for (auto& lane : bytes)
            lane += whole * kBlock;
        size -= whole * kBlock;
    }
    // Fewer than 128 bytes are left here and the partial buffers are empty, so the rest goes to
    // their start.
    for (std::size_t lane = 0; lane < m_lanes; ++lane)
        std::memcpy(m_partial[lane].data(), bytes[lane], size);
    m_filled = size;
}

// Answers one lowercase hex digest per stream, in lane order. The padding is hashed into the state
// itself, so this is the last call on an object: a further update or finish would continue from
// the padded state.
std::vector<std::string> Sha512Lanes::finish()
{
    // The padding: a one bit, zeros, and the length in bits as a 128-bit big-endian number, the same
    // for every stream (they are of one length).
    const std::size_t blocks = m_filled + 1 + 16 > kBlock ? 2 : 1;
    std::array<std::array<unsigned char, 2 * kBlock>, kMaximumLanes> last{};
    // The shift by 3 turns bytes into bits, and high keeps the three bits it pushes out. A total
    // of 3 bytes gives 24 and 0.
    const std::uint64_t bits = m_total << 3, high = m_total >> 61;
    for (std::size_t lane = 0; lane < m_lanes; ++lane) {
        auto& block = last[lane];
        std::memcpy(block.data(), m_partial[lane].data(), m_filled);
        block[m_filled] = 0x80;
        const std::size_t end = blocks * kBlock;
        // Writes both halves with the most significant byte first: index 0 shifts by 56, index 7
        // by 0.
        for (int index = 0; index < 8; ++index) {
            block[end - 16 + index] = static_cast<unsigned char>(high >> (56 - 8 * index));
            block[end - 8 + index] = static_cast<unsigned char>(bits >> (56 - 8 * index));
        }
    }
    const unsigned char* padded[kMaximumLanes];
    for (std::size_t lane = 0; lane < kMaximumLanes; ++lane)
        padded[lane] = last[lane].data();
    compress(padded, blocks);
    static const char* kHex = "0123456789abcdef";
    std::vector<std::string> digests;
    for (std::size_t lane = 0; lane < m_lanes; ++lane) {
        std::string text;
        text.reserve(128);
        for (int word = 0; word < 8; ++word) {
            const std::uint64_t value = m_state[word * 4 + lane];
            // Starts at the top four bits and keeps leading zeros, so each word gives 16 digits
            // and the eight words 128.
            for (int shift = 60; shift >= 0; shift -= 4)
                text.push_back(kHex[(value >> shift) & 0xf]);
        }
        digests.push_back(std::move(text));
    }
    return digests;
}
