// The chunk checksums of the daemon's calculator: a batch gives every stream the checksum that one
// stream alone gives, whatever the length (around the digest's block and padding edges) and however the
// bytes are fed.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "FileSystem/Transfers/Upload/DKUploadChecksumCalculator.h"

namespace {

// The reference value: the bytes go through a single stream in one update, and a missing checksum
// becomes an empty string.
std::string checksumAlone(const std::string& bytes)
{
    auto stream = DKUploadChecksumCalculator().checksumStream();
    stream->update(bytes.data(), bytes.size());
    return stream->finish().value_or("");
}

TEST(DKUploadChecksumCalculator, ABatchGivesEachStreamItsOwnChecksum)
{
    DKUploadChecksumCalculator calculator;
    if (calculator.checksumBatchWidth() < 2)
        GTEST_SKIP() << "no batch on this processor";
    // A batch takes from two streams up to the width; counts outside that get a null pointer.
    EXPECT_EQ(calculator.checksumBatch(1), nullptr);
    EXPECT_EQ(calculator.checksumBatch(calculator.checksumBatchWidth() + 1), nullptr);
    // The fixed seed yields the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // SHA-512 works on 128-byte blocks and its padding needs at least 17 bytes: a tail of 111
    // still fits its block, 112 spills into another. 239 and 240 repeat this after one full block
    // (128 + 111 = 239).
    const std::size_t lengths[] = {0, 1, 111, 112, 127, 128, 129, 239, 240, 256, 1000, (1 << 18) + 77};
    const std::size_t steps[] = {1, 13, 128, 1 << 30};
    for (std::size_t count = 2; count <= calculator.checksumBatchWidth(); ++count)
        for (auto length : lengths)
            for (auto step : steps) {
                // Feeding the 262,221-byte length one byte at a time would take as many updates
                // for every stream count.
                if (length > 4096 && step < 128)
                    continue;
                SCOPED_TRACE(std::to_string(count) + " streams of " + std::to_string(length) + " bytes fed " +
                             std::to_string(step) + " at a time");
                std::vector<std::string> streams(count, std::string(length, '\0'));
                for (auto& bytes : streams)
                    for (auto& byte : bytes)
                        byte = static_cast<char>(random());
                auto batch = calculator.checksumBatch(count);
                ASSERT_NE(batch, nullptr);
                // With length 0 the loop never runs, so finish comes without any update. The last
                // piece may be shorter: 1000 bytes by 13 end with 12.
                for (std::size_t done = 0; done < length; done += step) {
                    std::vector<const void*> pieces;
                    for (const auto& bytes : streams)
                        pieces.push_back(bytes.data() + done);
                    batch->update(pieces.data(), std::min(step, length - done));
                }
                auto checksums = batch->finish();
                ASSERT_EQ(checksums.size(), count);
                for (std::size_t index = 0; index < count; ++index)
                    EXPECT_EQ(checksums[index].value_or(""), checksumAlone(streams[index])) << "stream " << index;
            }
}

}  // namespace
