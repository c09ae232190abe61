// Adding drives from the command line with the real processes: the fake cloud over TLS in this process
// (its certificate trusted by the application through ORVANE_TRUSTED_CERTIFICATES), OrvaneConnect with the
// stand-in daemon, and the real orvanecli. A silent addition signs in, stores the drive with its token
// sealed in Drives.db and connects it; failed sign-ins end with the sign-in's text and exit status 1 and
// store nothing; a pending drive is listed until its login. The password never shows in any output or log.
#include <gtest/gtest.h>

#include "tests/EndToEnd/support/OrvaneConnectWorld.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeCloud/TestCertificate.h"

using namespace orvane_test;

namespace {

constexpr const char* kPassword = "pw-E2E-Secret-31";
constexpr const char* kUser = "jo";

// Every file below the folder, read whole (logs, databases), with its path.
std::vector<std::pair<std::filesystem::path, std::string>> filesBelow(const std::filesystem::path& folder)
{
    std::vector<std::pair<std::filesystem::path, std::string>> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error))
            files.emplace_back(it->path(), readAll(it->path()));
    }
    return files;
}

class DriveAddition : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto certificate = fakecloud::makeTestCertificate(world.root() / "tls", "cloud", {"localhost"}, {"127.0.0.1"});
        ASSERT_TRUE(certificate) << certificate.error();
        auto cloud = fakecloud::FakeCloud::start({.root = world.root() / "cloud",
                                                  .certificateFile = certificate->certificateFile,
                                                  .privateKeyFile = certificate->privateKeyFile});
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        m_cloud->addUser(kUser, kPassword, 42);
        // The domain as a user types it: host and port, signed in over https.
        m_domain = "127.0.0.1:" + std::to_string(m_cloud->port());

        world.seedLaunchedInstallation();
        world.addEnvironment(std::string("ORVANE_DRIVEFS_PROGRAM=") + FAKE_DRIVE_DAEMON_PATH);
        world.addEnvironment("ORVANE_FAKE_DAEMON_MODE=normal");
        world.addEnvironment("ORVANE_FAKE_DAEMON_DIR=" + world.daemonFolder().string());
        world.addEnvironment("ORVANE_TRUSTED_CERTIFICATES=" + certificate->certificateFile.string());
        ASSERT_TRUE(world.startApplication());
        ASSERT_TRUE(world.waitForPorts()) << world.applicationOutput();
        ASSERT_TRUE(world.waitForDrivesListing().first) << world.applicationOutput();
    }

    void TearDown() override
    {
        // Nothing the test ran may have written the password anywhere.
        for (const auto& [path, content] : filesBelow(world.root()))
            EXPECT_EQ(content.find(kPassword), std::string::npos) << "the password is in " << path;
    }

    OrvaneConnectWorld::ToolRun addSilently(const std::string& label, const std::string& username, const std::string& domain,
                                            const std::string& password)
    {
        return world.runTool({"drives", "add", "--silent", "--username", username, "--domain", domain, "--password-stdin", label},
                             password + "\n");
    }

    nlohmann::json listedDrives()
    {
        auto run = world.runTool({"drives", "list"});
        EXPECT_EQ(run.status, 0) << run.output;
        auto listed = nlohmann::json::parse(run.output, nullptr, false);
        EXPECT_TRUE(listed.is_array()) << run.output;
        return listed.is_array() ? listed : nlohmann::json::array();
    }

    void terminateAndCheck()
    {
        ASSERT_EQ(::kill(world.application.pid(), SIGTERM), 0);
        auto status = world.application.waitForExit(std::chrono::seconds(90));
        ASSERT_TRUE(status) << "did not end on SIGTERM\n" << world.applicationOutput();
        EXPECT_EQ(*status, 0) << world.applicationOutput();
    }

    OrvaneConnectWorld world;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::string m_domain;
};

}  // namespace

TEST_F(DriveAddition, SilentAdditionSignsInStoresTheTokenSealedAndConnectsTheDrive)
{
    auto added = addSilently("Work", kUser, m_domain, kPassword);
    ASSERT_EQ(added.status, 0) << added.output << "\n" << world.applicationOutput();
    auto payload = nlohmann::json::parse(added.output, nullptr, false);
    ASSERT_TRUE(payload.is_object()) << added.output;
    std::string driveId = payload.value("driveId", "");
    ASSERT_FALSE(driveId.empty()) << added.output;
    EXPECT_EQ(payload.value("mountPoint", ""), (world.homeFolder() / "Orvane" / "Work").string());

    // The tool ends when the drive is connected: it is listed so at once.
    auto listed = listedDrives();
    ASSERT_EQ(listed.size(), 1u) << listed;
    EXPECT_EQ(listed[0].value("driveName", ""), "Work");
    EXPECT_EQ(listed[0].value("driveId", ""), driveId);
    EXPECT_EQ(listed[0].value("status", ""), "Connected");
    EXPECT_EQ(listed[0].value("username", ""), kUser);
    EXPECT_EQ(listed[0].value("domain", ""), m_domain);

    // The daemon received the drive with the token the cloud issued at this sign-in.
    std::ifstream detailsFile(world.daemonFolder() / (driveId + ".details.json"));
    auto details = nlohmann::json::parse(detailsFile, nullptr, false);
    ASSERT_TRUE(details.is_object()) << world.applicationOutput();
    std::string accessToken = details["token"].value("accessToken", "");
    std::string refreshToken = details["token"].value("refreshToken", "");
    EXPECT_TRUE(m_cloud->isAccessTokenValid(accessToken)) << details;
    ASSERT_FALSE(refreshToken.empty());

    // The sign-in sent the password once, to the authentication endpoint only.
    int authentications = 0;
    for (const auto& request : m_cloud->requests()) {
        if (request.path == "/orvaneoauth/1.0/authenticate")
            ++authentications;
        else
            EXPECT_EQ(request.body.find(kPassword), std::string::npos) << request.path;
    }
    EXPECT_EQ(authentications, 1);

    // Drives.db (and any journal beside it) holds the drive, never a token in the clear; no output or log
    // holds a token either.
    auto storage = world.supportFolder() / "Private" / "Storage";
    ASSERT_TRUE(std::filesystem::exists(storage / "Drives.db"));
    bool driveStored = false;
    for (const auto& [path, content] : filesBelow(storage)) {
        if (path.filename().string().starts_with("Drives.db"))
            driveStored = driveStored || content.find(driveId) != std::string::npos;
        EXPECT_EQ(content.find(accessToken), std::string::npos) << "a clear access token in " << path;
        EXPECT_EQ(content.find(refreshToken), std::string::npos) << "a clear refresh token in " << path;
    }
    EXPECT_TRUE(driveStored) << "the drive is not in Drives.db";
    for (const auto& [path, content] : filesBelow(world.supportFolder() / "Logs"))
        EXPECT_EQ(content.find(accessToken), std::string::npos) << "the access token is in " << path;
    EXPECT_EQ(world.applicationOutput().find(accessToken), std::string::npos);
    EXPECT_EQ(added.output.find(accessToken), std::string::npos);

    // A new cloud start path is asked of the drive's service with the drive's own token.
    std::filesystem::create_directories(m_cloud->root() / "Projects");
    m_cloud->rescan();
    auto missing = world.runTool({"drives", "configure", "Work", "--cloudStartPath", "/Nowhere"});
    EXPECT_EQ(missing.status, 1) << missing.output;
    EXPECT_NE(missing.output.find("Cloud start path does not exist."), std::string::npos) << missing.output;
    auto configured = world.runTool({"drives", "configure", "Work", "--cloudStartPath", "/Projects"});
    EXPECT_EQ(configured.status, 0) << configured.output << "\n" << world.applicationOutput();
    EXPECT_NE(configured.output.find("Drive updated successfully"), std::string::npos) << configured.output;
    int checks = 0;
    for (const auto& request : m_cloud->requests()) {
        if (request.path != "/rest/public/1.0/fsi")
            continue;
        ++checks;
        auto authorization = request.header("Authorization").value_or("");
        EXPECT_NE(authorization.find(accessToken), std::string::npos) << "a path check without the drive's token";
    }
    EXPECT_EQ(checks, 2);

    // Removed again through the tool: its daemon ends, the drive leaves the list and Drives.db.
    auto removed = world.runTool({"drives", "remove", "Work"});
    EXPECT_EQ(removed.status, 0) << removed.output << "\n" << world.applicationOutput();
    EXPECT_NE(removed.output.find("Drive removed"), std::string::npos) << removed.output;
    EXPECT_TRUE(listedDrives().empty());
    for (const auto& [path, content] : filesBelow(storage)) {
        if (path.filename().string().starts_with("Drives.db")) {
            EXPECT_EQ(content.find(driveId), std::string::npos) << "the removed drive is still in " << path;
        }
    }

    terminateAndCheck();
}

TEST_F(DriveAddition, FailedSignInsEndWithTheirTextAndPendingDrivesWaitForTheirLogin)
{
    struct Case {
        std::string name, username, domain, password, expected;
    };
    const std::vector<Case> cases = {
        {"wrong password", kUser, m_domain, "not-the-password", "Please check your credentials, then try again\n"},
        {"unknown user", "nobody", m_domain, kPassword, "Please check your username, then try again\n"},
        // Nothing listens on port 1 of this machine: the server cannot be reached.
        {"unreachable server", kUser, "127.0.0.1:1", kPassword, "No Internet connection\n"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto run = addSilently("Work", testCase.username, testCase.domain, testCase.password);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, testCase.expected);
    }
    EXPECT_TRUE(listedDrives().empty()) << "a failed sign-in stored a drive";
    EXPECT_TRUE(filesBelow(world.daemonFolder()).empty()) << "a failed sign-in started a daemon";

    // Without --silent the drive waits for its login in the windows.
    auto pending = world.runTool({"drives", "add", "--username", "ann", "--domain", "acme.example", "Later"});
    EXPECT_EQ(pending.status, 0) << pending.output;
    EXPECT_EQ(pending.output, "Drive added successfully. Finish configuration using UI.\n");
    auto listed = listedDrives();
    ASSERT_EQ(listed.size(), 1u) << listed;
    EXPECT_EQ(listed[0].value("driveName", ""), "Later");
    EXPECT_EQ(listed[0].value("status", ""), "Disconnected");
    EXPECT_EQ(listed[0].value("domain", ""), "acme.example");

    // Its label is taken, in any letter case; it cannot be connected before its login.
    auto again = world.runTool({"drives", "add", "LATER"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.output, "Drive label is already used.\n");
    auto connect = world.runTool({"drives", "connect", "Later"});
    EXPECT_EQ(connect.status, 1);
    EXPECT_EQ(connect.output, "Drive requires further configuration before it can be operated on.\n");

    terminateAndCheck();
}
