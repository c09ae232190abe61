// The daemon's chunk size is one unit for every file, tiny or huge, new or old, whatever its path.
#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "FileSystem/ReadPath/Download/DownloadChunkSizeSpecifier.h"

namespace {

TEST(DownloadChunkSizeSpecifier, AnswersOneUnitForEveryFile)
{
    struct Case {
        const char* path;
        std::int64_t size;
    };
    const std::vector<Case> cases = {
        {"/a.txt", 1},
        {"/Folder/video.mov", 10LL * 1000 * 1000 * 1000},
        {"/empty", 0},
        {"/Folder/exactly one unit", 65536},
    };
    DownloadChunkSizeSpecifier specifier;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(specifier.chunkSizeForPath(c.path, download::Attributes(c.size, std::chrono::system_clock::now())), 65536);
    }
}

}  // namespace
