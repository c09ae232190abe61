// SHA-512 of up to four byte streams of equal length at once, in the four 64-bit lanes of the
// processor's 256-bit vector registers: one digest goes through its rounds one after the other, so
// the chunks of a large upload are checksummed side by side, faster together than one by one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Used by one thread at a time.
class Sha512Lanes {
public:
    static constexpr std::size_t kMaximumLanes = 4;

    // Whether this processor has the vector instructions; without them nothing here may be used.
    static bool available();

    // `lanes` streams, from 1 to kMaximumLanes.
    explicit Sha512Lanes(std::size_t lanes);

    // Feeds `size` bytes to every stream: pieces[i] to stream i.
    void update(const void* const* pieces, std::size_t size);
    // The digests of everything fed, as 128 lower-case hexadecimal characters, one per stream. Once.
    std::vector<std::string> finish();

private:
    static constexpr std::size_t kBlock = 128;

    void compress(const unsigned char* const* blocks, std::size_t count);

    std::size_t m_lanes;
    alignas(32) std::array<std::uint64_t, 8 * kMaximumLanes> m_state;  // word w of lane l at [w * 4 + l]
    std::array<std::array<unsigned char, kBlock>, kMaximumLanes> m_partial{};
    std::size_t m_filled = 0;     // bytes of m_partial in use, the same in every lane
    std::uint64_t m_total = 0;    // bytes fed to each stream
};
