// The daemon program mounts a drive over the fake cloud; an operation the cloud file system refuses makes
// the fake application receive "filesystem_alert" with the alert's texts, and nothing reaches the cloud.
#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"

namespace {

using namespace daemonprocess;

class DaemonAlertsProcessTest : public DaemonProcessFixture {
protected:
    std::vector<nlohmann::json> alerts() const
    {
        std::vector<nlohmann::json> params;
        for (const auto& call : m_application->callsOf("filesystem_alert"))
            params.push_back(call.params);
        return params;
    }
    static int errorOf(int result) { return result < 0 ? errno : 0; }
};

}  // namespace

TEST_F(DaemonAlertsProcessTest, ARefusedCreationAtTheDrivesRootReachesTheApplicationAsAnAlert)
{
    startAndWaitForMount();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(alerts().empty());

    EXPECT_EQ(errorOf(::open((mountPath() / "top.txt").c_str(), O_CREAT | O_WRONLY, 0644)), EACCES);
    ASSERT_TRUE(m_application->waitFor(
        [](const std::vector<FakeApplicationIPC::Call>& calls) {
            return std::any_of(calls.begin(), calls.end(),
                               [](const FakeApplicationIPC::Call& call) { return call.method == "filesystem_alert"; });
        },
        kWait))
        << lastLines(allLogs(), 40);
    const nlohmann::json expected = {{"DKAlert",
                                      {{"buttonTitle", "OK"},
                                       {"msgText", "Unable to create 'top.txt' in '/'."},
                                       {"informText", "Contact admin or folder owner for permission."}}}};
    EXPECT_EQ(alerts(), std::vector<nlohmann::json>{expected});

    // A folder there is refused too (its alert falls within the quiet period after the first and is
    // dropped), and neither item reaches the cloud.
    EXPECT_EQ(errorOf(::mkdir((mountPath() / "Top").c_str(), 0755)), EACCES);
    EXPECT_FALSE(fs::exists(m_base / "cloud/top.txt"));
    EXPECT_FALSE(fs::exists(m_base / "cloud/Top"));
    EXPECT_NE(allLogs().find("Creating directory at path failed with permission error"), std::string::npos);
    EXPECT_EQ(alerts().size(), 1u);
}
