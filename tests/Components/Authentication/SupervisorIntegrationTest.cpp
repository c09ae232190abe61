// The sessions supervisor with window logins (a recording renderer in place of the login window) against
// the fake cloud: the session queue, and single sign-on from the browser's return URL to the tokens.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Components/Authentication/SingleSignOn/SingleSignOnURLSchemeHandler.h"
#include "Components/Authentication/Supervisor/LoginSessionsSupervisor.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/MainQueue.h"
#include "tests/support/FakeCloud/FakeCloud.h"

using namespace std::chrono_literals;

namespace {
constexpr auto kWait = 20s;  // bound of every wait

// Stands in for the login window: records what it is asked to show and finishes a completed login.
class RecordingRenderer : public LoginSessionRenderer, public std::enable_shared_from_this<RecordingRenderer> {
public:
    void setDelegate(std::weak_ptr<LoginSessionRendererDelegate> delegate) override { m_delegate = delegate; }
    void show() override { ++shown; }
    void bringToFront() override { ++broughtToFront; }
    // The close notice is posted to the main queue, so the session is not called back from inside
    // its own call to close. A test therefore sees the session end only after it has run that
    // queue. The block holds the delegate weakly and does nothing if the session has gone by then.
    void close() override
    {
        ++closed;
        DispatchQueue::main()->async([delegate = m_delegate] {
            if (auto session = delegate.lock())
                session->rendererDidClose();
        });
    }
    // Each call is recorded, also one without a step, so the size of steps shows how often the
    // screen was drawn. A completed step is answered as a window would do it: the session is told,
    // and its callback stores the outcome and closes the renderer, which in turn lets the session
    // end.
    void render(const std::optional<LoginStep>& step, const std::optional<Error>& error, bool) override
    {
        steps.push_back(step ? toString(step->kind) : "none");
        if (step && step->kind == LoginStep::Kind::completed) {
            // The callback may run after render has returned, so it holds a strong reference that
            // keeps the renderer alive until then.
            auto self = shared_from_this();
            m_delegate.lock()->didReachCompletedStep([self](bool success, const std::string&, const std::string&) {
                self->completedSuccess = success;
                self->close();
            });
        }
    }
    std::shared_ptr<LoginSessionRendererDelegate> session() const { return m_delegate.lock(); }
    // Before the first render this is an empty string, so waiting for a named step just goes on.
    std::string lastStep() const { return steps.empty() ? "" : steps.back(); }

    std::vector<std::string> steps;
    int shown = 0, broughtToFront = 0, closed = 0;
    // Unset until the callback has run, which keeps a login that hasn't finished apart from one
    // that failed.
    std::optional<bool> completedSuccess;

private:
    // Weak, because the factory below keeps the renderers for the whole test and would otherwise
    // keep their sessions alive too.
    std::weak_ptr<LoginSessionRendererDelegate> m_delegate;
};

class RecordingWindows : public LoginWindowRendererFactory {
public:
    std::shared_ptr<LoginSessionRenderer> makeRenderer(std::shared_ptr<const LoginSessionOptions>) override
    {
        renderers.push_back(std::make_shared<RecordingRenderer>());
        return renderers.back();
    }
    // Kept in order of creation, so index 0 is the first session started and index 1 the next,
    // even if that one is still waiting its turn.
    std::vector<std::shared_ptr<RecordingRenderer>> renderers;
};

// Makes a drive of every finished login that brought an access token, as the drive operations do.
class TokenStoringDrives : public OVDriveCreator, public OVDriveReauthenticator {
public:
    // The context is recorded before the token is checked, so contexts also counts logins that
    // made no drive. A missing or empty access token reports failure without a path; otherwise a
    // login with identifier "drive-r" gets "/mnt/drive-r". The completion is called before this
    // method returns.
    void addDriveWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) override
    {
        contexts.push_back(context);
        auto payload = context->authPayload();
        bool made = payload && payload->accessToken && !payload->accessToken->empty();
        completion(made, made ? std::optional<std::string>("/mnt/" + context->identifier()) : std::nullopt);
    }
    void completePendingDriveWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) override
    {
        addDriveWithLoginContext(context, std::move(completion));
    }
    bool shouldAuthenticateWithLoginContext(const LoginContext&) override
    {
        ++creatorAsked;
        return true;
    }
    void reauthenticateWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) override
    {
        addDriveWithLoginContext(context, std::move(completion));
    }
    std::vector<LoginContextPtr> contexts;
    int creatorAsked = 0;
};

class SupervisorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep runs side by side out of each other's folders.
        // Anything left under the same name by an earlier run is deleted before the cloud starts
        // in it.
        m_folder = std::filesystem::temp_directory_path() /
                   ("orvane-supervisor-" + std::to_string(::getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        auto cloud = fakecloud::FakeCloud::start({.root = m_folder / "cloud"});
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        m_cloud->addUser("jo", "pw", 1);
        nlohmann::json domain = {{"workgroupDisplayName", "Fake"}, {"workgroupUrl", m_cloud->baseURL()}, {"workgroupName", "f"}};
        // The added fault is a canned reply with status 200: jo's domain lookup leads back to the
        // fake cloud itself, so the steps after it reach the same server.
        m_cloud->addFault({.method = "GET", .path = "/rest/public/1.0/users/jo/domaininfo", .status = 200, .body = domain.dump()});
        m_windows = std::make_shared<RecordingWindows>();
        m_drives = std::make_shared<TokenStoringDrives>();
        auto defaults = UserDefaults::create("group.com.orvane.DesktopApp", m_folder / "defaults");
        ASSERT_TRUE(defaults);
        m_defaults = *defaults;
        // One object serves as both drive creator and reauthenticator, so its contexts list
        // collects the finished logins of both kinds.
        m_supervisor = LoginSessionsSupervisor::create(
            m_windows, m_drives, m_drives,
            LoginRequestersFactory::factory("device-1", {}, {}, SignInServiceSettings{m_cloud->baseURL(), m_cloud->baseURL()}),
            std::make_shared<SingleSignOnIPC>(m_defaults));
        // The URL-scheme side opens its own channel on the same suite, as the application's listener does.
        auto listenerDefaults = UserDefaults::create("group.com.orvane.DesktopApp", m_folder / "defaults");
        m_listenerIPC = std::make_shared<SingleSignOnIPC>(*listenerDefaults);
        m_handler = std::make_shared<SingleSignOnURLSchemeHandler>(m_listenerIPC);
    }
    void TearDown() override
    {
        // The order matters. The supervisor goes first, then the blocks still queued are run while
        // the cloud is up, then the cloud stops, and only then is the folder that holds its root
        // deleted.
        m_supervisor.reset();
        MainQueue::drain();
        m_cloud.reset();
        std::filesystem::remove_all(m_folder);
    }
    // The renderer may not exist yet, so the count is checked before the index is used. Only the
    // latest step is compared, so a step that has already been replaced is not found. False means
    // that the time ran out, which callers must assert on before they touch the renderer.
    bool waitForStep(size_t renderer, const std::string& step)
    {
        return MainQueue::runUntil(
            [&] { return m_windows->renderers.size() > renderer && m_windows->renderers[renderer]->lastStep() == step; }, kWait);
    }

    std::filesystem::path m_folder;
    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::shared_ptr<RecordingWindows> m_windows;
    std::shared_ptr<TokenStoringDrives> m_drives;
    std::shared_ptr<UserDefaults> m_defaults;
    std::shared_ptr<SingleSignOnIPC> m_listenerIPC;
    std::shared_ptr<SingleSignOnURLSchemeHandler> m_handler;
    std::shared_ptr<LoginSessionsSupervisor> m_supervisor;
};
}  // namespace

TEST_F(SupervisorTest, QueuesLoginsOneAtATime)
{
    m_supervisor->startReauthenticationLoginSession("drive-r", "jo", m_cloud->baseURL());
    ASSERT_TRUE(waitForStep(0, "password"));
    PendingDrive pending{.driveID = "drive-p", .inputUsername = "jo", .driveName = "Team",
                         .inputDomainUrl = m_cloud->baseURL(), .cloudStartPath = "/team"};
    // Five starts in this test leave two sessions. The repeated pending login and the repeated
    // reauthentication carry identifiers already in the queue and add nothing, and the new drive
    // login doesn't raise the count either.
    m_supervisor->startPendingDriveLoginSession(pending);
    m_supervisor->startPendingDriveLoginSession(pending);
    m_supervisor->startReauthenticationLoginSession("drive-r", "jo", m_cloud->baseURL());
    m_supervisor->startNewDriveLoginSession();
    EXPECT_EQ(m_supervisor->sessionCount(), 2u);
    // A waiting session already has its renderer, but the window isn't shown until its turn comes.
    EXPECT_EQ(m_windows->renderers[1]->shown, 0);

    // A command-line login while a window login runs is refused at once.
    std::optional<Error> refused;
    m_supervisor->startCommandLineLoginSession("x", "jo", m_cloud->baseURL(), "pw", std::nullopt,
                                               [&](nlohmann::json d, std::optional<Error> e) {
                                                   EXPECT_TRUE(d.empty());
                                                   refused = e;
                                               });
    // No queue is run between the call and this check, so the refusal must have arrived within the
    // call itself.
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->localizedDescription(), "Login session is already running. Please close other sessions before continuing.");

    // The running login signs in; the waiting pending login of the same user at the same domain is dropped.
    auto session = m_windows->renderers[0]->session();
    // The password goes straight into the session's context, as if typed into the window, and
    // resume then carries on from the password step with it.
    session->context()->setPasswordStatus(PasswordStatus::known("pw"));
    std::optional<std::optional<Error>> resumed;
    session->resume([&](std::optional<Error> error) { resumed = error; });
    ASSERT_TRUE(MainQueue::runUntil([&] { return !m_supervisor->hasRunningSessions(); }, kWait));
    EXPECT_EQ(m_windows->renderers[0]->completedSuccess, true);
    EXPECT_EQ(m_windows->renderers[1]->shown, 0);
    // One drive was made, for the reauthentication. The pending login ended without its window
    // being shown and without asking for a drive.
    ASSERT_EQ(m_drives->contexts.size(), 1u);
    EXPECT_EQ(m_drives->contexts[0]->identifier(), "drive-r");
}

TEST_F(SupervisorTest, ClosingWaitingAndRunningSessions)
{
    m_supervisor->startReauthenticationLoginSession("drive-r", "jo", m_cloud->baseURL());
    ASSERT_TRUE(waitForStep(0, "password"));
    m_supervisor->startPendingDriveLoginSession({.driveID = "drive-p", .inputUsername = "ann", .driveName = "Team",
                                                 .inputDomainUrl = m_cloud->baseURL()});
    // Closing a waiting session takes it out of the queue at once and doesn't call its renderer,
    // which had nothing on screen.
    m_supervisor->closeSession("drive-p");
    EXPECT_EQ(m_supervisor->sessionCount(), 1u);
    EXPECT_EQ(m_windows->renderers[1]->closed, 0);
    // A running session is closed through its window. It ends only when the renderer's close
    // notice has come back over the main queue, hence the wait.
    m_supervisor->closeSession("drive-r");
    ASSERT_TRUE(MainQueue::runUntil([&] { return !m_supervisor->hasRunningSessions(); }, kWait));
    EXPECT_EQ(m_windows->renderers[0]->closed, 1);
}

TEST_F(SupervisorTest, WrongPasswordKeepsTheScreenWithTheError)
{
    m_supervisor->startReauthenticationLoginSession("drive-r", "jo", m_cloud->baseURL());
    ASSERT_TRUE(waitForStep(0, "password"));
    auto session = m_windows->renderers[0]->session();
    session->context()->setPasswordStatus(PasswordStatus::known("bad"));
    // The outer optional tells whether the callback has run, the inner one whether it brought an
    // error. A single optional couldn't tell "not yet called" from "called without error".
    std::optional<std::optional<Error>> resumed;
    session->resume([&](std::optional<Error> error) { resumed = error; });
    ASSERT_TRUE(MainQueue::runUntil([&] { return resumed.has_value(); }, kWait));
    ASSERT_TRUE(*resumed);
    EXPECT_EQ((*resumed)->localizedDescription(), "Please check your credentials, then try again");
    EXPECT_EQ(session->currentStep()->kind, LoginStep::Kind::password);
    // Still one recorded render: the error reaches the screen through the resume callback, and the
    // password step is not drawn again.
    EXPECT_EQ(m_windows->renderers[0]->steps.size(), 1u);
}

TEST_F(SupervisorTest, SingleSignOnCodeReachesTheWaitingLoginOnce)
{
    // No login waits: the code is dropped and never stored.
    ASSERT_TRUE(m_handler->handle(URLComponents::parse("orvane://app/oauth/success?authentication_code=early")));
    EXPECT_FALSE(m_listenerIPC->singleSignOnCode());

    // With single sign-on required the login needs no user name and begins at the sso step.
    m_supervisor->startPendingDriveLoginSession(
        {.driveID = "drive-s", .driveName = "SSO", .inputDomainUrl = m_cloud->baseURL(), .requiresSSO = true});
    ASSERT_TRUE(waitForStep(0, "sso"));
    // While that step waits, the login's transaction id can be read over the listener's channel. A
    // browser return must carry this same id for its code to be stored.
    auto transaction = m_listenerIPC->pendingTransaction();
    ASSERT_TRUE(transaction && !transaction->empty());

    // Another login's return, and malformed returns, change nothing.
    ASSERT_TRUE(m_handler->handle(URLComponents::parse("orvane://app/oauth/success?authentication_code=x&transactionId=other")));
    EXPECT_FALSE(m_listenerIPC->singleSignOnCode());
    // The path has to match exactly, so one trailing slash is refused and the error names the
    // path. A code parameter without a value counts as no code at all.
    EXPECT_EQ(m_handler->handle(URLComponents::parse("orvane://app/oauth/success/?authentication_code=x")).error().path,
              "/oauth/success/");
    EXPECT_EQ(m_handler->handle(URLComponents::parse("orvane://app/oauth/success?authentication_code")).error().kind,
              URLSchemeHandlerFailureReason::Kind::noAuthCode);

    // The canned token reply also names the user, as this login began without one. It is set to be
    // given once.
    m_cloud->addFault({.method = "POST", .path = "/orvaneoauth/1.0/token", .status = 200, .times = 1,
                       .body = nlohmann::json{{"access_token", "at-sso"}, {"username", "sso.user"}}.dump()});
    // The code is percent-decoded, "code%2B1" becoming "code+1", and when the parameter is
    // repeated the first value is used.
    ASSERT_TRUE(m_handler->handle(URLComponents::parse("orvane://app/oauth/success?authentication_code=code%2B1&authentication_code=second&transactionId=" +
                                                       *transaction)));
    struct stat info {};
    ASSERT_EQ(::stat(m_defaults->filePath().c_str(), &info), 0);
    // The mask drops the file type bits. The defaults file carries login codes, so only its owner
    // may read or write it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_TRUE(MainQueue::runUntil([&] { return !m_supervisor->hasRunningSessions(); }, kWait));
    // The user is in the browser when the code arrives, so the login window is raised, and just
    // once.
    EXPECT_EQ(m_windows->renderers[0]->broughtToFront, 1);
    EXPECT_EQ(m_windows->renderers[0]->completedSuccess, true);
    ASSERT_EQ(m_drives->contexts.size(), 1u);
    EXPECT_EQ(m_drives->contexts[0]->authCode(), "code+1");
    EXPECT_EQ(m_drives->contexts[0]->usernameString(), "sso.user");
    // The code never stays in the shared defaults, and nobody waits any more.
    EXPECT_FALSE(m_listenerIPC->singleSignOnCode());
    EXPECT_FALSE(m_listenerIPC->pendingTransaction());
    auto requests = m_cloud->requests();
    // The decoded "+" must be encoded again for the token request, since a bare plus in form data
    // reads as a space.
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                            [](const auto& r) { return r.path == "/orvaneoauth/1.0/token" && r.body.find("code%2B1") != std::string::npos; }));
}

TEST_F(SupervisorTest, SingleSignOnCodeIgnoredWhileAskingForAPassword)
{
    m_supervisor->startReauthenticationLoginSession("drive-r", "jo", m_cloud->baseURL());
    ASSERT_TRUE(waitForStep(0, "password"));
    // No transaction is announced during a password step, so a browser return would find no login
    // to match.
    EXPECT_FALSE(m_listenerIPC->pendingTransaction());
    // Even written straight into the defaults, the code is not taken and is removed.
    ASSERT_TRUE(m_listenerIPC->setSingleSignOnCode("stray"));
    ASSERT_TRUE(MainQueue::runUntil([&] { return !m_listenerIPC->singleSignOnCode(); }, kWait));
    // The password login goes on untouched: it took no code and its window wasn't raised.
    EXPECT_FALSE(m_windows->renderers[0]->session()->context()->authCode());
    EXPECT_EQ(m_windows->renderers[0]->broughtToFront, 0);
}
