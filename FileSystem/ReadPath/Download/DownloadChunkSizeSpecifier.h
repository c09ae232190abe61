// The daemon's chunk-size rule for the download engine: every file is fetched and cached in chunks of
// 65,536 bytes, whatever its path and attributes, the same unit as the engine's minimal chunk size.
#pragma once

#include <cstdint>
#include <string>

#include "Modules/Download/Public/DownloadInterfaces.h"

// Thread-safe: all methods (no state).
class DownloadChunkSizeSpecifier final : public download::ChunkSizeSpecifier {
public:
    static constexpr std::int64_t kChunkSize = 0x10000;  // bytes

    std::int64_t chunkSizeForPath(const std::string&, const download::Attributes&) override { return kChunkSize; }
};
