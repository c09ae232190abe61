// One user name on two clouds in one home, with the real processes and mounts: the drive "Demo" signed in
// by the command-line tool on the world's fake cloud, then the drive "Two" signed in the same way, with the
// same user name and password, on a second fake cloud (its own tokens, the same certificate) that answers
// either the first cloud's user id and workgroup id or ids of its own. Both drives then read and write
// their own cloud's files and stay connected, and neither cloud is ever sent a token the other issued.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/support/ChildProcesses.h"

using namespace orvane_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* kFirstLabel = "Demo";
constexpr const char* kSecondLabel = "Two";
// The user id and workgroup id the world's cloud answers for its user.
constexpr long kFirstUserId = 7;
constexpr const char* kFirstWorkgroup = "wg-1";

struct SecondCloudCase {
    const char* name;
    long userId;            // the ids the second cloud answers for the same user name
    const char* workgroupId;
};

void PrintTo(const SecondCloudCase& c, std::ostream* out) { *out << c.name; }

bool writeFile(const fs::path& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    file.close();
    return !file.fail();
}

// The file's content through whatever serves it, or none when it cannot be read.
std::optional<std::string> readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad())
        return std::nullopt;
    return content.str();
}

// The recorded requests of the cloud whose Authorization header carries one of the tokens.
std::vector<std::string> requestsCarrying(const fakecloud::FakeCloud& cloud, const std::map<std::string, std::string>& tokens)
{
    std::vector<std::string> found;
    for (const auto& request : cloud.requests()) {
        auto authorization = request.header("Authorization");
        if (!authorization)
            continue;
        for (const auto& [token, user] : tokens)
            if (authorization->find(token) != std::string::npos)
                found.push_back(request.method + " " + request.path);
    }
    return found;
}

class TwoClouds : public ::testing::TestWithParam<SecondCloudCase> {
protected:
    void SetUp() override
    {
        fs::create_directories(world.cloudFolder() / "Documents");
        ASSERT_TRUE(writeFile(world.cloudFolder() / "Documents" / "First.txt", "on the first cloud"));
        ASSERT_TRUE(world.startCloud());
        // The world's cloud signed its certificate for 127.0.0.1, which the application trusts: the second
        // cloud serves the same one.
        const fs::path tls = world.root() / "tls";
        fs::create_directories(secondFolder() / "Documents");
        ASSERT_TRUE(writeFile(secondFolder() / "Documents" / "Second.txt", "on the second cloud"));
        auto cloud = fakecloud::FakeCloud::start({.root = secondFolder(),
                                                  .certificateFile = tls / "cloud.crt",
                                                  .privateKeyFile = tls / "cloud.key",
                                                  .requireAuthorization = true,
                                                  .keepAliveTimeout = 5s,
                                                  .workgroupId = GetParam().workgroupId});
        ASSERT_TRUE(cloud) << cloud.error();
        m_second = std::move(*cloud);
        m_second->addUser(world.user(), RealDaemonWorld::kPassword, GetParam().userId);
    }

    void TearDown() override
    {
        if (HasFailure())
            world.printLogsEnd(40000);
        world.stopEverything();
    }

    fs::path secondFolder() const { return world.root() / "cloud-two"; }

    // The tool's silent sign-in of the world's user on the second cloud; it ends once the drive is connected.
    testing::AssertionResult addSecondDrive()
    {
        const auto input = world.root() / "second-password.txt";
        std::ofstream(input) << RealDaemonWorld::kPassword << "\n";
        const auto output = world.root() / "second-add.txt";
        ChildProcess tool;
        if (!tool.start(ORVANECLI_PATH,
                        {"drives", "add", "--silent", "--username", world.user(), "--domain",
                         "127.0.0.1:" + std::to_string(m_second->port()), "--password-stdin", kSecondLabel},
                        world.environment(), output, input))
            return testing::AssertionFailure() << "orvanecli did not start";
        auto status = tool.waitForExit(kRealProcessTimeout);
        fs::remove(input);
        if (status != 0)
            return testing::AssertionFailure() << "drives add on the second cloud: " << readAll(output);
        return testing::AssertionSuccess();
    }

    // Reads the file the cloud has and writes a new one through the drive's mount; the new file arrives
    // in the cloud's folder.
    void useDrive(const std::string& label, const fs::path& cloudFolder, const std::string& existing, const std::string& content)
    {
        SCOPED_TRACE(label);
        const fs::path documents = world.mountPoint(label) / "Documents";
        EXPECT_EQ(readFile(documents / existing), content);
        const std::string written = "written through " + label;
        ASSERT_TRUE(writeFile(documents / ("From " + label + ".txt"), written));
        EXPECT_TRUE(eventually([&] { return readFile(cloudFolder / "Documents" / ("From " + label + ".txt")) == written; }))
            << "the file written through " << label << " did not reach its cloud";
    }

    RealDaemonWorld world;
    std::unique_ptr<fakecloud::FakeCloud> m_second;
};

}  // namespace

// The user's steps: the first drive added and mounted, the second one added on the other cloud, then
// both used. The first drive keeps the token its own cloud issued (a cloud answering the same ids once
// had it replaced by the second cloud's, got 401 and was disconnected).
TEST_P(TwoClouds, BothDrivesOfOneUserNameWorkEachWithItsOwnCloudsToken)
{
    ASSERT_TRUE(world.startWithMountedDrive(kFirstLabel));
    ASSERT_TRUE(addSecondDrive());
    ASSERT_TRUE(eventually([&] { return world.isMounted(kSecondLabel); })) << "the second drive was not mounted";

    useDrive(kFirstLabel, world.cloudFolder(), "First.txt", "on the first cloud");
    useDrive(kSecondLabel, secondFolder(), "Second.txt", "on the second cloud");
    for (const char* label : {kFirstLabel, kSecondLabel}) {
        EXPECT_TRUE(world.isMounted(label)) << label << " was unmounted";
        EXPECT_EQ(world.listedDrive(label).value("status", ""), "Connected") << label;
    }
    EXPECT_EQ(requestsCarrying(world.cloud(), m_second->acceptedAccessTokens()), std::vector<std::string>{})
        << "the first cloud was sent a token of the second";
    EXPECT_EQ(requestsCarrying(*m_second, world.cloud().acceptedAccessTokens()), std::vector<std::string>{})
        << "the second cloud was sent a token of the first";
}

INSTANTIATE_TEST_SUITE_P(SecondCloud, TwoClouds,
                         testing::Values(SecondCloudCase{"AnsweringTheFirstCloudsIds", kFirstUserId, kFirstWorkgroup},
                                         SecondCloudCase{"AnsweringIdsOfItsOwn", kFirstUserId + 1, "wg-2"}),
                         [](const testing::TestParamInfo<SecondCloudCase>& info) { return std::string(info.param.name); });
