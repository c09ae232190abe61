/*
 * Adapts the program's SHA-512 code to the upload engine's checksum interfaces. Whole files and
 * single streams go through DKFileChecksumCalculator, while batches go through Sha512Lanes. The
 * width reported for batches also bounds the counts for which a batch is made.
 */
#include "FileSystem/Transfers/Upload/DKUploadChecksumCalculator.h"

#include "FileSystem/ReadPath/Cache/DKFileChecksumCalculator.h"
#include "FileSystem/Transfers/Upload/Sha512Lanes.h"

namespace {

// The upload engine's checksum stream over the file checksum's SHA-512.
class Sha512Stream final : public upload::OVChecksumStream {
public:
    void update(const void* bytes, std::size_t size) override { m_stream.update(bytes, size); }
    std::optional<std::string> finish() override { return m_stream.finish(); }

private:
    DKFileChecksumCalculator::Stream m_stream;
};

// Up to four SHA-512 streams at once.
class Sha512Batch final : public upload::OVChecksumBatch {
public:
    explicit Sha512Batch(std::size_t count) : m_lanes(count) {}
    void update(const void* const* pieces, std::size_t size) override { m_lanes.update(pieces, size); }
    std::vector<std::optional<std::string>> finish() override
    {
        auto digests = m_lanes.finish();
        // The digests are moved, not copied, into the interface's vector of optionals, and keep
        // their order.
        return {std::make_move_iterator(digests.begin()), std::make_move_iterator(digests.end())};
    }

private:
    Sha512Lanes m_lanes;
};

}  // namespace

std::optional<std::string> DKUploadChecksumCalculator::checksumForFile(const std::string& path)
{
    return DKFileChecksumCalculator::checksumForFileWithPath(path);
}

std::unique_ptr<upload::OVChecksumStream> DKUploadChecksumCalculator::checksumStream()
{
    return std::make_unique<Sha512Stream>();
}

std::size_t DKUploadChecksumCalculator::checksumBatchWidth()
{
    return Sha512Lanes::available() ? Sha512Lanes::kMaximumLanes : 0;
}

std::unique_ptr<upload::OVChecksumBatch> DKUploadChecksumCalculator::checksumBatch(std::size_t count)
{
    // Without vector lanes the width is 0 and every count is refused. With a width of 4, counts 2
    // to 4 get a batch, while 1 and 5 get null, which a caller has to handle.
    if (count < 2 || count > checksumBatchWidth())
        return nullptr;
    return std::make_unique<Sha512Batch>(count);
}
