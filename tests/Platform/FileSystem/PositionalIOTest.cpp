#include "Platform/FileSystem/PositionalIO.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// What one pread/pwrite answers: a count, or -1 with an error number.
struct Answer {
    ssize_t count;
    int error = 0;
};

struct RepeatCase {
    const char* name;
    bool writing;
    std::size_t size;
    std::vector<Answer> answers;
    ssize_t expected;
    int expectedError;                                  // errno after a failure
    std::vector<std::pair<std::size_t, off_t>> calls;   // (bytes done, offset) each call was given
};

}  // namespace

// The loop under interrupted calls, short counts, the end of the file and errors; each call must ask for
// the bytes not yet moved at their own offset.
TEST(PositionalIO, RepeatsAfterInterruptionsAndShortCountsUntilDoneEndOrError)
{
    const RepeatCase cases[] = {
        {"read interrupted, then whole", false, 8, {{-1, EINTR}, {8}}, 8, 0, {{0, 100}, {0, 100}}},
        {"read in short counts", false, 10, {{3}, {3}, {4}}, 10, 0, {{0, 100}, {3, 103}, {6, 106}}},
        {"read meets the end", false, 10, {{4}, {0}}, 4, 0, {{0, 100}, {4, 104}}},
        {"read fails after a part", false, 10, {{4}, {-1, EIO}}, -1, EIO, {{0, 100}, {4, 104}}},
        {"write interrupted between short counts", true, 6, {{2}, {-1, EINTR}, {4}}, 6, 0, {{0, 100}, {2, 102}, {2, 102}}},
        {"write that moves nothing", true, 6, {{2}, {0}}, -1, EIO, {{0, 100}, {2, 102}}},
        {"write fails", true, 6, {{-1, ENOSPC}}, -1, ENOSPC, {{0, 100}}},
        {"nothing to do", true, 0, {}, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::size_t, off_t>> calls;
        std::size_t next = 0;
        errno = 0;
        ssize_t result = positional_io::repeatAt(
            [&](std::size_t done, off_t at) -> ssize_t {
                calls.emplace_back(done, at);
                if (next >= c.answers.size())
                    return -1;   // a call the case did not expect (errno stays what it was)
                const Answer& answer = c.answers[next++];
                errno = answer.error;
                return answer.count;
            },
            c.size, 100, c.writing);
        EXPECT_EQ(result, c.expected);
        if (c.expected < 0) {
            EXPECT_EQ(errno, c.expectedError);
        }
        EXPECT_EQ(calls, c.calls);
    }
}

TEST(PositionalIO, WritesAndReadsARealFileAtOffsetsWithoutMovingItsOffset)
{
    std::string pattern = (fs::temp_directory_path() / "positionalio.XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    ASSERT_GE(fd, 0);
    const std::string text = "written at an offset";
    ASSERT_EQ(writeAllAt(fd, text.data(), text.size(), 4096), static_cast<ssize_t>(text.size()));
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);

    std::string whole(4096 + text.size() + 10, 'x');
    ASSERT_EQ(readAllAt(fd, whole.data(), whole.size(), 0), static_cast<ssize_t>(4096 + text.size()));
    EXPECT_EQ(whole.substr(0, 4096), std::string(4096, '\0'));
    EXPECT_EQ(whole.substr(4096, text.size()), text);
    EXPECT_EQ(readAllAt(fd, whole.data(), 10, 100000), 0);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);

    ::close(fd);
    errno = 0;
    EXPECT_EQ(readAllAt(fd, whole.data(), 10, 0), -1);
    EXPECT_EQ(errno, EBADF);
    errno = 0;
    EXPECT_EQ(writeAllAt(fd, text.data(), text.size(), 0), -1);
    EXPECT_EQ(errno, EBADF);
    fs::remove(pattern);
}

// A write limited to pieces puts every piece at its own offset, whatever the limit is against the size.
TEST(PositionalIO, WritesInPiecesOfTheLimitPutEachPieceAtItsOffset)
{
    const std::string text = "eleven byte";
    for (std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{10}, text.size(), text.size() + 5}) {
        SCOPED_TRACE(limit);
        std::string pattern = (fs::temp_directory_path() / "positionalio.XXXXXX").string();
        int fd = ::mkstemp(pattern.data());
        ASSERT_GE(fd, 0);
        EXPECT_EQ(writeAllAt(fd, text.data(), text.size(), 4093, limit), static_cast<ssize_t>(text.size()));
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
        std::string whole(4093 + text.size() + 4, 'x');
        ASSERT_EQ(readAllAt(fd, whole.data(), whole.size(), 0), static_cast<ssize_t>(4093 + text.size()));
        EXPECT_EQ(whole.substr(0, 4093), std::string(4093, '\0'));
        EXPECT_EQ(whole.substr(4093, text.size()), text);
        ::close(fd);
        fs::remove(pattern);
    }
}
