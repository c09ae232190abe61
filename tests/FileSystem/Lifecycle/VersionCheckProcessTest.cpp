// The real daemon with the user's settings (each request waits the URL session's own 60 s) over a cloud
// that stops as a stopped server does: the first open of a downloaded file that was closed a while asks
// the cloud for the file's version and answers from its copy within a few seconds when no answer comes,
// at once while an earlier question is unanswered; every such open sends its question all the same, and a
// late answer that names a newer version replaces the copy of a file nothing writes.
#include <fcntl.h>
#include <unistd.h>

#include <map>

#include <gtest/gtest.h>

#include "FileSystem/Metadata/Providers/CFSWebAPI.h"
#include "FileSystem/ReadPath/Cache/DKFileSynchronizationTimeProvider.h"
#include "FileSystem/ReadPath/Cache/OrvaneFileReadManager.h"
#include "FileSystem/Volume/OrvaneFuse/OrvaneFuse.h"
#include "tests/FileSystem/Lifecycle/RelayedDaemonProcessFixture.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace daemonprocess;

constexpr auto kRequestTimeout = std::chrono::duration_cast<std::chrono::seconds>(OrvaneFileReadManager::kDefaultRequestTimeout);
// An open that answers from its copy: its bounded wait, and seconds for a busy machine; one that waited
// for the service would take a whole request time-out.
constexpr auto kFromCopyWithin = OrvaneFuse::kVersionCheckWait + 10s;
static_assert(kFromCopyWithin < kRequestTimeout / 2);

// The daemon reaches the fake cloud over TLS through a relay that can stop.
class VersionCheckProcessTest : public RelayedDaemonProcessFixture {
protected:
    // The file's cache copy below the daemon's data folder, once the whole download placed it (its name
    // is the file's; a running download's is the lower-cased name and the version).
    bool hasCopy(const std::string& name, const std::string& contents) const
    {
        for (const auto& file : filesBelow(m_base / "data"))
            if (file.filename() == name && readFile(file) == contents)
                return true;
        return false;
    }
    // The version questions the cloud answered about the path.
    std::size_t questionsAbout(const std::string& cloudPath) const
    {
        std::size_t count = 0;
        for (const auto& request : requestsTo("POST", "/rest/public/1.0/fsi"))
            count += nlohmann::json::parse(request.body, nullptr, false).value("path", "") == cloudPath;
        return count;
    }

};

}  // namespace

// The user's steps: four files of one folder read once, 15 s later the cloud stops, then `cat p1.txt`,
// `cat p2.txt`, `sleep 6`, `cat p3.txt`. Each took the request time-out (60 s) but the one right after the
// previous time-out; each answers from its copy within seconds now.
TEST_F(VersionCheckProcessTest, FirstOpensOnAStoppedCloudAnswerFromTheCopyWithinSeconds)
{
    const std::vector<std::string> names = {"p1.txt", "p2.txt", "p3.txt", "p4.txt"};
    for (const auto& name : names)
        writeCloudFile("Docs/" + name, "copy of " + name);
    m_cloud->rescan();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    const auto docs = mountPath() / "Docs";
    for (const auto& name : names)
        ASSERT_EQ(readFile(docs / name), "copy of " + name);
    for (const auto& name : names)
        ASSERT_TRUE(eventually([&] { return hasCopy(name, "copy of " + name); })) << name << "\n" << lastLines(allLogs(), 40);
    // Closed a while: the next open of each asks for its version.
    std::this_thread::sleep_for(DKFileSynchronizationTimeProvider::kClosedAfter + 5s);
    m_relay->stop();
    // Changed in the cloud meanwhile: the late answer names the new version.
    writeCloudFile("Docs/p1.txt", "the cloud's newer p1");
    m_cloud->rescan();

    struct Step {
        std::string name;
        std::chrono::seconds before;  // the user's pause before the command
    };
    const std::vector<Step> steps = {{"p1.txt", 0s}, {"p2.txt", 0s}, {"p3.txt", CFSWebAPI::kStalledFolderRetryAfter + 1s}};
    std::map<std::string, std::size_t> asked;
    for (const auto& step : steps)
        asked[step.name] = questionsAbout("/Docs/" + step.name);
    for (const auto& step : steps) {
        std::this_thread::sleep_for(step.before);
        std::string contents;
        const auto elapsed = timed([&] { contents = readFile(docs / step.name); });
        EXPECT_LT(elapsed, kFromCopyWithin) << "cat " << step.name << " took " << elapsed.count() << " ms\n" << lastLines(allLogs(), 40);
        EXPECT_EQ(contents, "copy of " + step.name);
    }

    // The cloud answers again: each open's question had gone out, and the newer version of p1 replaces
    // its copy (nothing writes it), so that p1 reads the new bytes.
    m_relay->resume();
    for (const auto& step : steps)
        EXPECT_TRUE(eventually([&] { return questionsAbout("/Docs/" + step.name) > asked[step.name]; }))
            << step.name << "\n" << lastLines(allLogs(), 40);
    EXPECT_TRUE(eventually([&] { return readFile(docs / "p1.txt") == "the cloud's newer p1"; })) << lastLines(allLogs(), 40);
    EXPECT_EQ(readFile(docs / "p2.txt"), "copy of p2.txt");
}
