/*
 * Cuts unit-aligned pieces out of a fetched chunk and hands its bytes on, copying only when the
 * buffer cannot be shared or moved.
 */
#include "Modules/Download/Public/DownloadRecords.h"

#include <algorithm>

namespace download {

std::optional<FileChunk> FileChunk::subchunk(ChunkRange part, std::int64_t chunkSize) const
{
    auto length = static_cast<std::int64_t>(data->size());
    auto start = (std::max(part.lower, range.lower) - range.lower) * chunkSize;
    // With chunkSize 4, range 2..4 and 10 bytes, part 4..5 gives start 8 and end min(10, 12) = 10.
    auto end = std::min(length, (std::min(range.upper, part.upper) + 1 - range.lower) * chunkSize);
    if (start < 0 || start >= end)
        return std::nullopt;
    if (start == 0 && end == length)
        return FileChunk{part, data};  // the whole data: shared, not copied
    return FileChunk{part, data->substr(static_cast<size_t>(start), static_cast<size_t>(end - start))};
}

std::string FileChunk::takeData()
{
    if (data.use_count() == 1)
        return std::move(*data);
    return *data;
}

}  // namespace download
