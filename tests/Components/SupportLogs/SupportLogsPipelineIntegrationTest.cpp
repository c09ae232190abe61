// Whole support-log runs against the fake cloud service over HTTP on 127.0.0.1: token, upload and e-mail
// requests as sent, the results of every failure along the chain, and what is left on disk.
#include <future>

#include "Components/SupportLogs/Pipeline/OVSupportLogsProviderBuilder.h"
#include "Components/SupportLogs/Pipeline/SupportLogsProvider.h"
#include "Components/SupportLogs/Collection/SupportLogDescriptorSets.h"
#include "Components/SupportLogs/Token/AnySupportTokenFetcher.h"
#include "Components/SupportLogs/Token/SpecificSupportTokenFetcher.h"
#include "Modules/Networking/APIClient/BackendProvider/SupportBackendConfiguration.h"
#include "Common/FileManager/DKFileManager.h"
#include "Common/Logger/DKDiagnosticLoggingConfiguration.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Common/UserInfo/HttpHeader.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/LoggingBackendMiddleware.h"
#include "Modules/Networking/APIClient/BackendService/Middleware/RequestIdentificationBackendMiddleware.h"
#include "tests/Components/SupportLogs/SupportLogsTestSupport.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/RecordingLogBackend.h"

using namespace std::chrono_literals;
using namespace supportlogs_test;
namespace fs = std::filesystem;

namespace {
constexpr auto kWait = 30s;  // bound of every wait for a run or a fetch
// The closing slash makes requestsTo treat this as a prefix, so one call finds the token requests
// of all devices; kMailPath has none and must match whole.
const std::string kTokenPath = "/rest/public/1.0/authservice/SupportTokenForLogUpload/";
const std::string kMailPath = "/rest/public/1.0/ClientSupportIssue/sendMailToSupport";

// The application's backend provider as far as support logs need it, over the fake cloud.
class FakeCloudBackendProvider : public OVBackendProvider {
public:
    FakeCloudBackendProvider(std::string baseURL, std::string userToken, std::shared_ptr<Logger> logger)
        : m_baseURL(std::move(baseURL)), m_userToken(std::move(userToken)), m_logger(std::move(logger))
    {
    }
    // The drive is ignored: whichever drive asks gets the cloud's address and the one user token,
    // so tests tell drives apart by the device id in the request path.
    std::shared_ptr<OVBackendService> backendForDrive(const Drive&) override
    {
        return make(m_baseURL, {{"Authorization", HttpHeader::authHeaderWithToken(m_userToken)}});
    }
    // Address and authorization come from the support token instead of the members, so an upload
    // reaches the fake cloud only if the token's domain leads back to it.
    std::shared_ptr<OVBackendService> supportBackendForDrive(const Drive& drive, const SupportToken& token) override
    {
        return make(SupportBackendConfiguration::baseURL(token),
                    SupportBackendConfiguration::headers({{"User-Agent", "test"}}, drive, token));
    }

private:
    std::shared_ptr<OVBackendService> make(const std::string& baseURL, HeaderMap headers)
    {
        auto configuration = std::make_shared<BackendConfiguration>(baseURL, std::move(headers), BackendType::cloud);
        std::vector<BackendMiddlewarePtr> chain{std::make_shared<RequestIdentificationBackendMiddleware>(),
                                                std::make_shared<LoggingBackendMiddleware>(m_logger)};
        return BackendFactory::backend(configuration, chain, m_logger);
    }

    std::string m_baseURL;
    std::string m_userToken;
    std::shared_ptr<Logger> m_logger;
};

class FixedDrives : public OVDrivesProvider {
public:
    explicit FixedDrives(std::vector<std::shared_ptr<const Drive>> drives) : m_drives(std::move(drives)) {}
    std::vector<std::shared_ptr<const Drive>> configuredDrives() const override { return m_drives; }

private:
    std::vector<std::shared_ptr<const Drive>> m_drives;
};

// The arguments show up in different places: the uuid names a drive's log folders, the device id
// ends its token request path, and the name also forms the mount path, "/mnt/Work" for "Work".
// User and domain are the same for all drives; the domain's first label, "acme", is what the
// upload header carries.
std::shared_ptr<const Drive> makeDrive(const std::string& name, const std::string& uuid, const std::string& device)
{
    return Drive::make(name, uuid, "/mnt/" + name, "/offline", "ann", "acme.example.invalid", "", device, "/", 7);
}

// Gives each test its own cloud, log and folders, since googletest builds a new fixture object per
// test. SetUp puts three log files in place; a test then places its faults, calls run, and looks
// at the requests the cloud recorded and at leftovers().
class SupportLogsPipeline : public testing::Test {
protected:
    void SetUp() override
    {
        auto cloud = fakecloud::FakeCloud::start({.root = m_temporary.path() / "cloud", .requireAuthorization = true});
        // A fatal failure here ends SetUp and makes googletest skip the test body, so no test goes
        // on to use a null m_cloud. TearDown still runs, and its reset does nothing on a null
        // pointer.
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        m_cloud->addUser("ann", "secret-password");
        m_userToken = m_cloud->issueAccessToken("ann");
        m_logBackend = std::make_shared<RecordingLogBackend>();
        m_logger = std::make_shared<Logger>(Logger::Backends{m_logBackend});
        m_backendProvider = std::make_shared<FakeCloudBackendProvider>(m_cloud->baseURL(), m_userToken, m_logger);
        m_locations.supportFolder = m_temporary.path() / "support";
        m_locations.reportsFolder = m_temporary.path() / "reports";
        m_locations.finderExtensionLogsFolder = m_temporary.path() / "extension" / "logs";
        m_drive = makeDrive("Work", "uuid-1", "device-1");
        // The folder is named after m_drive's uuid. writeFile creates the missing parents, and
        // with them the logs folder that leftovers() later opens.
        writeFile(m_locations.logsFolder() / DKDiagnosticLoggingConfiguration::kDiagnosticFolderName / "uuid-1" /
                  "diagnostic.log");
        writeFile(m_locations.logsFolder() / "OrvaneFS" / "uuid-1" / "fs.log");
        writeFile(m_locations.logsFolder() / "general_actions.log");
    }
    // The cloud goes while the logger and the temporary folder, which holds its root, still exist;
    // members are destroyed only after TearDown.
    void TearDown() override { m_cloud.reset(); }

    std::unique_ptr<OVSupportLogsProviderBuilder> builder(std::vector<std::shared_ptr<const Drive>> drives)
    {
        return std::make_unique<OVSupportLogsProviderBuilder>(m_backendProvider,
                                                              std::make_shared<FixedDrives>(std::move(drives)), "3.1.0",
                                                              "Debian GNU/Linux 12", m_locations, m_logger);
    }

    // Turns the asynchronous run into a call that returns its final error, or an empty optional on
    // success. The callback shares ownership of the promise, so the promise exists for as long as
    // the callback does. A run must report once: a second set_value would throw std::future_error.
    static std::optional<Error> run(OVSupportLogsProviderProtocol& provider, const std::string& message,
                                    const std::string& contact)
    {
        auto promise = std::make_shared<std::promise<std::optional<Error>>>();
        auto result = promise->get_future();
        provider.sendWithMessage(message, contact, [promise](std::optional<Error> error) { promise->set_value(error); });
        EXPECT_EQ(result.wait_for(kWait), std::future_status::ready);
        return result.get();
    }

    // A path that ends in a slash matches as a prefix, any other must be equal: kTokenPath finds
    // the request for "device-1", while "/uploadClientLog" finds just that path. The requests are
    // copied, so the result stays usable after clearRequests.
    std::vector<fakecloud::RecordedRequest> requestsTo(const std::string& path) const
    {
        std::vector<fakecloud::RecordedRequest> found;
        for (auto& request : m_cloud->requests())
            if (request.path == path || (path.ends_with("/") && request.path.starts_with(path)))
                found.push_back(request);
        return found;
    }

    // What the logs folder holds besides the collected logs.
    std::set<std::string> leftovers() const
    {
        // Looks at the top level only, so files below the collected folders do not count. An
        // unfinished cleanup shows up as the run's work folder or its .zip. directory_iterator
        // throws if the logs folder is missing.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_locations.logsFolder())) {
            std::string name = entry.path().filename().string();
            if (name != DKDiagnosticLoggingConfiguration::kDiagnosticFolderName && name != "OrvaneFS" &&
                name != "general_actions.log")
                names.insert(name);
        }
        return names;
    }

    TemporaryFolder m_temporary;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::string m_userToken;
    std::shared_ptr<RecordingLogBackend> m_logBackend;
    std::shared_ptr<Logger> m_logger;
    std::shared_ptr<FakeCloudBackendProvider> m_backendProvider;
    SupportLogsLocations m_locations;
    std::shared_ptr<const Drive> m_drive;
};
}

TEST_F(SupportLogsPipeline, ContactSupportPacksUploadsAndMailsTheLink)
{
    auto provider = builder({m_drive})->buildForContactSupport();
    auto error = run(*provider, "Uploads hang", "+15551234");
    ASSERT_FALSE(error) << error->message;

    auto tokenRequests = requestsTo(kTokenPath);
    ASSERT_EQ(tokenRequests.size(), 1u);
    EXPECT_EQ(tokenRequests[0].path, kTokenPath + "device-1");

    auto uploads = requestsTo("/uploadClientLog");
    ASSERT_EQ(uploads.size(), 1u);
    const auto& upload = uploads[0];
    auto authorization = upload.header("Authorization");
    ASSERT_TRUE(authorization);
    EXPECT_TRUE(authorization->starts_with("OAUTH oauth_token=st-")) << "the support token, not the user's";
    EXPECT_EQ(upload.header("X-Orvane-Cust-User"), "ann");
    EXPECT_EQ(upload.header("X-Orvane-Cust-Domain"), "acme");
    EXPECT_EQ(upload.header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(upload.header("Content-Length"), std::to_string(upload.body.size()));
    ASSERT_TRUE(upload.header("Last-Modified"));
    EXPECT_TRUE(upload.header("Last-Modified")->ends_with(" GMT"));
    // The bytes go through a scratch file because zipEntries opens a path. An unreadable archive
    // gives an empty set, so it fails at the contains checks below and not here.
    auto entries = zipEntriesOfBytes(upload.body, m_temporary.path() / "uploaded.zip");
    // A std::set is sorted, and a folder's name with its closing slash sorts before everything
    // inside it, as "logs/" before "logs/general_actions.log". The first entry is therefore the
    // archive's top folder, found without knowing its name. The test for an empty set avoids
    // dereferencing end().
    std::string root = entries.empty() ? "" : *entries.begin();
    EXPECT_TRUE(entries.contains(root + "diagnostics/uuid-1/diagnostic.log")) << "diagnostic logs are collected";
    EXPECT_TRUE(entries.contains(root + "OrvaneFS/uuid-1/fs.log"));
    EXPECT_TRUE(entries.contains(root + "general_actions.log"));

    auto mails = requestsTo(kMailPath);
    ASSERT_EQ(mails.size(), 1u);
    auto mail = nlohmann::json::parse(mails[0].body);
    EXPECT_EQ(mail["logFileLink"], m_cloud->baseURL() + "/supportlogs/1.zip");
    EXPECT_EQ(mail["logFilePath"], "/supportlogs/1.zip");
    EXPECT_EQ(mail["mailMessage"], "Uploads hang");
    EXPECT_EQ(mail["userContact"], "+15551234");
    EXPECT_EQ(mail["clientVersion"], "3.1.0");
    EXPECT_EQ(mail["clientUserEmail"], "ann@example.invalid");
    EXPECT_EQ(mails[0].header("Authorization"), authorization);

    EXPECT_TRUE(leftovers().empty()) << "work folder and archive are deleted";
    // Flushing comes before reading. Without it the first check could miss its message, and the
    // two absence checks could pass because a line holding a token had not arrived yet.
    m_logger->flush();
    std::string logs = m_logBackend->text();
    EXPECT_NE(logs.find("[Support] Sending email succeeded"), std::string::npos) << logs;
    // Skips the 18 characters of "OAUTH oauth_token=" and takes the next ten, so the searched text
    // starts with "st-" and leaves out the scheme. A log line that holds even this beginning of
    // the token fails the check.
    std::string supportToken = authorization->substr(std::string("OAUTH oauth_token=").size(), 10);
    EXPECT_EQ(logs.find(supportToken), std::string::npos) << "the support token never reaches a log: " << logs;
    EXPECT_EQ(logs.find(m_userToken), std::string::npos) << "the user's token never reaches a log";
}

TEST_F(SupportLogsPipeline, LogPullUploadsOneDriveAndSendsNoMail)
{
    // The builder gets no configured drives at all. The pull must still work, since its drive
    // comes as an argument and the token is fetched for that drive.
    auto logPullBuilder = builder({});
    auto first = logPullBuilder->buildForRemoteLogPullWithDrive(m_drive);
    auto uploader = logPullBuilder->logsUploader();
    auto archiver = logPullBuilder->archiver();
    auto second = logPullBuilder->buildForRemoteLogPullWithDrive(m_drive);
    EXPECT_NE(first, second);
    EXPECT_EQ(logPullBuilder->logsUploader(), uploader) << "providers of one builder share the uploader";
    EXPECT_EQ(logPullBuilder->archiver(), archiver);

    auto error = run(*first, "", "");
    ASSERT_FALSE(error) << error->message;
    ASSERT_EQ(requestsTo("/uploadClientLog").size(), 1u);
    EXPECT_TRUE(requestsTo(kMailPath).empty());
    auto entries = zipEntriesOfBytes(requestsTo("/uploadClientLog")[0].body, m_temporary.path() / "pulled.zip");
    std::string root = entries.empty() ? "" : *entries.begin();
    // A pull covers one drive, so its files lie directly in the folder of their kind; contact
    // support puts a level per drive between them, as in "diagnostics/uuid-1/diagnostic.log".
    EXPECT_TRUE(entries.contains(root + "diagnostics/diagnostic.log"));
    EXPECT_TRUE(entries.contains(root + "OrvaneFS/fs.log"));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(SupportLogsPipeline, UploadReplyWithoutLinkEndsTheRunAndDeletesTheArchive)
{
    // The status is 200, so only the missing logFileLink can stop the run. Unlike a failed token
    // fetch, this failure leaves no archive.
    m_cloud->addFault({.method = "POST", .path = "/uploadClientLog", .status = 200, .body = R"({"logFilePath":"/x"})"});
    // The provider is a temporary that lives to the end of this statement. run waits for the
    // callback inside it, so the provider is not released while the run is under way.
    auto error = run(*builder({m_drive})->buildForContactSupport(), "m", "c");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "DecodingError");
    EXPECT_NE(error->message.find("logFileLink"), std::string::npos);
    EXPECT_TRUE(requestsTo(kMailPath).empty());
    EXPECT_TRUE(leftovers().empty());
    m_logger->flush();
    EXPECT_NE(m_logBackend->text().find("[Support] Uploading logs failed"), std::string::npos);
}

struct MailFailureCase {
    int status;
    const char* body;
    const char* expected;
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in testing::Test a second
// time, which the base fixture already derives from.
class SupportLogsMailFailure : public SupportLogsPipeline, public testing::WithParamInterface<MailFailureCase> {};

TEST_P(SupportLogsMailFailure, UnsuccessfulMailReplyEndsTheRunWithTheServiceMessage)
{
    m_cloud->addFault({.method = "POST", .path = kMailPath, .status = GetParam().status, .body = GetParam().body});
    auto error = run(*builder({m_drive})->buildForContactSupport(), "m", "c");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, GetParam().expected);
}

// A text under "message" is passed on after the fixed prefix; a number, as in {"message":7}, or a
// missing key gives "Unknown error". The cases are named by status, such as "Status400", so two
// with the same status would clash, as googletest requires unique names.
INSTANTIATE_TEST_SUITE_P(Cases, SupportLogsMailFailure,
                         testing::Values(MailFailureCase{400, R"({"message":"Mailbox full"})",
                                                         "Sending email failed: Mailbox full"},
                                         MailFailureCase{403, R"({"message":7})", "Sending email failed: Unknown error"},
                                         MailFailureCase{404, "{}", "Sending email failed: Unknown error"}),
                         [](const auto& info) { return "Status" + std::to_string(info.param.status); });

TEST_F(SupportLogsPipeline, MailReplyWithASuccessStatusSucceedsWhateverItsBody)
{
    // The body has the same "message" key that supplies the error text in the failure cases; with
    // status 202 it must not turn into an error.
    m_cloud->addFault({.method = "POST", .path = kMailPath, .status = 202, .body = R"({"message":"queued"})"});
    EXPECT_FALSE(run(*builder({m_drive})->buildForContactSupport(), "m", "c"));
}

TEST_F(SupportLogsPipeline, WithoutASupportTokenTheRunFailsAndTheArchiveStays)
{
    // The star covers both device ids, so neither drive gets a token. Two recorded requests then
    // mean that each drive was tried once.
    m_cloud->addFault({.method = "GET", .path = kTokenPath + "*", .status = 500});
    auto error = run(*builder({m_drive, makeDrive("Home", "uuid-2", "device-2")})->buildForContactSupport(), "m", "c");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "No authorized drive to fetch support token for");
    EXPECT_EQ(requestsTo(kTokenPath).size(), 2u);
    EXPECT_TRUE(requestsTo("/uploadClientLog").empty());
    // Packing comes before the token fetch, so the archive already exists when the run fails. A
    // single leftover entry also shows that the work folder is gone.
    auto left = leftovers();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left.begin()->starts_with("orvane_drive_logs_") && left.begin()->ends_with(".zip")) << *left.begin();
}

TEST_F(SupportLogsPipeline, AnyDriveFetcherTakesTheFirstDriveThatGetsADecodableToken)
{
    // Each drive meets a different outcome: A gets a status 500, B a 200 whose body lacks
    // access_token, C the cloud's regular token. The fetcher has to go past both failures and
    // return C together with its token.
    std::vector<std::shared_ptr<const Drive>> drives = {makeDrive("A", "u-a", "dev-a"), makeDrive("B", "u-b", "dev-b"),
                                                        makeDrive("C", "u-c", "dev-c")};
    m_cloud->addFault({.method = "GET", .path = kTokenPath + "dev-a", .status = 500});
    m_cloud->addFault({.method = "GET",
                       .path = kTokenPath + "dev-b",
                       .status = 200,
                       .body = R"({"clientUserName":"ann","clientUserEmail":"e","domain":"http://127.0.0.1:1"})"});
    auto fetch = [&](std::shared_ptr<SupportTokenFetcherProtocol> fetcher) {
        auto promise = std::make_shared<std::promise<Expected<SupportMetadata>>>();
        auto future = promise->get_future();
        fetcher->fetchSupportToken([promise](Expected<SupportMetadata> result) { promise->set_value(result); });
        EXPECT_EQ(future.wait_for(kWait), std::future_status::ready);
        return future.get();
    };
    auto result = fetch(std::make_shared<AnySupportTokenFetcher>(std::make_shared<FixedDrives>(drives), m_backendProvider));
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result->drive->driveName, "C");
    EXPECT_TRUE(result->token.accessToken().starts_with("st-"));

    m_cloud->clearRequests();
    auto none = fetch(std::make_shared<AnySupportTokenFetcher>(std::make_shared<FixedDrives>(
                                                                   std::vector<std::shared_ptr<const Drive>>{}),
                                                               m_backendProvider));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().domain, SupportTokenError::kDomain);
    EXPECT_TRUE(m_cloud->requests().empty()) << "no drive, no request";

    // Now C fails too, and the error is the summary for all drives, not that of the last request.
    m_cloud->addFault({.method = "GET", .path = kTokenPath + "*", .status = 503});
    auto allFailing = fetch(std::make_shared<AnySupportTokenFetcher>(std::make_shared<FixedDrives>(drives), m_backendProvider));
    ASSERT_FALSE(allFailing);
    EXPECT_EQ(allFailing.error().message, "No authorized drive to fetch support token for");

    // With one given drive there is nothing to fall back on, so the error keeps the backend's
    // domain.
    auto specific = fetch(std::make_shared<SpecificSupportTokenFetcher>(drives[0], m_backendProvider));
    ASSERT_FALSE(specific);
    EXPECT_EQ(specific.error().domain, OVBackendError::domain) << "the request's own error, not noDrives";
}

namespace {
// Hands out a real token after removing every packed archive, as if it vanished meanwhile; or holds the
// completion back until the test releases it.
class InterferingFetcher : public SupportTokenFetcherProtocol {
public:
    InterferingFetcher(std::shared_ptr<SupportTokenFetcherProtocol> real, fs::path logsFolder, bool holdBack)
        : m_real(std::move(real)), m_logsFolder(std::move(logsFolder)), m_holdBack(holdBack)
    {
    }
    // Called by the run after packing, which is why there is a .zip to remove. In hold-back mode
    // nothing is removed and m_real is not asked; the completion just waits in held.
    void fetchSupportToken(Completion completion) override
    {
        if (m_holdBack) {
            held = std::move(completion);
            return;
        }
        for (const auto& entry : fs::directory_iterator(m_logsFolder))
            if (entry.path().extension() == ".zip")
                fs::remove(entry.path());
        m_real->fetchSupportToken(std::move(completion));
    }
    // Empty until fetchSupportToken is called in hold-back mode, so testing it tells whether the
    // run has reached the token step.
    Completion held;

private:
    std::shared_ptr<SupportTokenFetcherProtocol> m_real;
    fs::path m_logsFolder;
    bool m_holdBack;
};
}

TEST_F(SupportLogsPipeline, VanishedArchiveAndReleasedProviderEndTheRunWithAnError)
{
    // Assembles the provider by hand, since the fetcher is the part to replace; uploader, archiver
    // and mail sender still come from the real builder.
    auto makeProvider = [&](std::shared_ptr<SupportTokenFetcherProtocol> fetcher) {
        auto fileManager = std::make_shared<DKFileManager>();
        auto shared = builder({m_drive});
        return std::make_shared<SupportLogsProvider>(
            std::make_shared<FetchSupportTokenStep>(fetcher, m_logger),
            std::make_shared<UploadLogsStep>(fileManager, shared->logsUploader(), m_logger),
            std::make_shared<SendEmailStep>(shared->emailSender(), m_logger),
            std::make_shared<PrepareLogsStep>(
                std::make_shared<SupportLogsPreparator>(SupportLogDescriptorSets::contactSupportSet(m_locations),
                                                        std::vector<std::string>{".DS_Store"}, fileManager),
                shared->archiver(), fileManager, m_logger),
            [] { return std::chrono::system_clock::now(); }, m_locations.logsFolder());
    };
    auto real = std::make_shared<SpecificSupportTokenFetcher>(m_drive, m_backendProvider);

    auto vanishing = makeProvider(std::make_shared<InterferingFetcher>(real, m_locations.logsFolder(), false));
    auto error = run(*vanishing, "m", "c");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "The log file to upload does not exist");
    EXPECT_TRUE(requestsTo("/uploadClientLog").empty());

    // The test keeps its own reference to the fetcher, so held stays callable after the provider
    // is gone.
    auto holding = std::make_shared<InterferingFetcher>(real, m_locations.logsFolder(), true);
    auto released = makeProvider(holding);
    // The outer optional says whether the callback ran, the inner one is the error it was given. A
    // single optional could not tell a successful run from a callback that never came.
    std::optional<std::optional<Error>> outcome;
    released->sendWithMessage("m", "c", [&](std::optional<Error> result) { outcome = result; });
    ASSERT_TRUE(holding->held) << "packing ran synchronously and the token was asked for";
    // Drops the test's only reference to the provider while the token is still pending. The checks
    // after the next call follow without a wait, so the error has to arrive during that call.
    released.reset();
    holding->held(SupportMetadata{m_drive, SupportToken("ann", "e", m_cloud->baseURL(), "st-x")});
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(*outcome) << "an abandoned run is not reported as sent";
    EXPECT_EQ((*outcome)->domain, SupportLogsProvider::kErrorDomain);
}
