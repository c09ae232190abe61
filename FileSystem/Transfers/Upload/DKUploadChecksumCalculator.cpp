#include "FileSystem/Transfers/Upload/DKUploadChecksumCalculator.h"

#include "FileSystem/ReadPath/Cache/DKFileChecksumCalculator.h"

namespace {

// The upload engine's checksum stream over the file checksum's SHA-512.
class Sha512Stream final : public upload::OVChecksumStream {
public:
    void update(const void* bytes, std::size_t size) override { m_stream.update(bytes, size); }
    std::optional<std::string> finish() override { return m_stream.finish(); }

private:
    DKFileChecksumCalculator::Stream m_stream;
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
