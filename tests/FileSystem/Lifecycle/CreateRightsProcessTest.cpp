// The real daemon asked to create a file (`cp` into a cloud folder through the mount) whose folder's rights
// it does not know yet, so that the creation asks the service for them. A service that cannot be asked
// (stopped, gone, failing) gives an input/output error and the alert that it could not be reached; a
// service that refuses the right gives "Permission denied" and the alert to ask for the right.
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "Common/LaunchContext/OVLaunchContext.h"
#include "Platform/Paths/ApplicationSupportPaths.h"
#include "Platform/PropertyList/PropertyList.h"
#include "tests/FileSystem/Lifecycle/RelayedDaemonProcessFixture.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace daemonprocess;

// Each request waits this long for the service: a creation in a stopped cloud ends after about one.
constexpr auto kRequestTimeout = 5s;
constexpr const char* kRightsRequests = "/rest/public/FsMeta/1.0*";

// What the service does when the file is created.
enum class Service {
    stopped,         // a stopped server: connections wait, nothing is answered
    gone,            // every connection is refused
    failing,         // it answers the rights question with a server error
    refusesTheRight, // it answers that the user may only read in the folder
};

std::string toString(Service service)
{
    switch (service) {
    case Service::stopped:
        return "Stopped";
    case Service::gone:
        return "Gone";
    case Service::failing:
        return "Failing";
    case Service::refusesTheRight:
        return "RefusesTheRight";
    }
    return "?";
}

struct CreateCase {
    Service service;
    int error;             // what the creation answers
    nlohmann::json alert;  // the alert the application is asked to show
};

void PrintTo(const CreateCase& test, std::ostream* out) { *out << toString(test.service); }

nlohmann::json alert(const std::string& message, const std::string& information)
{
    return {{"DKAlert", {{"buttonTitle", "OK"}, {"msgText", message}, {"informText", information}}}};
}

class CreateRightsProcessTest : public RelayedDaemonProcessFixture, public ::testing::WithParamInterface<CreateCase> {
protected:
    void failRightsQuestions()
    {
        fakecloud::Fault fault;
        fault.method = "GET";
        fault.path = kRightsRequests;
        fault.status = 500;
        m_cloud->addFault(std::move(fault));
    }
    void SetUp() override
    {
        RelayedDaemonProcessFixture::SetUp();
        if (HasFatalFailure())
            return;
        fs::create_directories(m_base / "cloud/Photos");
        writeCloudFile("Photos/beach.jpg", "sand");
        m_cloud->rescan();
        auto support = m_base / "data" / ApplicationSupportPaths::kFolderName / ApplicationSupportPaths::kSupportFolderName;
        fs::create_directories(support);
        ASSERT_TRUE(PropertyList::writeFile(support / OVLaunchContext::kExternalPreferencesFileName,
                                            {{"fileSystemRequestTimeout", std::chrono::duration<double>(kRequestTimeout).count()}},
                                            PropertyList::Format::xml));
        std::ofstream(m_base / "held5.bin", std::ios::binary) << std::string(5 << 10, 'h');
    }
    // `cp` of the file into the folder as a user runs it, whom the kernel refuses what the modes do not
    // allow (the test runs as root: cp runs without the capabilities that override modes): its exit
    // status and what it printed.
    std::pair<int, std::string> copy(const fs::path& source, const fs::path& folder) const
    {
        const std::string command = "setpriv --bounding-set -dac_override,-dac_read_search,-fowner cp '" +
                                    source.string() + "' '" + folder.string() + "/' 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe)
            return {-1, "popen failed"};
        std::string output;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        return {::pclose(pipe), output};
    }
    std::vector<nlohmann::json> alerts() const
    {
        std::vector<nlohmann::json> params;
        for (const auto& call : m_application->callsOf("filesystem_alert"))
            params.push_back(call.params);
        return params;
    }
};

}  // namespace

// The user's case: the drive mounted and its top folder listed (Photos among the names), but the rights in
// Photos never told; then `cp held5.bin Photos/`. With the service stopped it answered "Permission denied"
// after the time-out, with the alert to contact the admin.
TEST_P(CreateRightsProcessTest, ACopyIntoAFolderWhoseRightsTheServiceDidNotTellSaysWhy)
{
    const auto& test = GetParam();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    // The rights question fails while the names are listed: the drive keeps no answer for Photos (nor for
    // the top folder, whose answer would name Photos' rights too).
    failRightsQuestions();
    ASSERT_TRUE(list(mountPath()).contains("Photos"));
    ASSERT_TRUE(list(mountPath() / "Photos").contains("beach.jpg"));
    m_cloud->clearFaults();
    switch (test.service) {
    case Service::stopped:
        m_relay->stop();
        break;
    case Service::gone:
        m_relay.reset();  // its port closes with it
        break;
    case Service::failing:
        failRightsQuestions();
        break;
    case Service::refusesTheRight:
        m_cloud->setFolderPermission("/Photos", "READ");
        break;
    }

    const auto [status, printed] = copy(m_base / "held5.bin", mountPath() / "Photos");
    EXPECT_NE(status, 0);
    EXPECT_NE(printed.find(std::strerror(test.error)), std::string::npos) << printed << "\n" << lastLines(allLogs(), 60);
    auto forTheFile = [&] {
        std::vector<nlohmann::json> found;
        for (const auto& shown : alerts())
            if (shown.dump().find("held5.bin") != std::string::npos)
                found.push_back(shown);
        return found;
    };
    EXPECT_TRUE(eventually([&] { return !forTheFile().empty(); }, kWait)) << lastLines(allLogs(), 60);
    EXPECT_EQ(forTheFile(), std::vector<nlohmann::json>{test.alert});
    EXPECT_FALSE(fs::exists(m_base / "cloud/Photos/held5.bin"));
}

INSTANTIATE_TEST_SUITE_P(
    Create, CreateRightsProcessTest,
    ::testing::Values(
        CreateCase{Service::stopped, EIO, alert("Unable to create 'held5.bin'.", "Application could not connect to Server.")},
        CreateCase{Service::gone, EIO, alert("Unable to create 'held5.bin'.", "Application could not connect to Server.")},
        CreateCase{Service::failing, EIO, alert("Unable to create 'held5.bin'.", "Application could not connect to Server.")},
        CreateCase{Service::refusesTheRight, EACCES,
                   alert("Unable to create 'held5.bin' in 'Photos'.", "Contact admin or folder owner for permission.")}),
    [](const auto& info) { return toString(info.param.service); });
