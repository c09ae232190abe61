// Renames that touch excluded paths reach the analytics facade as "RenamingExcludedPathAnalyticsEvent" with
// the drive UUID, the source and the destination, through the firing call the mount hands to the
// desktop-sync factory; renames that touch no exclusion, or involve an unwanted item, are not reported.
#include <mutex>

#include "tests/FileSystem/Volume/DesktopSync/DesktopSyncTestSupport.h"

#include "FileSystem/Diagnostics/Analytics/OVAnalytics.h"

using namespace desktopsynctest;

namespace {

// The drive of the fixture (offline folder /Shared/Offline, its subfolder Old excluded), built by the
// factory with the firing call over a facade whose sends are recorded.
class DesktopSyncRenameAnalyticsTest : public DesktopSyncFixture {
protected:
    void SetUp() override
    {
        DesktopSyncFixture::SetUp();
        if (HasFatalFailure())
            return;
        auto p = parts();
        p.calls.fireRenamingExcludedPathEvent = DKDesktopSyncVFS::renamingExcludedPathEventFiring(m_analytics);
        m_mounted = makeDesktopSyncFileSystem(std::move(p));
        ASSERT_TRUE(m_mounted.vfs);
    }
    void TearDown() override
    {
        m_mounted = {};
        DesktopSyncFixture::TearDown();
    }
    std::vector<nlohmann::json> sent()
    {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }

    std::mutex m_mutex;
    std::vector<nlohmann::json> m_sent;  // guarded by m_mutex: {"method", "params"}
    OVAnalytics m_analytics{[this](const std::string& method, const nlohmann::json& params) {
        std::lock_guard lock(m_mutex);
        m_sent.push_back({{"method", method}, {"params", params}});
    }};
    DesktopSyncFileSystem m_mounted;
};

}  // namespace

TEST_F(DesktopSyncRenameAnalyticsTest, RenamesTouchingExcludedPathsAreReportedWithSourceAndDestination)
{
    struct Case {
        std::string source;
        std::string destination;
        bool reported;
    };
    const std::vector<Case> cases = {
        {"/Shared/Offline/Old", "/Shared/Offline/Archive", true},       // the excluded folder itself
        {"/Shared/Offline/New", "/Shared/Offline/Old", true},           // onto an excluded path
        {"/Shared/Offline", "/Shared/Offline2", true},                  // an offline folder with an exclusion
        {"/Shared/Offline/a.txt", "/Shared/Offline/b.txt", false},      // no exclusion involved
        {"/Shared/Cloud/a.txt", "/Shared/Cloud/b.txt", false},          // a cloud folder
        {"/Shared/Offline/Old", "/Shared/Offline/~$Old.docx", false},   // an unwanted destination
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.destination);
        auto before = sent().size();
        m_mounted.vfs->reportMoveAtExcludedPath(c.source, c.destination);
        auto events = sent();
        ASSERT_EQ(events.size() - before, c.reported ? 1u : 0u);
        if (!c.reported)
            continue;
        const auto& event = events.back();
        EXPECT_EQ(event["method"], "analytics_fireEvent");
        EXPECT_EQ(event["params"]["kind"], "RenamingExcludedPathAnalyticsEvent");
        auto data = nlohmann::json::parse(event["params"]["data"].get<std::string>());
        EXPECT_EQ(data["driveID"], "drive-1");
        EXPECT_EQ(data["source"], c.source);
        EXPECT_EQ(data["destination"], c.destination);
        EXPECT_EQ(data["name"], "renaming_excluded_path");
    }
}

TEST_F(DesktopSyncRenameAnalyticsTest, TheBookkeepingAfterAMoveOfAnExcludedFolderFiresOneEvent)
{
    writeFile(cacheRoot / "Shared/Offline/Old/x.txt", "x");
    ASSERT_TRUE(m_mounted.vfs->moveCachedItemAtPath("/Shared/Offline/Old", "/Shared/Offline/Archive"));
    EXPECT_EQ(readFile(cacheRoot / "Shared/Offline/Archive/x.txt"), "x");
    auto events = sent();
    ASSERT_EQ(events.size(), 1u);
    auto data = nlohmann::json::parse(events[0]["params"]["data"].get<std::string>());
    EXPECT_EQ(data["source"], "/Shared/Offline/Old");
    EXPECT_EQ(data["destination"], "/Shared/Offline/Archive");
}
