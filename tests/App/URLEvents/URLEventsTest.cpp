// The URL events: the add-on handler over a real drives service (SQLite store in a temporary folder) with a
// table of accepted and refused command URLs, the listener's log lines and the single-sign-on return, and
// the hand-over of a URL from a later start over the real IPC server.
#include <gtest/gtest.h>

#include <future>

#include "App/URLEvents/AppURLEventsAdapters.h"
#include "App/URLEvents/URLEventsCallsDelegate.h"
#include "App/URLEvents/URLEventsForwarder.h"
#include "App/URLEvents/URLEventsListener.h"
#include "App/URLEvents/URIParser.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/Text/Base64.h"
#include "Services/DrivesService/DKDesktopSyncManaging.h"
#include "tests/Services/DrivesService/DrivesIPCTestSupport.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"
#include "tests/support/RecordingLogBackend.h"

namespace {

constexpr const char* kDomain = "orvane.com";

class RecordingPublisher final : public OVGeneralNotificationPublisher {
public:
    bool publishNotification(const std::string& name, const nlohmann::json& params) override
    {
        std::lock_guard lock(m_mutex);
        m_published.emplace_back(name, params);
        return true;
    }
    std::vector<std::pair<std::string, nlohmann::json>> published() const
    {
        std::lock_guard lock(m_mutex);
        return m_published;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, nlohmann::json>> m_published;
};

// Records each request and lets the test answer it.
class ManualConnector final : public OVDriveConnector {
public:
    void connect(const Drive& drive, std::function<void(bool)> completion) override
    {
        requests.push_back(drive.driveUUID);
        completions.push_back(std::move(completion));
    }
    std::vector<std::string> requests;
    std::vector<std::function<void(bool)>> completions;
};

class AnsweringConfirmation final : public AddonDriveConnectionConfirming {
public:
    bool confirmConnection(const Drive& drive, const std::string&) override
    {
        asked.push_back(drive.driveName);
        return answer;
    }
    bool answer = false;
    std::vector<std::string> asked;
};

std::string commandURL(const std::string& cmd, const std::string& path, const std::string& url)
{
    return "orvanecollab:" + Base64::encode(nlohmann::json{{"cmd", cmd}, {"path", path}, {"url", url}}.dump());
}

// A drives service on a real store with three drives: one with an empty mount point (first in the
// service's order), "Demo" mounted, "Other" not mounted.
struct DrivesWorld {
    TestFolder folder;
    std::shared_ptr<DKDrivesService> service;
    std::filesystem::path mountRoot;
    std::shared_ptr<RecordingPublisher> publisher = std::make_shared<RecordingPublisher>();
    std::shared_ptr<ManualConnector> connector = std::make_shared<ManualConnector>();
    std::shared_ptr<AnsweringConfirmation> confirmation = std::make_shared<AnsweringConfirmation>();
    std::unique_ptr<AddonURLSchemeHandler> handler;

    DrivesWorld()
    {
        mountRoot = folder.path() / "Orvane";
        DKDrivesService::Collaborators parts;
        parts.desktopSyncManager = std::make_shared<NullDesktopSyncManager>();
        parts.driveSettingsStorage = openTestStore(folder.path());
        parts.pendingDrivesFile = folder.path() / "PendingDrives.json";
        service = DKDrivesService::create(parts);
        service->start();
        add("Blank", "00-BLANK", "", false);
        add("Demo", "10-DEMO", (mountRoot / "Demo").string(), true);
        add("Other", "20-OTHER", (mountRoot / "Other").string(), false);
        AddonURLSchemeHandler::Collaborators handlerParts{std::make_shared<DKAddonCommandsForwarder>(publisher),
                                                          std::make_shared<AppURLEventsDrivesProvider>(service),
                                                          connector, confirmation, kDomain};
        handler = std::make_unique<AddonURLSchemeHandler>(handlerParts);
    }

    void add(const std::string& name, const std::string& uuid, const std::string& mountPoint, bool mounted)
    {
        auto drive = Drive::make(name, uuid, mountPoint, "", "jo", "acme.orvane.com", "acme.orvane.com", "dev", "/Team", 7);
        std::promise<bool> saved;
        service->saveDrive(drive, std::make_shared<Token>(Token{uuid, "access", "acme.orvane.com", "refresh", 7, "wg"}),
                           [&] { saved.set_value(true); }, [&](const Error&) { saved.set_value(false); });
        ASSERT_TRUE(saved.get_future().get());
        if (mounted) {
            std::promise<bool> done;
            service->mountDrive(drive, [&](const nlohmann::json&) { done.set_value(true); },
                                [&](const Error&) { done.set_value(false); });
            ASSERT_TRUE(done.get_future().get());
        }
        service->waitForOperations();
    }

    Status handle(const std::string& url) { return handler->handle(URLComponents::parse(url)); }
};

}  // namespace

TEST(AddonURLSchemeHandler, AcceptsOnlyHTTPSPagesOfTheServiceAndPathsOnADrive)
{
    DrivesWorld world;
    const std::string demo = (world.mountRoot / "Demo").string();
    std::string upperDemo = demo;
    std::transform(upperDemo.begin(), upperDemo.end(), upperDemo.begin(), ::toupper);
    struct Case {
        const char* name;
        std::string url;
        std::optional<int> error;  // none: accepted
        std::string published;     // the notification an accepted command publishes
        std::string cloudPath;
    };
    using E = URLSchemeHandlerError;
    const std::string page = "https://acme.orvane.com/files/1";
    const std::vector<Case> cases = {
        {"identification", commandURL("ident", demo + "/a/b.txt", page), {}, "addon_identification", "/Team/a/b.txt"},
        {"co-editing from a deeper sub-domain with a port", commandURL("startcollab", demo + "/doc.docx", "https://x.y.orvane.com:8443/p"),
         {}, "addon_start_collaboration", "/Team/doc.docx"},
        {"the service's domain itself", commandURL("ident", demo + "/c", "https://ORVANE.com"), {}, "addon_identification", "/Team/c"},
        {"mount point in another letter case", commandURL("ident", upperDemo + "/A.txt", page), {}, "addon_identification", "/Team/A.txt"},
        {"the mount point itself", commandURL("ident", demo, page), {}, "addon_identification", "/Team"},
        {"plain http", commandURL("ident", demo + "/a", "http://acme.orvane.com/"), E::insecureURL, "", ""},
        {"another scheme", commandURL("ident", demo + "/a", "file:///etc/passwd"), E::insecureURL, "", ""},
        {"another domain", commandURL("ident", demo + "/a", "https://evil.com/"), E::invalidDomain, "", ""},
        {"service domain as a sub-domain", commandURL("ident", demo + "/a", "https://orvane.com.evil.com/"), E::invalidDomain, "", ""},
        {"look-alike domain", commandURL("ident", demo + "/a", "https://xorvane.com/"), E::invalidDomain, "", ""},
        {"user part", commandURL("ident", demo + "/a", "https://evil.com@acme.orvane.com/"), E::invalidDomain, "", ""},
        {"backslash", commandURL("ident", demo + "/a", "https://evil.com\\.orvane.com/"), E::invalidDomain, "", ""},
        {"no host", commandURL("ident", demo + "/a", "https:///a"), E::invalidDomain, "", ""},
        {"dot-dot in path", commandURL("ident", demo + "/../../etc/passwd", page), E::invalidPath, "", ""},
        {"dot in path", commandURL("ident", demo + "/./a", page), E::invalidPath, "", ""},
        {"relative path", commandURL("ident", "Orvane/Demo/a", page), E::invalidPath, "", ""},
        {"path on no drive (an empty mount point holds nothing)", commandURL("ident", "/elsewhere/a", page), E::noDrive, "", ""},
        {"prefix of a mount point's name", commandURL("ident", demo + "X/a", page), E::noDrive, "", ""},
        {"not base64", "orvanecollab:%%%", E::decodingBase64Failed, "", ""},
        {"not JSON", "orvanecollab:" + Base64::encode("hello"), E::invalidCommand, "", ""},
        {"unknown command", commandURL("delete", demo + "/a", page), E::invalidCommand, "", ""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto before = world.publisher->published().size();
        auto handled = world.handle(testCase.url);
        auto published = world.publisher->published();
        if (testCase.error) {
            ASSERT_FALSE(handled);
            EXPECT_EQ(handled.error().domain, URLSchemeHandlerError::kDomain);
            EXPECT_EQ(handled.error().code, *testCase.error) << handled.error().localizedDescription();
            EXPECT_EQ(published.size(), before);
            continue;
        }
        ASSERT_TRUE(handled) << handled.error().localizedDescription();
        ASSERT_EQ(published.size(), before + 1);
        EXPECT_EQ(published.back().first, testCase.published);
        EXPECT_EQ(published.back().second["path"], testCase.cloudPath);
        EXPECT_EQ(published.back().second["driveId"], "10-DEMO");
    }
    EXPECT_TRUE(world.connector->requests.empty());
    EXPECT_TRUE(world.confirmation->asked.empty());

    // The descriptions a person reads in the log.
    auto refused = world.handle(commandURL("ident", "/elsewhere/a", page));
    EXPECT_EQ(refused.error().localizedDescription(), "No drive for local path: /elsewhere/a");
    refused = world.handle(commandURL("ident", demo, "https://evil.com/"));
    EXPECT_EQ(refused.error().localizedDescription(), "Invalid domain for path: " + demo + " and url: https://evil.com/");
}

TEST(AddonURLSchemeHandler, UnmountedDriveIsConnectedOnlyWithConsentAndTheCommandFollowsTheConnection)
{
    DrivesWorld world;
    auto url = commandURL("startcollab", (world.mountRoot / "Other" / "x.xlsx").string(), "https://acme.orvane.com/");

    // Declined: nothing is connected or forwarded.
    ASSERT_TRUE(world.handle(url));
    EXPECT_EQ(world.confirmation->asked, std::vector<std::string>{"Other"});
    EXPECT_TRUE(world.connector->requests.empty());

    // Agreed: forwarded only once the connection succeeded; a failed connection drops the command.
    world.confirmation->answer = true;
    ASSERT_TRUE(world.handle(url));
    ASSERT_TRUE(world.handle(url));
    ASSERT_EQ(world.connector->requests, (std::vector<std::string>{"20-OTHER", "20-OTHER"}));
    EXPECT_TRUE(world.publisher->published().empty());
    world.connector->completions[0](false);
    EXPECT_TRUE(world.publisher->published().empty());
    world.connector->completions[1](true);
    auto published = world.publisher->published();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].first, "addon_start_collaboration");
    EXPECT_EQ(published[0].second, (nlohmann::json{{"path", "/Team/x.xlsx"}, {"driveId", "20-OTHER"}, {"url", "https://acme.orvane.com/"}}));
}

namespace {

struct ListenerWorld {
    TestFolder folder;
    std::shared_ptr<RecordingLogBackend> log = std::make_shared<RecordingLogBackend>();
    std::shared_ptr<Logger> logger = std::make_shared<Logger>(Logger::Backends{log});
    std::shared_ptr<SingleSignOnIPC> singleSignOnIPC;
    std::shared_ptr<URLEventsListener> listener;

    ListenerWorld()
    {
        auto ipc = SingleSignOnIPC::open(folder.path() / "defaults");
        EXPECT_TRUE(ipc);
        if (ipc)
            singleSignOnIPC = *ipc;
        URLEventsListener::Collaborators parts;
        parts.singleSignOnIPC = singleSignOnIPC;
        parts.addon.forwarder = std::make_shared<DKAddonCommandsForwarder>(std::make_shared<RecordingPublisher>());
        parts.addon.serviceDomain = kDomain;
        parts.logger = logger;
        listener = std::make_shared<URLEventsListener>(parts);
    }

    std::string takeText()
    {
        logger->flush();
        auto text = log->text();
        log->takeMessages();
        return text;
    }
};

}  // namespace

TEST(URLEventsListener, LogsEachURLWithoutItsQueryAndOneErrorLineForARefusal)
{
    ListenerWorld world;
    EXPECT_EQ(world.listener->handler().handlers().size(), 2u);

    world.listener->handle(std::nullopt);
    world.listener->handle("not a url");
    EXPECT_EQ(world.takeText(), "");

    world.listener->handle("mailto:someone@example.com");
    world.listener->handle("nothing-but-text");
    auto text = world.takeText();
    EXPECT_NE(text.find("Handling url event {\"scheme\":\"mailto\",\"url\":\"mailto:someone@example.com\"}"), std::string::npos) << text;
    EXPECT_EQ(text.find("failed"), std::string::npos) << text;

    world.listener->handle("orvanecollab:%%%");
    text = world.takeText();
    EXPECT_NE(text.find("Handling url event failed"), std::string::npos) << text;
    EXPECT_NE(text.find("\"scheme\":\"orvanecollab\""), std::string::npos) << text;
    auto records = world.log->records();

    // The single-sign-on return: the code reaches the waiting login and never the log.
    ASSERT_TRUE(world.singleSignOnIPC->setPendingTransaction(std::string()));
    world.listener->handle("orvane://login/oauth/success?authentication_code=CODE-1234");
    text = world.takeText();
    EXPECT_EQ(world.singleSignOnIPC->singleSignOnCode(), std::optional<std::string>("CODE-1234"));
    EXPECT_EQ(text.find("CODE-1234"), std::string::npos) << text;
    EXPECT_NE(text.find("\"url\":\"orvane://login/oauth/success\""), std::string::npos) << text;
    EXPECT_EQ(text.find("failed"), std::string::npos) << text;

    world.listener->handle("orvane://login/elsewhere?authentication_code=CODE-5678");
    text = world.takeText();
    EXPECT_NE(text.find("Invalid URL path: /elsewhere"), std::string::npos) << text;
    EXPECT_EQ(text.find("CODE-5678"), std::string::npos) << text;
    world.listener->handle("orvane://login/oauth/success");
    EXPECT_NE(world.takeText().find("No auth code was found in URL"), std::string::npos);

    // Without a single sign-on channel every return is refused, in the same one log line.
    URLEventsListener::Collaborators parts;
    parts.logger = world.logger;
    URLEventsListener withoutChannel(parts);
    withoutChannel.handle("orvane://login/oauth/success?authentication_code=CODE-0");
    text = world.takeText();
    EXPECT_NE(text.find("Handling url event failed"), std::string::npos) << text;
    EXPECT_EQ(text.find("CODE-0"), std::string::npos) << text;
}

TEST(URLEventsForwarder, LaterStartHandsItsURLToTheRunningServerAndRefusesForeignEndpoints)
{
    TestFolder folder;
    TestIPCServer ipc(folder.path());
    ListenerWorld world;
    auto queue = DispatchQueue::createSerial("com.orvane.tests.urlEvents");
    auto callsDelegate = std::make_shared<URLEventsCallsDelegate>(world.listener, queue);
    ipc.dispatcher->setDelegate(callsDelegate, URLEventsCallsDelegate::kPrefix);
    auto locations = IPCLocations::underFolder(folder.path());

    // No ports file yet: the forwarder gives up at its limit.
    EXPECT_FALSE(URLEventsForwarder(locations, std::chrono::milliseconds(300)).forward({"orvane://x"}));

    ASSERT_TRUE(ipc.start());
    ipc.configuration->storePorts();
    ASSERT_TRUE(URLEventsForwarder(locations, std::chrono::seconds(20))
                    .forward({"orvane://login/oauth/success?authentication_code=CODE-9", "mailto:a@b"}));
    ASSERT_TRUE(waitFor([&] {
        world.logger->flush();
        return world.log->text().find("mailto:a@b") != std::string::npos;
    }));
    auto text = world.takeText();
    EXPECT_NE(text.find("\"url\":\"orvane://login/oauth/success\""), std::string::npos) << text;
    EXPECT_EQ(text.find("CODE-9"), std::string::npos) << text;

    // A ports file that names a socket outside the private runtime folder is not used.
    ASSERT_TRUE(writeFileAtomically(locations.applicationSupportFolder / "ipcPorts.json",
                                    nlohmann::json{{"api", "ipc://" + (folder.path() / "elsewhere-api").string()},
                                                   {"notifications", ipc.notifications}}.dump()));
    EXPECT_FALSE(URLEventsForwarder(locations, std::chrono::milliseconds(300)).forward({"orvane://x"}));
}

TEST(URIParser, DecodesEncodedTextAndEncodesTextThatIsNotAURL)
{
    struct Case {
        std::string text;
        std::optional<std::string> url;
    };
    const std::vector<Case> cases = {
        {"https://help.orvane.com/a?b=c", "https://help.orvane.com/a?b=c"},
        {"https%3A%2F%2Fhelp.orvane.com%2Fa", "https://help.orvane.com/a"},
        {"https://help.orvane.com/a b", "https://help.orvane.com/a%20b"},
        {"https://help.orvane.com/100%", "https://help.orvane.com/100%25"},  // a stray "%" cannot be decoded
        {"https://help.orvane.com/x#frag ment", "https://help.orvane.com/x%23frag%20ment"},
        {"", std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        EXPECT_EQ(URIParser::parse(testCase.text), testCase.url);
    }
}

TEST(FileURLs, ADocumentPathTravelsAsAFileURLAndComesBackWholeToTheOpenFileHandler)
{
    std::vector<std::string> opened;
    URLEventsListener::Collaborators parts;
    parts.logger = std::make_shared<Logger>(Logger::Backends{std::make_shared<RecordingLogBackend>()});
    parts.openFile = [&](const std::string& path) { opened.push_back(path); };
    URLEventsListener listener(std::move(parts));
    const std::string odd = std::string("/home/ann/Orvane/Drive/Q1 100% #1 ?\xff/Plan.docx");
    auto url = URLEventsListener::fileURL(odd);
    EXPECT_TRUE(URLEventsListener::looksLikeURL(url));
    EXPECT_TRUE(URLEventsListener::isParsableURL(url));
    listener.handle(url);
    // Refused: another machine's file, relative and dotted paths.
    listener.handle(std::string("file://elsewhere/home/ann/Plan.docx"));
    listener.handle(URLEventsListener::fileURL("/home/ann/../root/Plan.docx"));
    listener.handle(std::string("file:Plan.docx"));
    EXPECT_EQ(opened, std::vector<std::string>{odd});
}
