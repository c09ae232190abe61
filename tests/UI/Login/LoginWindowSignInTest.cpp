// The login window signing new users in, under Xvfb, against the fake cloud over TLS through the real
// sessions supervisor and sign-in requesters: by password (a wrong one first shows the service's
// refusal), by two factors in the embedded verification page, and by single sign-on, where the page
// opens the browser (the xdg-open stand-in), whose redirect to "orvane:" reaches the scheme handler and
// the waiting login. Each ends on "Your drive is connected!" with the drive operation given the login.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "Components/Authentication/Requesters/LoginRequestersFactory.h"
#include "Components/Authentication/Supervisor/LoginSessionsSupervisor.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/QtEventLoop.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "UI/Login/LoginWindowController.h"
#include "UI/Login/QtLoginWindowRendererFactory.h"
#include "tests/support/FakeCloud/FakeCloud.h"
#include "tests/support/FakeCloud/TestCertificate.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;

namespace {

// The build may preload Mesa's driver into this process (tests/UI/CMakeLists.txt) so that it stays loaded;
// the programs this process starts (the browser stand-in, the sign-in's return handler) go without it.
[[maybe_unused]] const bool kPreloadKeptToThisProcess = (::unsetenv("LD_PRELOAD"), true);

constexpr auto kWait = 60s;  // a page load of the web engine on a loaded machine

// The process's environment for every test: the stand-in browser first on PATH, the single-sign-on
// return as the scheme's handler, a private configuration folder, and the cloud's certificate trusted.
class SignInEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            return;
        folder = std::make_unique<TemporaryFolder>("orvane-login-window");
        auto certificate = fakecloud::makeTestCertificate(folder->path() / "tls", "cloud", {"localhost"}, {"127.0.0.1"});
        ASSERT_TRUE(certificate) << certificate.error();
        certificateFile = certificate->certificateFile;
        privateKeyFile = certificate->privateKeyFile;
        std::string path = std::string(ORVANE_XDG_OPEN_STAND_IN_DIR) + ":" + std::getenv("PATH");
        ::setenv("PATH", path.c_str(), 1);
        ::setenv("ORVANE_URL_SCHEME_HANDLER", SINGLE_SIGN_ON_RETURN_HANDLER_PATH, 1);
        ::setenv("ORVANE_TRUSTED_CERTIFICATES", certificateFile.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder->path() / "config").c_str(), 1);
        ::setenv("ORVANE_XDG_OPEN_LOG", (folder->path() / "xdg-open.txt").c_str(), 1);
        // The web engine's sandbox refuses to run as root.
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        static int argc = 1;
        static char name[] = "OrvaneLoginWindowSignInTests";
        static char* argv[] = {name, nullptr};
        loop = QtEventLoop::createIfDisplayReachable(argc, argv);
    }
    void TearDown() override { loop.reset(); }

    std::unique_ptr<TemporaryFolder> folder;
    std::filesystem::path certificateFile, privateKeyFile;
    std::unique_ptr<QtEventLoop> loop;
};

SignInEnvironment* environment = nullptr;

// The drive operations: takes the completed login and answers with its mount point.
class RecordingDrives : public OVDriveCreator, public OVDriveReauthenticator {
public:
    void addDriveWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) override
    {
        contexts.push_back(context);
        bool signedIn = context->authPayload() && context->authPayload()->accessToken;
        completion(signedIn, "/home/user/Orvane/" + context->usernameString().value_or(""));
    }
    void completePendingDriveWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) override
    {
        addDriveWithLoginContext(context, std::move(completion));
    }
    bool shouldAuthenticateWithLoginContext(const LoginContext&) override { return true; }
    void reauthenticateWithLoginContext(const LoginContextPtr& context, DriveOperationCompletion completion) override
    {
        addDriveWithLoginContext(context, std::move(completion));
    }
    std::vector<LoginContextPtr> contexts;
};

bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kWait)
{
    return waitFor(
        [&] {
            QApplication::processEvents();
            MainQueue::drain();
            return condition();
        },
        timeout, 20ms);
}

// The newest widget of that accessibility identifier in a login window, visible unless said otherwise
// (the two-factor page hides its web view while it loads).
template <typename Widget>
Widget* findInLoginWindow(const std::string& identifier, bool visibleOnly = true)
{
    Widget* found = nullptr;
    for (auto* window : QApplication::topLevelWidgets()) {
        if (!dynamic_cast<LoginWindowController*>(window) || !window->isVisible())
            continue;
        for (auto* widget : window->findChildren<Widget*>(QString::fromStdString(identifier)))
            if (!visibleOnly || widget->isVisibleTo(window))
                found = widget;
    }
    return found;
}

std::string textOf(const std::string& identifier)
{
    auto* label = findInLoginWindow<QLabel>(identifier);
    return label ? label->text().toStdString() : std::string();
}

class LoginWindowSignIn : public testing::Test {
protected:
    void SetUp() override
    {
        if (!environment || !environment->loop)
            GTEST_SKIP() << "no display: run under xvfb-run (ctest -L ui does)";
        auto cloud = fakecloud::FakeCloud::start({.root = environment->folder->path() / "cloud",
                                                  .certificateFile = environment->certificateFile,
                                                  .privateKeyFile = environment->privateKeyFile});
        ASSERT_TRUE(cloud) << cloud.error();
        m_cloud = std::move(*cloud);
        auto channel = SingleSignOnIPC::open(UserDefaults::defaultFolder());
        ASSERT_TRUE(channel);
        auto requesters = LoginRequestersFactory::factory("device-login-window", {}, {}, {}, environment->certificateFile.string());
        m_drives = std::make_shared<RecordingDrives>();
        auto windows = QtLoginWindowRendererFactory::createIfAvailable();
        ASSERT_TRUE(windows);
        m_supervisor = LoginSessionsSupervisor::create(windows, m_drives, m_drives, requesters, *channel);
    }
    void TearDown() override
    {
        for (auto* window : QApplication::topLevelWidgets())
            if (dynamic_cast<LoginWindowController*>(window))
                window->close();
        pumpUntil([&] { return !m_supervisor || !m_supervisor->hasRunningSessions(); }, 10s);
        m_supervisor.reset();
    }

    std::string domain() const { return "127.0.0.1:" + std::to_string(m_cloud->port()); }

    // Types into the field and presses Return.
    testing::AssertionResult enter(const std::string& field, const std::string& text)
    {
        QLineEdit* edit = nullptr;
        if (!pumpUntil([&] { return (edit = findInLoginWindow<QLineEdit>(field)) && edit->isEnabled(); }))
            return testing::AssertionFailure() << "no field " << field << " (the window shows "
                                               << textOf("LoginContainerView-Title") << ")";
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromStdString(text));
        QTest::keyClick(edit, Qt::Key_Return);
        return testing::AssertionSuccess();
    }

    // User name, then the domain address typed as a user does.
    testing::AssertionResult signInAs(const std::string& username, std::optional<std::string> address = std::nullopt)
    {
        m_supervisor->startNewDriveLoginSession();
        if (auto typed = enter("UsernameView-UsernameTextField", username); !typed)
            return typed;
        return enter("DomainView-DomainTextField", address.value_or(domain()));
    }

    testing::AssertionResult waitForDriveConnected()
    {
        if (pumpUntil([&] { return textOf("DriveConnectedView-Title") == "Your drive is connected!"; }))
            return testing::AssertionSuccess();
        auto failure = testing::AssertionFailure() << "no drive-connected page; the progress page says \""
                                                   << textOf("LoginProgressView-Message") << "\"; the cloud saw:";
        for (const auto& request : m_cloud->requests())
            failure << "\n  " << request.method << " " << request.target;
        return failure;
    }

    std::unique_ptr<fakecloud::FakeCloud> m_cloud;
    std::shared_ptr<RecordingDrives> m_drives;
    std::shared_ptr<LoginSessionsSupervisor> m_supervisor;
};

}  // namespace

TEST_F(LoginWindowSignIn, ByPasswordAfterAWrongOneThatShowsTheRefusal)
{
    m_cloud->addUser("ann", "right-password", 11);
    ASSERT_TRUE(signInAs("ann"));
    ASSERT_TRUE(enter("PasswordView-PasswordTextField", "wrong-password"));
    ASSERT_TRUE(pumpUntil([&] { return textOf("PasswordView-ErrorLabel") == "Please check your credentials, then try again"; }))
        << "error label: " << textOf("PasswordView-ErrorLabel");
    EXPECT_TRUE(m_drives->contexts.empty());

    ASSERT_TRUE(enter("PasswordView-PasswordTextField", "right-password"));
    ASSERT_TRUE(waitForDriveConnected());
    EXPECT_EQ(textOf("DriveConnectedView-UsernameLabel"), "ann");
    ASSERT_EQ(m_drives->contexts.size(), 1u);
    EXPECT_EQ(m_drives->contexts[0]->usernameString(), "ann");
    EXPECT_TRUE(m_drives->contexts[0]->authPayload()->accessToken);
}

TEST_F(LoginWindowSignIn, ByTwoFactorsInTheVerificationPage)
{
    // The embedded web engine takes only the system's authorities for its connections after the first:
    // this cloud speaks plain HTTP on the loopback address, which the sign-in allows there.
    auto plain = fakecloud::FakeCloud::start({.root = environment->folder->path() / "cloud-plain"});
    ASSERT_TRUE(plain) << plain.error();
    m_cloud = std::move(*plain);
    m_cloud->addTwoFactorUser("bob", "bob-password", 12);
    nlohmann::json workgroup = {{"workgroupDisplayName", "Fake"}, {"workgroupUrl", m_cloud->baseURL()}, {"workgroupName", "fake"}};
    m_cloud->addFault({.method = "GET", .path = "/rest/public/1.0/users/bob/domaininfo", .status = 200, .body = workgroup.dump()});
    ASSERT_TRUE(signInAs("bob", m_cloud->baseURL()));
    ASSERT_TRUE(enter("PasswordView-PasswordTextField", "bob-password"));

    // The user types the code into the service's page and sends its form (the page is looked up afresh:
    // a failed load replaces it).
    bool sent = false, asking = false;
    ASSERT_TRUE(pumpUntil([&] {
        auto* page = findInLoginWindow<QWebEngineView>("TwoFactorAuthenticationView-WebView", false);
        if (page && !sent && !asking && (asking = true))
            page->page()->runJavaScript(
                QString("(function(){var form=document.getElementById('verification');if(!form)return false;"
                        "document.getElementById('verificationCode').value='%1';form.submit();return true;})()")
                    .arg(fakecloud::FakeCloud::kTwoFactorCode),
                [&sent, &asking](const QVariant& result) {
                    sent = sent || result.toBool();
                    asking = false;
                });
        return sent;
    })) << "the verification page did not load; " << m_cloud->requestsTo("/tslv").size() << " requests of it";
    ASSERT_TRUE(waitForDriveConnected());
    ASSERT_EQ(m_drives->contexts.size(), 1u);
    EXPECT_EQ(m_drives->contexts[0]->twoFactorAuthentication(), TwoFactorAuthentication::verified);
    EXPECT_TRUE(m_drives->contexts[0]->authPayload()->accessToken);
}

TEST_F(LoginWindowSignIn, BySingleSignOnThroughTheBrowserAndTheSchemeHandler)
{
    m_cloud->addSingleSignOnUser("carol", 13);
    ASSERT_TRUE(signInAs("carol"));
    ASSERT_TRUE(waitForDriveConnected());
    ASSERT_EQ(m_drives->contexts.size(), 1u);
    auto context = m_drives->contexts[0];
    EXPECT_TRUE(context->authPayload()->accessToken);
    // The browser was sent to the start page for this login's own transaction.
    auto starts = m_cloud->requestsTo("/samlrequest/outlook", "GET");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].query.find("transactionId")->second, context->singleSignOnTransactionId().value_or("?"));
    EXPECT_EQ(starts[0].query.find("useCustomProtocol")->second, "true");
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    environment = new SignInEnvironment;
    testing::AddGlobalTestEnvironment(environment);
    return RUN_ALL_TESTS();
}
