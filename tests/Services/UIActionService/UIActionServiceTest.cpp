// The UI-action service as the IPC server drives it: each "uiaction_" call through the service's dispatch,
// the requester's real backend against the fake cloud, and recording stand-ins of the clipboard, the
// notifications, the browser, the alerts and the search window.
#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendService/BackendFactory.h"
#include "Services/UIActionService/DKUIActionServiceFactory.h"
#include "tests/Services/UIActionService/UIActionTestSupport.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace uiactiontest;

// Stands in for the lookup of an item's cloud id. One path has an id and any other path gives
// nullopt, so the direct link test can drive both outcomes. The drive and the last argument are
// ignored, so an answer depends on the path text alone.
class Identifiers final : public DKUIActionItemIdentifiers {
public:
    std::optional<std::string> itemIdForPath(const Drive&, const std::string& path, bool) override
    {
        if (path == "/Docs/plan.txt")
            return std::string("4711");
        return std::nullopt;
    }
};

// Builds a new service, fake cloud and set of recorders for each test, so counts of lines and
// requests start at zero. Tests act through call() and then read m_presenter, m_cloud or m_log to
// see what the action did.
class UIActionServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders have to exist before the next line, because an ofstream creates a file but
        // not its parent directories. Plans is the folder that the refusal cases ask a link for.
        std::filesystem::create_directories(m_folder.path() / "cloud" / "Docs" / "Plans");
        std::ofstream(m_folder.path() / "cloud" / "Docs" / "plan.txt") << "plan";
        auto cloud = fakecloud::FakeCloud::start(fakecloud::Options{m_folder.path() / "cloud"});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null m_cloud, and the dereference below happens only when there is a value.
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        // The one mounted drive. Its host cloud.example shows up in direct links, while requests
        // go to the fake cloud's own base URL through Backends, so the two hosts can be told apart
        // in the expectations.
        m_drives->drives.push_back(Drive::make("Demo", "drive-1", "/mnt/Demo", "/off/Demo", "jo", "cloud.example", "",
                                               "device", "/", 1));
        DKUIActionServiceFactory::Parts parts;
        // Needs m_cloud to be set already, since the backends are built from the address of the
        // running fake cloud.
        parts.service.requester = DKUIActionsRequester::create(std::make_shared<Backends>(m_cloud->baseURL()), m_monitor);
        parts.service.drivesSource = m_drives;
        // The same recorder also serves as the pasteboard here and as the search presenter below.
        // All output therefore lands in one list, which lets a test check that the clipboard line
        // comes before its notification.
        parts.service.presenter = m_presenter;
        parts.service.pasteboard = m_presenter;
        parts.service.itemIdentifiers = std::make_shared<Identifiers>();
        parts.service.logger = std::make_shared<Logger>(Logger::Backends{m_log});
        parts.searchPresenter = m_presenter;
        // Reads the level when it is called instead of copying it now, so a test can change
        // m_logLevel after the service is built. It captures the fixture, so it must not be called
        // once the fixture is gone.
        parts.logLevel = [this] { return m_logLevel.load(); };
        m_service = DKUIActionServiceFactory::uiActionService(std::move(parts));
    }

    // Returns nullopt when the service refuses a call. The error it fills in is dropped, so tests
    // can tell a refusal from an answer but not why it was refused.
    std::optional<nlohmann::json> call(const std::string& method, const nlohmann::json& params)
    {
        std::optional<Error> error;
        return m_service->didReceiveCall(method, params, error);
    }
    // Polls, because a record may be written after the presenter line a test has already waited
    // for. It searches the whole log text, so an earlier record with the same message satisfies it
    // too.
    bool waitForLog(const std::string& message) const
    {
        return waitFor([&] { return m_log->text().find(message) != std::string::npos; }, kTimeout);
    }

    TemporaryFolder m_folder;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::shared_ptr<Monitor> m_monitor = std::make_shared<Monitor>();
    std::shared_ptr<Presenter> m_presenter = std::make_shared<Presenter>();
    std::shared_ptr<Drives> m_drives = std::make_shared<Drives>();
    std::shared_ptr<RecordingLogBackend> m_log = std::make_shared<RecordingLogBackend>();
    std::atomic<int> m_logLevel{400};
    // Declared last and so destroyed first: the fixture gives up its service before the log level,
    // the recorders, the cloud and the folder go away.
    std::shared_ptr<DKUIActionService> m_service;
};

const nlohmann::json kOk = {{"status", "ok"}};

// One call and whether it gets a reply. The parameters are JSON text, parsed in the loop, so a row
// can leave out a key or give it the wrong type.
struct ReplyCase {
    const char* method;
    const char* params;
    bool accepted;
};

// The refused rows each break one thing: an unknown or empty drive id, a missing path or type, a
// type that is a string, an empty list, "path" where "paths" is needed, or a method that is not
// answered. The number 1 does pass as a type, while "no" does not.
TEST_F(UIActionServiceTest, AnswersOnlyCallsWithAMountedDriveAndTheirValues)
{
    const ReplyCase cases[] = {
        {"uiaction_copy_link_action", R"({"driveId": "drive-2", "path": "/Docs/plan.txt", "type": false})", false},
        {"uiaction_copy_link_action", R"({"driveId": "drive-1", "type": false})", false},
        {"uiaction_copy_link_action", R"({"driveId": "drive-1", "path": "/Docs/plan.txt"})", false},
        {"uiaction_copy_link_action", R"({"driveId": "drive-1", "path": "/Docs/plan.txt", "type": "no"})", false},
        {"uiaction_view_in_cloud_action", R"({"driveId": "", "path": "/Docs", "type": true})", false},
        {"uiaction_share_action", R"({"driveId": "drive-1", "paths": [], "type": false})", false},
        {"uiaction_share_action", R"({"driveId": "drive-1", "path": "/Docs/plan.txt", "type": false})", false},
        {"uiaction_search_in_folder_action", R"({"driveId": "drive-1"})", false},
        {"uiaction_search_everywhere", R"({"driveId": "drive-1", "path": "/Docs"})", false},
        {"uiaction_search_in_folder_action", R"({"driveId": "drive-1", "path": "/Docs"})", true},
        {"uiaction_view_in_cloud_action", R"({"driveId": "drive-1", "path": "/Docs", "type": 1})", true},
    };
    for (const auto& testCase : cases) {
        auto reply = call(testCase.method, nlohmann::json::parse(testCase.params));
        EXPECT_EQ(reply.has_value(), testCase.accepted) << testCase.method << " " << testCase.params;
        // A refused call has no reply to dereference, and the EXPECT above does not stop the test
        // when it fails.
        if (reply) {
            EXPECT_EQ(*reply, kOk) << testCase.method;
        }
    }
    // Only the two accepted calls reached anything: the search window, and one view request.
    EXPECT_TRUE(m_presenter->waitForLines(2));
    // The view call had type 1 and went to the folder address, so the number was taken as true.
    EXPECT_EQ(m_cloud->requestsTo("/rest/public/navigate/services/folder").size(), 1u);
    EXPECT_EQ(m_cloud->requestsTo("/api/v1/links").size(), 0u);
    auto lines = m_presenter->lines();
    // Searched for instead of indexed, because the search line and the line of the view request
    // may arrive in either order.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "search drive-1 /Docs"), lines.end());
}

TEST_F(UIActionServiceTest, CopyLinkPutsTheLinkOnTheClipboardAndTellsWhoHasAccess)
{
    auto reply = call("uiaction_copy_link_action", {{"driveId", "drive-1"}, {"path", "/Docs/plan.txt"}, {"type", false}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, kOk);
    // The "ok" reply only says that the call was accepted, as refused links get it too. The
    // outcome comes later through the presenter, so the test waits for it.
    ASSERT_TRUE(m_presenter->waitForLines(2));
    auto lines = m_presenter->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("clipboard " + m_cloud->baseURL() + "/l/")) << lines[0];
    EXPECT_EQ(lines[1], "notify Link copied to clipboard. | Anyone will have access.");
    auto requests = m_cloud->requestsTo("/api/v1/links", "POST");
    ASSERT_EQ(requests.size(), 1u);
    // Compared as parsed JSON, so the order of keys does not matter. The call's type false has
    // become "file" here.
    EXPECT_EQ(nlohmann::json::parse(requests[0].body),
              (nlohmann::json{{"path", "/Docs/plan.txt"}, {"type", "file"}, {"useDefaultSettings", true}}));
    EXPECT_TRUE(waitForLog("Success calling UIAction."));
}

TEST_F(UIActionServiceTest, CopyLinkOfAProtectedLinkCopiesNameAndPassword)
{
    // This canned answer takes the place of the fake cloud's own, which gives the test a known
    // password, address and click limit to look for.
    m_cloud->addFault({.method = "POST", .path = "/api/v1/links", .status = 200,
                       .body = R"({"links": [{"url": "https://cloud.example/l/9"}], "password": "Tr0ub4dor",
                                   "accessibility": "password", "expiry_clicks": 3})"});
    ASSERT_TRUE(call("uiaction_copy_link_action", {{"driveId", "drive-1"}, {"path", "/Docs/plan.txt"}, {"type", false}}));
    ASSERT_TRUE(m_presenter->waitForLines(2));
    auto lines = m_presenter->lines();
    // A protected link is copied as three lines, the file name, the password and the address,
    // where an open link is copied as the bare address.
    EXPECT_EQ(lines[0], "clipboard plan.txt\nPassword: Tr0ub4dor\nhttps://cloud.example/l/9");
    EXPECT_EQ(lines[1], "notify Copied to clipboard. | Anyone with this password will have access. The link will expire after 3 clicks.");
    // The password never reaches the log.
    ASSERT_TRUE(waitForLog("Success calling UIAction."));
    // Checked once the success record is in; before that, the absence of the password would prove
    // nothing.
    EXPECT_EQ(m_log->text().find("Tr0ub4dor"), std::string::npos);
}

// One answer of the cloud and the text the user should see for it. isFolder picks both the path
// and the call's type, and shown is the part after "notify link failed | ".
struct RefusalCase {
    const char* name;
    int status;
    const char* body;
    bool isFolder;
    const char* shown;
};

// The status alone does not decide the text: the three 403 rows give three messages, chosen by the
// code found under "errors" or "inputErrors". A 200 also counts as a failure when it has no links
// or when its settings do not decode.
TEST_F(UIActionServiceTest, ARefusedLinkIsExplainedByItsReason)
{
    const RefusalCase cases[] = {
        {"unknown item", 404, "{}", false, "This file or folder isn't available yet."},
        {"no permission on a folder", 403, R"({"errors": [{"code": "INSUFFICIENT_PERMISSION_ON_FILE"}]})", true,
         "You don't have permissions to create links for this folder."},
        {"sharing disabled", 403, R"({"inputErrors": {"a": [{"code": "LINKS_NOACCESSTYPEALLOWED"}]}})", false,
         "File link sharing is disabled for this account."},
        {"unknown code", 403, R"({"errors": [{"code": "NOPE"}]})", false, "Please try again later."},
        {"recipients required", 400, "{}", true,
         "Your account requires folder link to have specific recipients. Please use 'Share' to create links."},
        {"no links in the reply", 200, R"({"links": [], "accessibility": "anyone"})", false, "Please try again later."},
        {"settings that do not decode", 200, R"({"links": [{"url": "https://l/1"}], "accessibility": 3})", false,
         "Please try again later."},
        {"server error", 500, "{}", false, "Please try again later."},
    };
    size_t expected = 0;
    for (const auto& testCase : cases) {
        // Without this, the fault of the previous row could still answer this row's request.
        m_cloud->clearFaults();
        m_cloud->addFault({.method = "POST", .path = "/api/v1/links", .status = testCase.status, .body = testCase.body});
        auto path = testCase.isFolder ? "/Docs/Plans" : "/Docs/plan.txt";
        ASSERT_TRUE(call("uiaction_copy_link_action", {{"driveId", "drive-1"}, {"path", path}, {"type", testCase.isFolder}}))
            << testCase.name;
        // Each row adds one line, so the third row waits for three lines in total. Only then is
        // back() sure to belong to this row and not to the one before it.
        ASSERT_TRUE(m_presenter->waitForLines(++expected)) << testCase.name;
        EXPECT_EQ(m_presenter->lines().back(), std::string("notify link failed | ") + testCase.shown) << testCase.name;
    }
    // Each of the eight rows must leave one failure record at level 200 that carries an error. The
    // count is polled because the last record may follow its notification.
    EXPECT_TRUE(waitFor([&] {
        auto records = m_log->records();
        return std::count_if(records.begin(), records.end(), [](const auto& record) {
                   return record.message == "Failure while calling UIAction." && record.level == 200 &&
                          record.params.contains("error");
               }) == static_cast<long>(std::size(cases));
    }, kTimeout));
}

TEST_F(UIActionServiceTest, WithoutAConnectionEveryActionAsksToGoOnlineAndSendsNothing)
{
    // Set before the first call, so that each of the three actions finds the connection down.
    m_monitor->connected = false;
    EXPECT_EQ(call("uiaction_copy_link_action", {{"driveId", "drive-1"}, {"path", "/Docs/plan.txt"}, {"type", false}}), kOk);
    EXPECT_EQ(call("uiaction_share_action", {{"driveId", "drive-1"}, {"paths", {"/Docs/plan.txt"}}, {"type", false}}), kOk);
    EXPECT_EQ(call("uiaction_copy_direct_link_action", {{"driveId", "drive-1"}, {"path", "/Docs/plan.txt"}, {"type", false}}),
              kOk);
    // Reported before the calls returned.
    EXPECT_EQ(m_presenter->lines(), (std::vector<std::string>{"notify go online", "notify go online", "notify go online"}));
    EXPECT_TRUE(m_cloud->requests().empty());
}

TEST_F(UIActionServiceTest, ViewAndShareOpenTheCloudsPageOrExplainTheFailure)
{
    ASSERT_TRUE(call("uiaction_view_in_cloud_action", {{"driveId", "drive-1"}, {"path", "/Docs/plan.txt"}, {"type", false}}));
    ASSERT_TRUE(m_presenter->waitForLines(1));
    EXPECT_TRUE(m_presenter->lines()[0].starts_with("open " + m_cloud->baseURL() + "/navigate/preview?path="))
        << m_presenter->lines()[0];

    // The inner braces make "paths" a JSON array with one element, which the share action needs in
    // place of a single "path".
    ASSERT_TRUE(call("uiaction_share_action", {{"driveId", "drive-1"}, {"paths", {"/Docs/plan.txt"}}, {"type", false}}));
    ASSERT_TRUE(m_presenter->waitForLines(2));
    EXPECT_TRUE(m_presenter->lines()[1].starts_with("open " + m_cloud->baseURL() + "/navigate/share")) << m_presenter->lines()[1];
    auto shares = m_cloud->requestsTo("/rest/public/navigate/services/share");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_NE(shares[0].body.find("plan.txt"), std::string::npos) << shares[0].body;

    // A page that is not https (nor loopback http) is not handed to the browser.
    m_cloud->addFault({.path = "/rest/public/navigate/services/preview", .status = 303, .times = 1,
                       .headers = {{"Location", "http://cloud.example/page"}}});
    // 200 instead of 303 is a failure; so is 404.
    m_cloud->addFault({.path = "/rest/public/navigate/services/folder", .status = 200, .times = 1});
    // Each of the three faults sits on a different address, so the calls below can overlap and
    // each still meets its own fault.
    m_cloud->addFault({.path = "/rest/public/navigate/services/share", .status = 404, .times = 1});
    ASSERT_TRUE(call("uiaction_view_in_cloud_action", {{"driveId", "drive-1"}, {"path", "/Docs/plan.txt"}, {"type", false}}));
    ASSERT_TRUE(call("uiaction_view_in_cloud_action", {{"driveId", "drive-1"}, {"path", "/Docs"}, {"type", true}}));
    ASSERT_TRUE(call("uiaction_share_action", {{"driveId", "drive-1"}, {"paths", {"/Docs/plan.txt"}}, {"type", false}}));
    // Two lines are there from the first half and two more are expected, although three calls
    // follow: one of the two view calls ends without an alert.
    ASSERT_TRUE(m_presenter->waitForLines(4));
    ASSERT_TRUE(waitForLog("Failure while calling UIAction."));
    auto lines = m_presenter->lines();
    ASSERT_EQ(lines.size(), 4u);
    // The two alerts may come in either order, so only the part after the first two lines is
    // sorted. "Unable to share" then precedes "Unable to view".
    std::sort(lines.begin() + 2, lines.end());
    EXPECT_EQ(lines[2], "alert Unable to share. | This file or folder isn't available yet.");
    EXPECT_EQ(lines[3], "alert Unable to view in cloud. | Please try again later.");
}

TEST_F(UIActionServiceTest, DirectLinkNamesTheItemsCloudIdOrReportsItMissing)
{
    ASSERT_TRUE(call("uiaction_copy_direct_link_action", {{"driveId", "drive-1"}, {"path", "/Docs/plan.txt"}, {"type", false}}));
    ASSERT_TRUE(call("uiaction_copy_direct_link_action", {{"driveId", "drive-1"}, {"path", "/Docs/gone.txt"}, {"type", false}}));
    // Read without waiting: both results are recorded by the time the calls return. The id 4711
    // comes from Identifiers and the host from the drive, so no request to the cloud is needed.
    EXPECT_EQ(m_presenter->lines(), (std::vector<std::string>{"clipboard https://cloud.example/navigate/file/4711",
                                                              "notify direct link",
                                                              "notify direct link failed | This file or folder isn't available yet."}));
    EXPECT_TRUE(m_cloud->requests().empty());
}

TEST_F(UIActionServiceTest, ExtensionGetsItsTextsLogLevelAndNoIntegrationsWithoutDefinitions)
{
    auto pack = call("uiaction_load_language_pack", nullptr);
    ASSERT_TRUE(pack);
    // Pins the number of texts, so adding one to the language pack or removing one means changing
    // this number.
    EXPECT_EQ((*pack)["finderExtensionLanguagePack"].size(), 23u);
    EXPECT_EQ(call("uiaction_load_loglevel", nlohmann::json::object()), (nlohmann::json{{"level", 400}}));
    // Changed on the running fixture to show that the level is asked for on each call and not kept
    // from the first.
    m_logLevel = 500;
    EXPECT_EQ(call("uiaction_load_loglevel", nlohmann::json::object()), (nlohmann::json{{"level", 500}}));
    // No definitions were fetched: no partner action is listed, and an action without its entry is refused.
    EXPECT_EQ(call("uiaction_load_integration_actions", {{"driveId", "drive-1"}, {"selectedItems", {"/Docs/plan.txt"}}}),
              (nlohmann::json{{"partnerIntegrationActions", nlohmann::json::array()}}));
    for (const char* method : {"uiaction_integration_action", "uiaction_collaboration_action"})
        EXPECT_FALSE(call(method, {{"driveId", "drive-1"}, {"selectedItems", {"/Docs/plan.txt"}}})) << method;
}

// A new service is stopped, and the other tests never start it, so answering calls does not depend
// on this state. The test ends with the service running, which means teardown also covers
// destroying a started one.
TEST_F(UIActionServiceTest, StartAndStopRefuseTheStateTheyAreIn)
{
    EXPECT_EQ(m_service->status(), DKUIActionService::ServiceStatus::stopped);
    auto stopped = m_service->stop();
    // Stops the test if stop() succeeded, because error() may be read only from a result that
    // holds one.
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().message, "Service is already stopped.");
    EXPECT_EQ(stopped.error().domain, "com.orvane.services.uiaction.error");
    ASSERT_TRUE(m_service->start());
    auto running = m_service->start();
    ASSERT_FALSE(running);
    EXPECT_EQ(running.error().message, "Service is already running.");
    EXPECT_EQ(m_service->status(), DKUIActionService::ServiceStatus::running);
}

TEST(UIActionServiceAddresses, OpensOnlyHttpsOrLoopbackPages)
{
    // The host is compared whole, so 127.0.0.1.evil.example is not loopback although it begins
    // like it. Https alone is not enough either: user data before the host or a host that starts
    // with a dash is refused, as is an empty address.
    const std::pair<const char*, bool> cases[] = {
        {"https://cloud.example/navigate/1", true},
        {"http://127.0.0.1:8080/navigate", true},
        {"http://localhost/x", true},
        {"http://cloud.example/navigate", false},
        {"http://127.0.0.1.evil.example/", false},
        {"https://user:pw@cloud.example/", false},
        {"javascript://alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://-option", false},
        {"", false},
    };
    for (const auto& [address, openable] : cases)
        EXPECT_EQ(DKUIActionService::isOpenableAddress(address), openable) << address;
}

}  // namespace
