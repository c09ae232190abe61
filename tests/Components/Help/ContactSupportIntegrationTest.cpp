// Contact support end to end below the window: the form's model over the application's real
// contact-support pipeline sends the message with the packed logs to the fake cloud's support endpoints
// (support token, log upload, mail to support); and without an account the help flow opens the support
// mail through the desktop's opener, here an "xdg-open" stand-in put first on PATH.
#include <gtest/gtest.h>

#include <fstream>

#include "Common/Logger/DKDiagnosticLoggingConfiguration.h"
#include "Common/UserInfo/HttpHeader.h"
#include "Components/Help/HelpFlowController.h"
#include "Components/SupportLogs/Pipeline/OVSupportLogsProviderBuilder.h"
#include "Components/UIKit/Main/OVURLOpener.h"
#include "Modules/Networking/APIClient/BackendProvider/SupportBackendConfiguration.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "tests/Components/Preferences/PreferencesTestSupport.h"
#include "tests/support/FakeCloud/FakeCloud.h"

using namespace std::chrono_literals;

namespace {

// Compared as a whole with the recorded request path, so another path for the mail would leave
// `mails` empty.
const std::string kMailPath = "/rest/public/1.0/ClientSupportIssue/sendMailToSupport";

// Builds real backends for the pipeline: requests for a drive go to the fake cloud with the user's
// token, while support requests take address and headers from the support token they are given.
class FakeCloudBackendProvider : public OVBackendProvider {
public:
    FakeCloudBackendProvider(std::string baseURL, std::string userToken) : m_baseURL(std::move(baseURL)), m_userToken(std::move(userToken)) {}
    std::shared_ptr<OVBackendService> backendForDrive(const Drive&) override
    {
        return make(m_baseURL, {{"Authorization", HttpHeader::authHeaderWithToken(m_userToken)}});
    }
    std::shared_ptr<OVBackendService> supportBackendForDrive(const Drive& drive, const SupportToken& token) override
    {
        // The address comes from the token and not from m_baseURL, so the cloud that issues the
        // token decides where log and mail are sent.
        return make(SupportBackendConfiguration::baseURL(token), SupportBackendConfiguration::headers({{"User-Agent", "test"}}, drive, token));
    }

private:
    std::shared_ptr<OVBackendService> make(const std::string& baseURL, HeaderMap headers)
    {
        auto configuration = std::make_shared<BackendConfiguration>(baseURL, std::move(headers), BackendType::cloud);
        // The logger has no backends, so the requests leave no log output.
        return BackendFactory::backend(configuration, {}, std::make_shared<Logger>(Logger::Backends{}));
    }
    std::string m_baseURL;
    std::string m_userToken;
};

// Hands the log pipeline a fixed set of drives in place of the application's configured ones.
class FixedDrives : public OVDrivesProvider {
public:
    explicit FixedDrives(std::vector<std::shared_ptr<const Drive>> drives) : m_drives(std::move(drives)) {}
    std::vector<std::shared_ptr<const Drive>> configuredDrives() const override { return m_drives; }

private:
    std::vector<std::shared_ptr<const Drive>> m_drives;
};

void writeFile(const std::filesystem::path& path, const std::string& text)
{
    // The folders may not exist yet: "extension/logs" or "bin" is created along with its first
    // file.
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the caller goes on.
    std::ofstream(path) << text;
}

std::string readFile(const std::filesystem::path& path)
{
    // A missing file reads as an empty string, which lets a test poll for a file that another
    // process has yet to create.
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts a folder first on PATH for the test's life.
class ScopedPathPrefix {
public:
    explicit ScopedPathPrefix(const std::filesystem::path& folder)
    {
        const char* old = std::getenv("PATH");
        // Copied before setenv(), which may invalidate the pointer from getenv(). With "/usr/bin"
        // as the old value and "/tmp/w/bin" as the folder, PATH becomes "/tmp/w/bin:/usr/bin".
        m_old = old ? old : "";
        ::setenv("PATH", (folder.string() + ":" + m_old).c_str(), 1);
    }
    ~ScopedPathPrefix() { ::setenv("PATH", m_old.c_str(), 1); }

private:
    std::string m_old;
};

}  // namespace

TEST(ContactSupportIntegration, TheFormSendsTheMessageWithTheLogsToTheSupportEndpoints)
{
    // Declared first and so destroyed last: the cloud's root and the log folders lie inside its
    // folder.
    PreferencesWorld world;
    auto cloud = fakecloud::FakeCloud::start({.root = world.folder.path() / "cloud", .requireAuthorization = true});
    ASSERT_TRUE(cloud) << cloud.error();
    (*cloud)->addUser("ann", "secret-password");
    // The token is issued to the user added just above; the cloud is started with authorization
    // required, so requests for the drive need it.
    auto backends = std::make_shared<FakeCloudBackendProvider>((*cloud)->baseURL(), (*cloud)->issueAccessToken("ann"));
    SupportLogsLocations locations;
    // All locations point into the test's own folder, which keeps the machine's real logs out of
    // the upload.
    locations.supportFolder = world.folder.path() / "support";
    locations.reportsFolder = world.folder.path() / "reports";
    locations.finderExtensionLogsFolder = world.folder.path() / "extension" / "logs";
    // Gives the pipeline a log file to pack.
    writeFile(locations.logsFolder() / "general_actions.log", "opened the drive");
    auto drive = Drive::make("Work", "uuid-1", "/mnt/Work", "/offline", "ann", "acme.example.invalid", "", "device-1", "/", 7);
    OVSupportLogsProviderBuilder builder(backends, std::make_shared<FixedDrives>(std::vector<std::shared_ptr<const Drive>>{drive}), "3.1.0",
                                         "Debian GNU/Linux 12", locations);

    auto model = ContactSupportViewModel::create({builder.buildForContactSupport(), world.alerts, world.dialogs, [] { return true; }, world.updater});
    model->message = "Uploads hang";
    model->phone = "+15551234";
    // Empty until the completion runs, so "not answered yet" differs from "answered with false".
    std::optional<bool> sent;
    model->send([&](bool result) { sent = result; });
    // Runs the main queue until the answer arrives or 60 seconds pass. On a timeout the ASSERT
    // ends the test before the empty optional is dereferenced.
    ASSERT_TRUE(MainQueue::runUntil([&] { return sent.has_value(); }, 60s));
    EXPECT_TRUE(*sent);
    EXPECT_EQ(world.processes->prepareLogsCalls, 1) << "the sync engine prepares its logs first";
    ASSERT_EQ(world.alerts->shown.size(), 1u);
    EXPECT_EQ(world.alerts->shown[0].message, "Your message has been sent to Orvane Support.");

    // Sorts the recorded requests by path, leaving out others such as the one for the token.
    std::vector<fakecloud::RecordedRequest> uploads;
    std::vector<fakecloud::RecordedRequest> mails;
    for (auto& request : (*cloud)->requests()) {
        if (request.path == "/uploadClientLog")
            uploads.push_back(request);
        if (request.path == kMailPath)
            mails.push_back(request);
    }
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_FALSE(uploads[0].body.empty());
    // Must hold before mails[0] is parsed.
    ASSERT_EQ(mails.size(), 1u);
    auto mail = nlohmann::json::parse(mails[0].body);
    EXPECT_EQ(mail["mailMessage"], "Uploads hang");
    EXPECT_EQ(mail["userContact"], "+15551234");
}

TEST(ContactSupportIntegration, WithoutAnAccountTheSupportMailOpensThroughTheDesktopOpener)
{
    PreferencesWorld world;
    auto bin = world.folder.path() / "bin";
    auto opened = world.folder.path() / "opened.txt";
    writeFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
    // A file written through a stream is not executable, and the opener could not start it.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // Must be in place before the flow looks up "xdg-open", and stays until the test ends.
    ScopedPathPrefix path(bin);

    // The predicate returning false is the missing account, so no log provider is needed and its
    // place holds nullptr.
    HelpFlowController flow({std::make_shared<OVURLOpener>(&OVURLOpener::openWithDesktop, DispatchQueue::global()), [] { return false; },
                             ContactSupportViewModel::Collaborators{nullptr, world.alerts, world.dialogs, {}, world.updater}, HelpAddresses{}});
    flow.presentContactSupport();
    // The opener works on a background queue and starts a process, so the result is awaited
    // through the file it writes.
    ASSERT_TRUE(MainQueue::runUntil([&] { return !readFile(opened).empty(); }, 30s));
    // The address and subject arrive percent-encoded, "@" as %40 and a space as %20, with an empty
    // body. The final newline is the script's, not part of the link.
    EXPECT_EQ(readFile(opened), "mailto:support%40orvane.example?subject=OrvaneConnect%20support%20request&body=\n");
}
