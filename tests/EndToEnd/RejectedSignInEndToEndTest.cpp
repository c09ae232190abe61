// A drive whose sign-in the service rejects, with real processes on an X display: the fake cloud over
// TLS, the stand-in sync engine, OrvaneConnect with the real OrvaneDriveFS and its mount. A folder made on
// the mount is refused with 401, so the daemon reports the rejected sign-in; the application asks the
// cloud for the device's actions afresh and decides. A remote wipe of the drive's own workgroup and user
// opens no sign-in window and the wipe runs (the unmount that follows checks the actions); a wipe of
// another user or workgroup, or a list that cannot be fetched, opens the sign-in window instead.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Platform/PropertyList/PropertyList.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/support/Xdotool.h"

using namespace orvane_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLabel = "Demo";
constexpr const char* kActionsPrefix = "/rest/public/1.0/devicetracking/";

nlohmann::json wipe(const std::string& deviceId, std::int64_t uid, const std::string& workgroupId)
{
    return {{"deviceAction", {{"actionId", "w-1"}, {"actionName", "remotewipe"}, {"deviceId", deviceId}, {"uid", uid},
                              {"workgroupId", workgroupId}, {"urgent", true}}},
            {"userNameWorkgroupNamePair", {{"userName", RealDaemonWorld::kUser}, {"workgroupName", "127"}}}};
}

struct Case {
    const char* name;
    std::int64_t uid;  // the world's user is 7 in workgroup "wg-1"
    const char* workgroupId;
    bool listFails;
    bool signsIn;
};

class RejectedSignInEndToEnd : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        m_world.addDisplayWithoutOpenGL();
        m_world.addEnvironment(std::string("ORVANE_SYNC_ENGINE_PROGRAM=") + FAKE_SYNC_SERVICE_PATH);
        fs::create_directories(m_world.cloudFolder() / "Docs");  // folders are made below the drive's root
        ASSERT_TRUE(m_world.startCloud());
        // No timed poll in the test's time: the actions are asked for by the daemon's reports only.
        fs::create_directories(m_world.supportFolder());
        ASSERT_TRUE(PropertyList::writeFile(m_world.supportFolder() / "externalPreferences.plist",
                                            {{"RemoteActionPollingInterval", 3600}}, PropertyList::Format::xml));
        ASSERT_TRUE(m_world.seedSilentStart());
        ASSERT_TRUE(m_world.startApplication());
        ASSERT_TRUE(m_world.addDrive(kLabel));
        ASSERT_TRUE(m_world.waitForMountedDaemon(kLabel)) << m_world.logs();
        // The mount's report checks the device's actions: the device the drive's sign-in registered.
        ASSERT_TRUE(eventually([&] { return !(m_deviceId = listedDevice()).empty(); })) << m_world.logs();
    }

    void TearDown() override
    {
        (void)m_world.quitApplication();
        (void)m_world.everyDaemonEnded(kRealProcessTimeout);
    }

    // The device of the first action-list request ("" before there is one).
    std::string listedDevice()
    {
        for (const auto& request : m_world.cloud().requests())
            if (request.method == "GET" && request.path.starts_with(kActionsPrefix) && request.path.ends_with("/action"))
                return request.path.substr(std::string(kActionsPrefix).size(),
                                           request.path.size() - std::string(kActionsPrefix).size() - 7);
        return "";
    }
    std::size_t wipeConfirmations()
    {
        return m_world.cloud().requestsTo(kActionsPrefix + m_deviceId + "/action/remotewipe/w-1", "POST").size();
    }
    static bool signInWindowShown() { return !xdotool({"search", "--onlyvisible", "--name", "^Sign in$"}).empty(); }
    bool logged(const std::string& text) { return m_world.logs().find(text) != std::string::npos; }

    RealDaemonWorld m_world;
    std::string m_deviceId;
};

TEST_P(RejectedSignInEndToEnd, APendingWipeOfTheAccountRunsInsteadOfTheSignIn)
{
    const auto& test = GetParam();
    m_world.cloud().setRemoteActions(m_deviceId, nlohmann::json::array({wipe(m_deviceId, test.uid, test.workgroupId)}));
    if (test.listFails)
        m_world.cloud().addFault({.method = "GET", .path = kActionsPrefix + m_deviceId + "/action", .status = 500});
    // The service refuses the drive's token: the daemon reports the rejected sign-in.
    m_world.cloud().addFault({.method = "POST", .path = "/rest/public/1.0/fsi/contents", .status = 401});
    EXPECT_NE(::mkdir((m_world.mountPoint(kLabel) / "Docs" / "Refused").c_str(), 0755), 0);
    ASSERT_TRUE(eventually([&] { return logged("Authentication failed. User will be asked to re login"); })) << m_world.logs();

    if (test.signsIn) {
        EXPECT_TRUE(eventually([&] { return signInWindowShown(); })) << m_world.logs();
        // The application's log reaches its file a moment after the line was logged, which may be after
        // the window shows.
        EXPECT_TRUE(eventually([&] { return logged("Signing in again after the authentication was rejected"); }));
        if (test.listFails)
            EXPECT_TRUE(eventually([&] { return logged("Error while fetching action"); }));
        else
            EXPECT_FALSE(logged("Error while fetching action"));
        EXPECT_EQ(wipeConfirmations(), 0u);
        EXPECT_FALSE(m_world.listedDrive(kLabel).empty());
        return;
    }
    // The forced unmount's report checks the actions, and the wipe runs to its end; no sign-in window is
    // shown at any time meanwhile.
    bool windowSeen = false;
    ASSERT_TRUE(eventually([&] {
        windowSeen = windowSeen || signInWindowShown();
        return wipeConfirmations() == 2;
    })) << m_world.logs();
    EXPECT_TRUE(eventually([&] {
        windowSeen = windowSeen || signInWindowShown();
        return m_world.listedDrive(kLabel).empty();
    })) << m_world.logs();
    EXPECT_FALSE(m_world.isMounted(kLabel));
    EXPECT_FALSE(windowSeen || signInWindowShown());
    EXPECT_TRUE(eventually([&] { return logged("Remote wipe pending: the drive is not signed in again"); })) << m_world.logs();
    EXPECT_FALSE(logged("Signing in again after the authentication was rejected"));
}

INSTANTIATE_TEST_SUITE_P(
    Rejections, RejectedSignInEndToEnd,
    ::testing::Values(Case{"WipeOfTheAccount", 7, "wg-1", false, false}, Case{"WipeOfAnotherUser", 8, "wg-1", false, true},
                      Case{"WipeOfAnotherWorkgroup", 7, "wg-2", false, true}, Case{"ListFails", 7, "wg-1", true, true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
