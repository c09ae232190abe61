// The daemons' "filesystem" calls as the application answers them, over the real IPC server and a real
// client socket: notifications decoded and posted to a notification daemon on the session bus (a
// notification that does not decode is not), alerts shown without holding the reply, status changes
// answered before a slow connector has done and a rejected authentication signed in again with the stored
// account unless the remote actions, asked once, hold a wipe of that account; and the notification
// model's JSON form and factories.
#include <gtest/gtest.h>

#include <future>

#include "App/FileSystemInfo/DKFileSystemInfoService.h"
#include "App/Notifications/UserNotification.h"
#include "App/Notifications/UserNotificationCenter.h"
#include "Locking/FileLock.h"
#include "Platform/Text/Base64.h"
#include "tests/App/support/FakeNotificationDaemon.h"
#include "tests/Services/DrivesService/DrivesIPCTestSupport.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

namespace {

const nlohmann::json kOk = {{"status", "ok"}};

// Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value. A
// failed encoding is recorded with its description, and the caller goes on with a null value.
nlohmann::json encoded(const UserNotification& notification)
{
    auto form = notification.encode();
    EXPECT_TRUE(form) << (form ? "" : form.error().description());
    return form ? *form : nlohmann::json();
}

// Records the calls it is given and answers {"status": "ok"}.
class RecordingStatusDelegate final : public OrvaneDriveServerDelegate {
public:
    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>&) override
    {
        // The status work runs on a queue of its own while the test polls the calls from its
        // thread, so both sides take this mutex.
        std::lock_guard lock(mutex);
        calls.emplace_back(method, params);
        return kOk;
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, nlohmann::json>> calls;
};

// The application's server with the "filesystem" service, and a daemon's client connected to it.
struct FileSystemInfoWorld {
    // The order of the members matters: the server is built from the folder's path, so the folder
    // must come first. Destruction runs the other way, with the client gone before the server and
    // the folder removed last.
    TemporaryFolder folder{"orvane-fsinfo"};
    TestIPCServer ipc{folder.path()};
    std::shared_ptr<RecordingStatusDelegate> statusDelegate = std::make_shared<RecordingStatusDelegate>();
    // Passed to the service as its main queue. Being serial and held here, it can be drained by a
    // test with an empty sync().
    DispatchQueuePtr queue = DispatchQueue::createSerial("com.orvane.tests.fileSystemInfo.main");
    std::shared_ptr<OrvaneDriveClient> client;

    // Registers the service on the dispatcher before the server starts, so the first call already
    // finds its handlers. Returns false if the server does not start or no client connects.
    // Without a reauthentication argument the service gets one with empty functions, so tests that
    // leave it out send no rejected authentication.
    bool start(std::shared_ptr<UserNotificationCenter> center, DKFileSystemAlertPresenter presenter,
               DKFileSystemReauthentication reauthentication = {})
    {
        DKFileSystemInfoServiceFactory::fileSystemInfoServiceWithServerCallbacksDispatcher(
            ipc.dispatcher, statusDelegate, std::move(center), std::move(presenter), queue, std::move(reauthentication));
        if (!ipc.start())
            return false;
        client = ipc.connectClient();
        return client != nullptr;
    }
    // Needs a start() that returned true, because the client is null until then. The result is
    // empty when the service gives no answer.
    std::optional<nlohmann::json> call(const std::string& method, const nlohmann::json& params)
    {
        return callAndWait(*client, method, params);
    }
};

}  // namespace

TEST(UserNotificationJSON, EncodesExactlyTheThreeKeysAndDecodesBackEqual)
{
    auto skipped = UserNotification::unableToSyncFilesWithNumberOfSkippedFiles(3);
    auto form = encoded(skipped);
    // The user information is compared as the encoding of one exact text, so added whitespace in
    // the inner JSON would fail here as well as a changed key.
    EXPECT_EQ(form, (nlohmann::json{{"title", "Unable to sync 3 files."},
                                    {"body", "View skipped files for details."},
                                    {"userInfo", Base64::encode(R"({"notificationType":"skippedFiles"})")}}));
    // Covers the ordinary form, the emptiest one (two empty texts and an empty object), and one
    // with non-ASCII letters, quotes, a line break and a nested array, which need escaping on the
    // way out and back.
    for (const auto& notification :
         {skipped, UserNotification{"", "", nlohmann::json::object()},
          UserNotification{"Tïtle \"q\"", "line\nbreak", {{"notificationRedirectPath", "https://help.orvane.com/a"}, {"n", {1, 2}}}}}) {
        auto decoded = UserNotification::decodeFrom(encoded(notification));
        // Must stop the test on failure, as the next line dereferences the result.
        ASSERT_TRUE(decoded) << decoded.error().description();
        EXPECT_EQ(*decoded, notification);
    }

    // User information that cannot be written as JSON is dropped (null); the texts must be writable.
    auto unwritable = UserNotification{"t", "b", {{"bad", std::string("\xff\xfe")}}}.encode();
    // The bytes are not valid UTF-8, so they cannot be written as JSON. The encoding still
    // succeeds, but the resulting form does not decode again: a null userInfo is one of the
    // refused forms in the next test.
    ASSERT_TRUE(unwritable);
    EXPECT_TRUE((*unwritable)["userInfo"].is_null());
    EXPECT_FALSE((UserNotification{std::string("\xff"), "b", nlohmann::json::object()}.encode()));

    // Other keys are ignored.
    auto extra = form;
    extra["sound"] = "default";
    EXPECT_EQ(UserNotification::decodeFrom(extra), skipped);
}

TEST(UserNotificationJSON, RefusesEveryMalformedFormWithAnError)
{
    // A valid userInfo for the cases that are about another key, so that only the fault named in
    // the case can cause the refusal.
    const std::string emptyObject = Base64::encode("{}");
    // The userInfo cases fail one layer at a time: the key is missing, the value is not a string,
    // the string is not base64, the decoded text is not JSON, and the JSON is not an object. An
    // array or a bare number is valid JSON and still refused, because user information has to be a
    // dictionary.
    const std::vector<std::pair<std::string, nlohmann::json>> cases = {
        {"not a dictionary", nlohmann::json::array({"t", "b", emptyObject})},
        {"null", nullptr},
        {"missing title", {{"body", "b"}, {"userInfo", emptyObject}}},
        {"null body", {{"title", "t"}, {"body", nullptr}, {"userInfo", emptyObject}}},
        {"number title", {{"title", 5}, {"body", "b"}, {"userInfo", emptyObject}}},
        {"missing userInfo", {{"title", "t"}, {"body", "b"}}},
        {"null userInfo", {{"title", "t"}, {"body", "b"}, {"userInfo", nullptr}}},
        {"userInfo as an object (not encoded)", {{"title", "t"}, {"body", "b"}, {"userInfo", nlohmann::json::object()}}},
        {"userInfo not base64", {{"title", "t"}, {"body", "b"}, {"userInfo", "%%%%"}}},
        {"userInfo base64 without padding", {{"title", "t"}, {"body", "b"}, {"userInfo", "e30"}}},
        {"userInfo not JSON", {{"title", "t"}, {"body", "b"}, {"userInfo", Base64::encode("{nope")}}},
        {"userInfo an array", {{"title", "t"}, {"body", "b"}, {"userInfo", Base64::encode("[1]")}}},
        {"userInfo a fragment", {{"title", "t"}, {"body", "b"}, {"userInfo", Base64::encode("5")}}},
        {"userInfo empty", {{"title", "t"}, {"body", "b"}, {"userInfo", ""}}},
    };
    for (const auto& [name, form] : cases) {
        auto decoded = UserNotification::decodeFrom(form);
        ASSERT_FALSE(decoded) << name;
        // Only the domain is compared, so the error codes and descriptions can change without
        // touching this test.
        EXPECT_EQ(decoded.error().domain, UserNotification::kErrorDomain) << name;
    }
}

TEST(UserNotificationFactories, TitlesBodiesAndUserInformation)
{
    locking::FileLockOwner owner{"u1", "Ada", "Lovelace", std::nullopt};
    // The debug text differs from the localized description, so the expected bodies show that the
    // user gets the localized one.
    auto error = Error::make("test", 1, "debug", {{Error::kLocalizedDescriptionKey, "The link could not be made."}});
    const std::string help = "https://help.orvane.com/connected-folders";
    const nlohmann::json none = nlohmann::json::object();
    // Each pair holds what a factory made and what it should equal. Counts of 0 and 1 both give
    // the singular title, and 2 gives "2 files". An empty issue message falls back to a general
    // sentence. An unusable help address leaves the redirect key in place with an empty text.
    // Paths are cut to their last component, so "/home/jo/Orvane/Team/plan.xlsx" appears as
    // "plan.xlsx", and a lock without an owner drops the "by" part of the sentence.
    const std::vector<std::pair<UserNotification, UserNotification>> cases = {
        {UserNotification::accessWithLink(), {"Link copied to clipboard.", "Orvane users with permissions will have access.", none}},
        {UserNotification::accessWithSettings(1, "Anyone with the link and password."),
         {"Copied to clipboard.", "Anyone with the link and password.", none}},
        {UserNotification::accessWithSettings(0, "Only you."), {"Link copied to clipboard.", "Only you.", none}},
        {UserNotification::unableToCreateLinkWithError(error), {"Unable to create link.", "The link could not be made.", none}},
        {UserNotification::unableToCreateDirectLinkWithError(error),
         {"Unable to create direct link.", "The link could not be made.", none}},
        {UserNotification::goOnline(), {"You are currently offline.", "Go online in order to share content.", none}},
        {UserNotification::onlineConnectionRequired(),
         {"You are currently offline", "Go online to connect and disconnect folders.", none}},
        {UserNotification::cloudStartPathUnderSharedForAllMountedDrives(),
         {"Connected folder cannot be added.", "You cannot use connected folders if your cloud start path is under /Shared.", none}},
        {UserNotification::connectedFolderRegisteredWithUnregistered(true),
         {"Local folder is successfully connected",
          "Some content might be duplicated as selected cloud folder already contains another connected folder.", none}},
        {UserNotification::connectedFolderRegisteredWithUnregistered(false),
         {"Local folder is successfully connected", "Content will be automatically synced to Orvane.", none}},
        {UserNotification::connectedFolderUnregisteredWithCloudFolderDeleted(true),
         {"Local folder is successfully disconnected", "Content is no longer in sync and is still stored locally", none}},
        {UserNotification::connectedFolderUnregisteredWithCloudFolderDeleted(false),
         {"Local folder is successfully disconnected", "Content is no longer in sync but is still stored locally and in the cloud", none}},
        {UserNotification::connectedFolderRegisteredIssueWithMessage("", UserNotification::connectedFoldersHelpPageAddress("orvane.com")),
         {"Connected folder cannot be added.", "At least one of the criteria is not met.", {{"notificationRedirectPath", help}}}},
        {UserNotification::connectedFolderRegisteredIssueWithMessage("Folder is on a network volume.", "not an address"),
         {"Connected folder cannot be added.", "Folder is on a network volume.", {{"notificationRedirectPath", ""}}}},
        {UserNotification::unableToSyncFilesWithNumberOfSkippedFiles(0),
         {"Unable to sync file.", "View skipped files for details.", {{"notificationType", "skippedFiles"}}}},
        {UserNotification::unableToSyncFilesWithNumberOfSkippedFiles(1),
         {"Unable to sync file.", "View skipped files for details.", {{"notificationType", "skippedFiles"}}}},
        {UserNotification::unableToSyncFilesWithNumberOfSkippedFiles(2),
         {"Unable to sync 2 files.", "View skipped files for details.", {{"notificationType", "skippedFiles"}}}},
        // The file's name holds the placeholder letters: only the format's own are filled.
        {UserNotification::fileAlreadyLockedWithPath("/home/jo/Orvane/Team/XYZ report.docx", &owner),
         {"File is locked",
          "XYZ report.docx is currently locked for editing by 'Ada Lovelace'. Any changes made must be saved to a different location.",
          none}},
        {UserNotification::fileAlreadyLockedWithPath("/home/jo/Orvane/Team/plan.xlsx", nullptr),
         {"File is locked", "plan.xlsx is currently locked for editing. Any changes made must be saved to a different location.", none}},
        {UserNotification::lockExpiredWithPath("/home/jo/Orvane/Team/plan.xlsx"),
         {"Lock expired", "Your lock on plan.xlsx was released due to a loss in connection to the cloud.", none}},
        // The built-in message's "X" takes the drive's name (a translation's "%@" does).
        {UserNotification::deviceNotAllowedWithDriveName("Work"), {"Unable to connect.", "Device isn’t authorized to connect to Work.", none}},
        {UserNotification::noAccessTokenFoundDriveUnmounted(), {"Unable to connect drive.", "No access token found in Keychain.", none}},
    };
    // Compares field by field instead of whole notifications, so a failure names the field that
    // differs, and the title tells which case it was.
    for (const auto& [made, expected] : cases) {
        EXPECT_EQ(made.title, expected.title);
        EXPECT_EQ(made.body, expected.body) << made.title;
        EXPECT_EQ(made.userInfo, expected.userInfo) << made.title;
    }
}

TEST(FileSystemInfoService, DaemonNotificationsReachTheNotificationServerAndBrokenOnesDoNot)
{
    // The notifications travel over the session bus, so without one the test is skipped and does
    // not count as a failure.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus (the test scripts run one)";
    // Has to own the service's name before the first notification is posted, or there would be
    // nobody to receive it. If the name cannot be had, the test is skipped too.
    auto daemon = FakeNotificationDaemon::start();
    if (!daemon)
        GTEST_SKIP() << "cannot own the notification service's name on this bus";
    FileSystemInfoWorld world;
    ASSERT_TRUE(world.start(std::make_shared<UserNotificationCenter>(), nullptr));

    auto first = UserNotification::unableToSyncFilesWithNumberOfSkippedFiles(4);
    UserNotification second{"Upload failed", "report.pdf could not be uploaded.", nlohmann::json::object()};
    // Five broken calls stand between two good ones. The last good one marks the end: when it has
    // arrived, the broken ones have been dealt with.
    const std::vector<nlohmann::json> calls = {
        {{"notification", encoded(first)}},
        // What a daemon that does not encode the user information sends: refused.
        {{"notification", {{"title", "Raw"}, {"body", "raw"}, {"userInfo", nlohmann::json::object()}}}},
        {{"notification", {{"title", "Bad"}, {"body", "bad"}, {"userInfo", "%%%%"}}}},
        {{"notification", "not a dictionary"}},
        nlohmann::json::object(),
        nullptr,
        {{"notification", encoded(second)}},
    };
    // The reply is the same for broken and good notifications, so it says nothing about whether
    // one was posted. Only the notification daemon's own record can tell.
    for (const auto& params : calls)
        EXPECT_EQ(world.call("filesystem_user_notification", params), kOk) << params;

    // The calls are worked off in order: once the last one is posted, every refused one came before it.
    ASSERT_TRUE(waitFor([&] { return daemon->posted().size() >= 2; }));
    auto posted = daemon->posted();
    // Exactly two, although the wait above accepts more: a third would be a broken call that got
    // through. The indexes below rely on it.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].summary, "Unable to sync 4 files.");
    EXPECT_EQ(posted[0].body, "View skipped files for details.");
    EXPECT_EQ(posted[1].summary, second.title);
    EXPECT_EQ(posted[1].body, second.body);
}

TEST(FileSystemInfoService, AlertsAnswerAtOnceAndStatusAndUploadStatisticsAreRouted)
{
    struct Alert {
        std::string message;
        std::string information;
        std::vector<std::string> buttons;
    };
    // Guards the alerts, which the presenter appends while the test thread counts them. These
    // variables are declared before the world because the presenter holds references to them and
    // must not outlive them.
    std::mutex mutex;
    std::vector<Alert> alerts;
    std::promise<void> dismiss;
    // A shared future, because the presenter waits on it once for each alert. After the dismissal
    // it stays ready, so the later alert returns at once.
    std::shared_future<void> dismissed = dismiss.get_future().share();
    FileSystemInfoWorld world;
    ASSERT_TRUE(world.start(nullptr, [&](const std::string& message, const std::string& information,
                                         const std::vector<std::string>& buttons) {
        {
            // The lock covers only the append. Held during the wait below, it would block
            // alertCount() for as long as the alert is up.
            std::lock_guard lock(mutex);
            alerts.push_back({message, information, buttons});
        }
        // The user looks at the alert until the test dismisses it (bounded, should the test fail first).
        dismissed.wait_for(std::chrono::seconds(20));
        return 1000;
    }));
    auto alertCount = [&] {
        std::lock_guard lock(mutex);
        return alerts.size();
    };

    // The reply comes while the alert is still up.
    EXPECT_EQ(world.call("filesystem_alert", {{"DKAlert", {{"buttonTitle", "Retry"}, {"msgText", "Upload failed"},
                                                           {"informText", "report.pdf"}}}}),
              kOk);
    // Waits for the first alert before sending more, which fixes it at index 0 for the checks
    // below.
    ASSERT_TRUE(waitFor([&] { return alertCount() == 1; }));
    // Without "DKAlert" (or with something else under it) nothing is shown, and the answer is the same.
    EXPECT_EQ(world.call("filesystem_alert", nlohmann::json::object()), kOk);
    EXPECT_EQ(world.call("filesystem_alert", {{"DKAlert", "text"}}), kOk);
    // Sent while the first alert is still undismissed, and answered all the same.
    EXPECT_EQ(world.call("filesystem_alert", {{"DKAlert", {{"msgText", "Locked"}}}}), kOk);
    dismiss.set_value();
    ASSERT_TRUE(waitFor([&] { return alertCount() == 2; }));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(alerts[0].message, "Upload failed");
        EXPECT_EQ(alerts[0].information, "report.pdf");
        EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"Retry"});
        // Index 1 is the alert sent last, so the two calls in between, without a usable "DKAlert",
        // put up nothing.
        EXPECT_EQ(alerts[1].message, "Locked");
        EXPECT_EQ(alerts[1].buttons, std::vector<std::string>{"OK"});  // the generic button when none is named
    }

    nlohmann::json status = {{"status", 2}, {"driveUUID", "10-DEMO"}, {"driveName", "Demo"}};
    EXPECT_EQ(world.call("filesystem_status", status), kOk);
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(world.statusDelegate->mutex);
        return !world.statusDelegate->calls.empty();
    }));  // the work follows the reply on the status queue
    {
        std::lock_guard lock(world.statusDelegate->mutex);
        ASSERT_EQ(world.statusDelegate->calls.size(), 1u);
        // The delegate gets the method's name and the parameters exactly as the daemon sent them,
        // with "driveName" and the number untouched.
        EXPECT_EQ(world.statusDelegate->calls[0], std::make_pair(std::string("filesystem_status"), status));
    }
    EXPECT_EQ(world.call("filesystem_upload_stats", {{"drivename", "Demo"}, {"uploaded", 3}}), kOk);
    // No answer without "drivename", nor for a name no handler takes (the client sees the empty reply as
    // a failure).
    EXPECT_EQ(world.call("filesystem_upload_stats", {{"uploaded", 3}}), std::nullopt);
    EXPECT_EQ(world.call("filesystem_unknown", nlohmann::json::object()), std::nullopt);
}

namespace {

// One device action of the list as the service sends it.
DKRemoteActionDetails action(const std::string& name, std::optional<std::string> workgroupId, std::optional<std::int64_t> uid)
{
    // A workgroup or user that is not given leaves its key out of the payload altogether, instead
    // of writing null. The cases with incomplete wipes depend on this.
    nlohmann::json deviceAction = {{"actionId", "a-" + name}, {"actionName", name}};
    if (workgroupId)
        deviceAction["workgroupId"] = *workgroupId;
    if (uid)
        deviceAction["uid"] = *uid;
    return DKRemoteActionDetails::fromPayload({{"deviceAction", deviceAction}});
}

}  // namespace

TEST(FileSystemInfoService, ARejectedAuthenticationAsksTheRemoteActionsOnceAndSignsInUnlessTheAccountIsWiped)
{
    // Guards both lists, which the callbacks below fill from the service's threads. Like the
    // lists, it is declared before the world so that it outlives the callbacks that refer to it.
    std::mutex mutex;
    std::vector<std::string> started;  // "drive user domain"
    std::vector<std::string> fetched;
    FileSystemInfoWorld world;
    DKFileSystemReauthentication reauthentication;
    // Knows the same account for every drive but "10-GONE", so a sign-in under any other name
    // could only have come from the call's own parameters.
    reauthentication.storedAccount = [](const std::string& driveUUID) -> std::optional<std::pair<std::string, std::string>> {
        if (driveUUID == "10-GONE")
            return std::nullopt;
        return std::make_pair(std::string("jo"), std::string("acme.orvane.test"));
    };
    // What the remote actions answer for each drive: a list, an error, or nothing at all (a drive they do
    // not know).
    reauthentication.fetchRemoteActions = [&](const std::string& driveUUID, DKFileSystemReauthentication::ActionsCompletion completion) {
        {
            // Released before the completion is called, because the completion may lead on to
            // start(), which takes the same mutex. Locking a std::mutex twice on one thread is
            // undefined behaviour and typically hangs.
            std::lock_guard lock(mutex);
            fetched.push_back(driveUUID);
        }
        // A failed fetch does not stop the sign-in: "10-FAILS" is among the started ones at the
        // end.
        if (driveUUID == "10-FAILS")
            return completion(std::nullopt, Error::make("test", 503, "Service unavailable"));
        // Returns without calling the completion, so the service hears nothing for this drive, and
        // no sign-in follows.
        if (driveUUID == "10-UNKNOWN")
            return;
        // The wipe comes second, after an unrelated action, so looking at the first action alone
        // would miss it.
        if (driveUUID == "10-WIPED")
            return completion(std::vector{action("pullClientLogs", "wg", 7), action("remotewipe", "wg", 7)}, std::nullopt);
        // Two wipes, one without the user and one without the workgroup. Each matches the call in
        // the part it has, but neither holds back the sign-in: both parts must be there and match.
        if (driveUUID == "10-PARTIAL")
            return completion(std::vector{action("remotewipe", "wg", std::nullopt), action("remotewipe", std::nullopt, 7)},
                              std::nullopt);
        completion(std::vector<DKRemoteActionDetails>{}, std::nullopt);
    };
    reauthentication.start = [&](const std::string& driveUUID, const std::string& username, const std::string& domain) {
        std::lock_guard lock(mutex);
        started.push_back(driveUUID + " " + username + " " + domain);
    };
    ASSERT_TRUE(world.start(nullptr, nullptr, reauthentication));
    auto handled = [&] {
        std::lock_guard lock(world.statusDelegate->mutex);
        return world.statusDelegate->calls.size();
    };

    struct Case {
        const char* name;
        nlohmann::json params;
        bool reaches;  // the drive connector
    };
    // The user id is text here, while the action carries the number 7. The two must still be taken
    // as equal, and the next case sends the number itself.
    const nlohmann::json wiped = {{"status", 4}, {"driveUUID", "10-WIPED"}, {"workgroupId", "wg"}, {"userId", "7"}};
    // Takes the parameters by value, so each variation starts from an unchanged "wiped" and
    // differs from it in one key.
    auto with = [](nlohmann::json params, const char* key, nlohmann::json value) {
        params[key] = std::move(value);
        return params;
    };
    const std::vector<Case> cases = {
        // The call's user and domain are never used: another account cannot be asked for.
        {"rejected, no actions", {{"status", 4}, {"driveUUID", "10-WORK"}, {"username", "eve"}, {"domain", "evil.test"}}, true},
        {"rejected, not stored", {{"status", 4}, {"driveUUID", "10-GONE"}, {"username", "jo"}, {"domain", "acme.orvane.test"}}, true},
        {"rejected, wipe of the account pending", wiped, true},
        {"rejected, wipe pending, user id as a number", with(wiped, "userId", 7), true},
        {"rejected, a wipe of another user", with(wiped, "userId", "8"), true},
        {"rejected, a wipe of another workgroup", with(wiped, "workgroupId", "wg-2"), true},
        {"rejected, wipes without workgroup or user", {{"status", 4}, {"driveUUID", "10-PARTIAL"}, {"workgroupId", "wg"}, {"userId", "7"}}, true},
        {"rejected, the fetch fails", {{"status", 4}, {"driveUUID", "10-FAILS"}}, true},
        {"rejected, unknown to the remote actions", {{"status", 4}, {"driveUUID", "10-UNKNOWN"}}, true},
        {"rejected, no drive", {{"status", 4}, {"username", "jo"}}, true},
        {"mounted", {{"status", 0}, {"driveUUID", "10-WORK"}}, true},
        {"no status", {{"driveUUID", "10-WORK"}}, false},
    };
    size_t expectedCalls = 0;
    for (const auto& entry : cases) {
        // Even the report without a status is answered with ok, so only the delegate's count shows
        // that it went no further.
        EXPECT_EQ(world.call("filesystem_status", entry.params), kOk) << entry.name;
        expectedCalls += entry.reaches ? 1 : 0;
    }
    // The last case reaches nothing: one more status change marks the end of the queue's work.
    EXPECT_EQ(world.call("filesystem_status", {{"status", 2}, {"driveUUID", "10-END"}}), kOk);
    // Eleven of the twelve cases reach the connector, and the closing report makes twelve. Waiting
    // for the exact number also fails the test if the report without a status gets through.
    ASSERT_TRUE(waitFor([&] { return handled() == expectedCalls + 1; }));
    // The connector's count says nothing about this queue. The queue is serial, so the empty block
    // runs after everything queued before it, and sync() returns once those sign-ins are done.
    world.queue->sync([] {});  // the re-authentications run on the main queue
    std::lock_guard lock(mutex);
    // One fetch for each rejection of a drive, none for the other reports.
    EXPECT_EQ(fetched, (std::vector<std::string>{"10-WORK", "10-GONE", "10-WIPED", "10-WIPED", "10-WIPED", "10-WIPED",
                                                 "10-PARTIAL", "10-FAILS", "10-UNKNOWN"}));
    // Five of the nine fetches lead to a sign-in. The two for "10-WIPED" are the variations with
    // user "8" and workgroup "wg-2"; with "wg" and 7, as text or number, the wipe matches and the
    // drive is left alone. "10-WORK" signs in as "jo" although the call named "eve".
    EXPECT_EQ(started, (std::vector<std::string>{"10-WORK jo acme.orvane.test", "10-WIPED jo acme.orvane.test",
                                                 "10-WIPED jo acme.orvane.test", "10-PARTIAL jo acme.orvane.test",
                                                 "10-FAILS jo acme.orvane.test"}));
}

TEST(FileSystemInfoService, AStatusChangeIsAnsweredBeforeASlowConnectorHasDone)
{
    // A connector that takes its time with the first change.
    class SlowDelegate final : public OrvaneDriveServerDelegate {
    public:
        std::optional<nlohmann::json> didReceiveCall(const std::string&, const nlohmann::json& params, std::optional<Error>&) override
        {
            // Waits before taking the mutex, so the test can look at the list while the slow call
            // is held up. The entry is added after the wait, which makes the list show the order
            // of finishing. The time limit keeps a failed test from hanging.
            if (params.value("driveUUID", "") == "10-SLOW")
                released.wait_for(std::chrono::seconds(20));
            std::lock_guard lock(mutex);
            order.push_back(params.value("driveUUID", ""));
            return kOk;
        }
        std::shared_future<void> released;
        std::mutex mutex;
        std::vector<std::string> order;
    };
    std::promise<void> release;
    auto slow = std::make_shared<SlowDelegate>();
    // Set before the server starts, because the delegate reads it on another thread without a
    // lock.
    slow->released = release.get_future().share();
    TemporaryFolder folder{"orvane-fsinfo-slow"};
    TestIPCServer ipc{folder.path()};
    // No notification center, presenter or re-authentication is needed: the test sends only status
    // changes that are not rejected authentications.
    DKFileSystemInfoServiceFactory::fileSystemInfoServiceWithServerCallbacksDispatcher(ipc.dispatcher, slow, nullptr, nullptr,
                                                                                       DispatchQueue::createSerial("t.main"));
    ASSERT_TRUE(ipc.start());
    auto client = ipc.connectClient();
    ASSERT_TRUE(client);
    EXPECT_EQ(callAndWait(*client, "filesystem_status", {{"status", 0}, {"driveUUID", "10-SLOW"}}), kOk);
    EXPECT_EQ(callAndWait(*client, "filesystem_status", {{"status", 2}, {"driveUUID", "10-NEXT"}}), kOk);
    // Comes after both replies were received, so neither of them depended on this release.
    release.set_value();
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(slow->mutex);
        return slow->order.size() == 2;
    }));
    std::lock_guard lock(slow->mutex);
    // The second change has nothing to wait for, so if the two ran side by side it would finish
    // first. The order shows that they are handled one after the other.
    EXPECT_EQ(slow->order, (std::vector<std::string>{"10-SLOW", "10-NEXT"}));  // in arrival order
}
