// The checksum of a chunk file for the upload engine: SHA-512 as 128 lower-case hexadecimal characters,
// the form the service sends back in "X-Orvane-Chunk-Sha512-Checksum". Chunks of one length are
// checksummed four at once in vector registers where the processor has them (Sha512Lanes).
#pragma once

#include "Upload/UploadHostInterfaces.h"

// Stateless: thread-safe.
class DKUploadChecksumCalculator final : public upload::OVChecksumCalculator {
public:
    std::optional<std::string> checksumForFile(const std::string& path) override;
    std::unique_ptr<upload::OVChecksumStream> checksumStream() override;
    std::size_t checksumBatchWidth() override;
    std::unique_ptr<upload::OVChecksumBatch> checksumBatch(std::size_t count) override;
};
