// The host is killed (SIGKILL) in the middle of a chunked upload and started again: the upload resumes
// from the session stored with its prepared upload, the file arrives whole, and at most the chunk that
// was under way is sent again. When the service has forgotten the session, the upload starts over.
#include <gtest/gtest.h>

#include <signal.h>

#include "tests/support/ChildProcesses.h"
#include "tests/Upload/UploadTestSupport.h"
#include "tests/support/WaitFor.h"

namespace upload::test {
namespace {

constexpr std::int64_t kChunkSize = 4096;  // the crash host's configured chunk size
constexpr std::int64_t kChunks = 11;
constexpr std::int64_t kHeldChunk = 6;

std::string sourceBytes()
{
    std::string bytes(static_cast<std::size_t>(kChunkSize * (kChunks - 1) + 123), '\0');
    std::mt19937 random(7);
    for (auto& byte : bytes)
        byte = static_cast<char>(random() & 0xff);
    return bytes;
}

std::map<std::int64_t, int> sentChunks(const fs::path& root)
{
    std::map<std::int64_t, int> sent;
    std::istringstream log(readFile(root / "service" / "requests.log"));
    std::string word;
    std::int64_t number = 0;
    while (log >> word >> number)
        ++sent[number];
    return sent;
}

// The stored session of the one prepared upload, or none.
std::optional<ChunkedUploadSession> storedSession(const fs::path& root)
{
    auto text = readFile(root / "prepared.json");
    if (text.empty())
        return std::nullopt;
    auto rows = nlohmann::json::parse(text, nullptr, false);
    if (!rows.is_array() || rows.size() != 1)
        return std::nullopt;
    return rows[0].get<PreparedUpload>().chunkedSession;
}

// Starts a host that holds the request of kHeldChunk and kills it once every other chunk it can send
// (all but the held one and the last) is stored as finished.
void uploadUntilKilled(const fs::path& root)
{
    writeFile(root / "source.bin", sourceBytes());
    ChildProcess host(UPLOAD_CRASH_HOST_PATH, {root.string(), "start", std::to_string(kHeldChunk)});
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(host.waitForLineStartingWith("ready", std::chrono::seconds(30)));
    std::vector<std::int64_t> expected;
    for (std::int64_t number = 1; number < kChunks; ++number)
        if (number != kHeldChunk)
            expected.push_back(number);
    const bool stalled = waitFor([&] {
        auto session = storedSession(root);
        return fs::exists(root / "service" / ("held-" + std::to_string(kHeldChunk))) && session &&
               session->finishedChunks == expected;
    }, std::chrono::seconds(30));
    ASSERT_TRUE(stalled) << readFile(root / "prepared.json");
    host.kill(SIGKILL);
    EXPECT_FALSE(fs::exists(root / "service" / "arrived" / "big.bin"));
}

void restartUntilDone(const fs::path& root)
{
    ChildProcess host(UPLOAD_CRASH_HOST_PATH, {root.string(), "restart", "0"});
    ASSERT_TRUE(host.started());
    auto line = host.waitForLine([](const std::string& text) { return text == "done" || text == "timed out"; },
                                 std::chrono::seconds(90));
    ASSERT_EQ(line.value_or("no answer"), "done");
    EXPECT_EQ(host.waitForExit(std::chrono::seconds(30)), 0);
}

TEST(UploadCrash, KilledHostResumesTheChunkedUploadWhereItStopped)
{
    TemporaryFolder folder;
    uploadUntilKilled(folder.path());
    restartUntilDone(folder.path());

    EXPECT_EQ(readFile(folder.path() / "service" / "arrived" / "big.bin"), sourceBytes());
    auto sent = sentChunks(folder.path());
    int again = 0;
    for (std::int64_t number = 1; number <= kChunks; ++number) {
        EXPECT_GE(sent[number], 1) << number;
        again += sent[number] - 1;
    }
    EXPECT_LE(again, 1);
    EXPECT_EQ(sent[kHeldChunk], 2);  // the one under way when the host died
    EXPECT_EQ(sent[1], 1);
    EXPECT_EQ(readFile(folder.path() / "prepared.json"), "[]");
}

TEST(UploadCrash, ForgottenSessionStartsTheUploadOver)
{
    TemporaryFolder folder;
    uploadUntilKilled(folder.path());
    fs::remove_all(folder.path() / "service" / "sessions");
    restartUntilDone(folder.path());

    EXPECT_EQ(readFile(folder.path() / "service" / "arrived" / "big.bin"), sourceBytes());
    auto sent = sentChunks(folder.path());
    EXPECT_EQ(sent[1], 2);
    EXPECT_EQ(readFile(folder.path() / "prepared.json"), "[]");
}

}  // namespace
}  // namespace upload::test
