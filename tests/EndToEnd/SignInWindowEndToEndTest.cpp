// The first start of the application as a new user meets it, under Xvfb with real processes: OrvaneConnect
// starts with no drive and no initial-setup file, so its sign-in window opens by itself; the test types
// into that window as a user does (xdotool: user name, the fake cloud's address, a wrong password, then the
// right one) and the sign-in ends with the drive stored, the real OrvaneDriveFS started for it and its FUSE
// mount at ~/Orvane/<label>, the window saying "Your drive is connected!". The window's images at the
// refused password and at the end go to build/ui-screenshots/sign-in-at-start-up/. A user of single
// sign-on types only the user name and domain: the browser (the tests' xdg-open stand-in, first on PATH)
// follows the service's start page to the "orvane:" address, which a second OrvaneConnect hands to the
// running one. A user of two factors types the code into the service's verification page in the window.
#include <gtest/gtest.h>

#include <QImage>

#include <set>
#include <sstream>

#include "Platform/Process/ProcessRunner.h"
#include "tests/EndToEnd/support/RealDaemonWorld.h"
#include "tests/EndToEnd/support/WindowScreenshots.h"
#include "tests/support/Xdotool.h"

using namespace orvane_test;

namespace {

constexpr auto kWindowTimeout = std::chrono::seconds(60);  // start-up and reconnection on a loaded machine

// The pages of the sign-in window, as the application's log names each once it is shown for good and its
// field (if it has one) took the focus.
constexpr const char* kUsernamePage = "UsernameOrEmailViewController";
constexpr const char* kDomainPage = "DomainViewController";
constexpr const char* kPasswordPage = "PasswordViewController";
constexpr const char* kTwoFactorPage = "TwoFactorAuthenticationViewController";
constexpr const char* kDriveConnectedPage = "DriveConnectedViewController";

// The colour of a page's error text and of its field's border while it shows an error.
constexpr QRgb kErrorColour = qRgb(0xe0, 0x40, 0x3a);

int distinctColours(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 4; y += 3)
        for (int x = 0; x < image.width() && colours.size() < 4; x += 3)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

// Whether some pixel of the image matches.
bool anyPixel(const QImage& image, const std::function<bool(QRgb)>& matches)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (matches(image.pixel(x, y)))
                return true;
    return false;
}

// A refusal drawn: the error text and the field's border in the error colour.
bool showsAnError(const QImage& image)
{
    return anyPixel(image, [](QRgb pixel) { return qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)) == kErrorColour; });
}

// A web page's text drawn: the window's own texts are no darker than #333333, the page's default text is
// black.
bool showsWebPageText(const QImage& image)
{
    return anyPixel(image, [](QRgb pixel) { return qRed(pixel) < 0x20 && qGreen(pixel) < 0x20 && qBlue(pixel) < 0x20; });
}

// The application's visible sign-in window (the last one the display lists), if there is one.
std::optional<std::string> visibleSignInWindow()
{
    auto windows = xdotool({"search", "--onlyvisible", "--name", "^Sign in$"});
    if (windows.empty())
        return std::nullopt;
    return windows.back();
}

const std::filesystem::path& screenshotsFolder()
{
    static const auto folder = std::filesystem::path(ORVANE_UI_SCREENSHOTS_ROOT) / "sign-in-at-start-up";
    return folder;
}

class SignInWindowEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        ASSERT_TRUE(world.startCloud());
        world.addDisplayWithoutOpenGL();
    }

    // The application's visible sign-in window, waited for (bounded).
    std::optional<std::string> waitForSignInWindow()
    {
        std::optional<std::string> found;
        (void)waitFor([&] { return (found = visibleSignInWindow()).has_value(); }, kWindowTimeout, 200ms);
        return found;
    }

    // The page shown for good, as the application logged it, waited for (bounded): the text typed next
    // goes to its field. Each page of these sign-ins is shown once.
    testing::AssertionResult waitForPage(const std::string& page)
    {
        const std::string line = "Sign-in window page shown: page = " + page + " |";
        if (waitFor([&] { return world.logs().find(line) != std::string::npos; }, kWindowTimeout, 100ms))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the sign-in window never showed " << page << "\n" << world.logs();
    }

    // The sign-in window once its image shows what `shows` looks for and has settled, written as
    // <name>.png.
    std::optional<SettledWindow> waitForSignInImage(const std::function<bool(const QImage&)>& shows, const std::string& name)
    {
        auto settled = waitForSettledWindow(visibleSignInWindow, shows, kWindowTimeout);
        if (settled)
            saveImage(settled->image, screenshotsFolder(), name);
        return settled;
    }

    // Types the text and Return into the window's focused field, as a user at the keyboard.
    testing::AssertionResult typeLine(const std::string& window, const std::string& text)
    {
        if (!xdotoolSucceeds({"windowfocus", "--sync", window}))
            return testing::AssertionFailure() << "the sign-in window cannot take the focus";
        if (!xdotoolSucceeds({"type", "--delay", "30", text}))
            return testing::AssertionFailure() << "typing \"" << text << "\" failed";
        if (!xdotoolSucceeds({"key", "Return"}))
            return testing::AssertionFailure() << "pressing Return failed";
        return testing::AssertionSuccess();
    }

    size_t authentications() { return world.cloud().requestsTo("/orvaneoauth/1.0/authenticate").size(); }

    std::string requestsSeen()
    {
        std::string seen;
        for (const auto& request : world.cloud().requests())
            seen += "  " + request.method + " " + request.target + "\n";
        return seen;
    }

    // The user name, then the domain, each once its page replaced the one before.
    testing::AssertionResult typeUsernameAndDomain(const std::string& window, const std::string& username)
    {
        if (auto shown = waitForPage(kUsernamePage); !shown)
            return shown;
        if (auto typed = typeLine(window, username); !typed)
            return typed;
        if (auto shown = waitForPage(kDomainPage); !shown)
            return shown;
        if (auto typed = typeLine(window, world.domain()); !typed)
            return typed;
        if (!waitFor([&] { return !world.cloud().requests().empty(); }, kWindowTimeout, 100ms))
            return testing::AssertionFailure() << "the domain was never checked\n" << world.logs();
        return testing::AssertionSuccess();
    }

    // The one drive listed "Connected", signed in as the user, and its daemon's mount; its label.
    testing::AssertionResult connectedAndMounted(const std::string& username, std::string& label)
    {
        nlohmann::json drive;
        if (!waitFor(
                [&] {
                    auto run = world.runTool({"drives", "list"});
                    auto listed = nlohmann::json::parse(run.output, nullptr, false);
                    if (run.status == 0 && listed.is_array() && listed.size() == 1 && listed[0].value("status", "") == "Connected")
                        drive = listed[0];
                    return !drive.is_null();
                },
                kRealProcessTimeout, 200ms))
            return testing::AssertionFailure() << "no connected drive: " << world.runTool({"drives", "list"}).output << "\n" << world.logs();
        if (drive.value("username", "") != username || drive.value("domain", "") != world.domain())
            return testing::AssertionFailure() << "another drive: " << drive;
        label = drive.value("driveName", "");
        if (label.empty() || !world.waitForMountedDaemon(label))
            return testing::AssertionFailure() << "the drive is not mounted at " << world.mountPoint(label) << "\n" << world.logs();
        return testing::AssertionSuccess();
    }

    // The window showing the end of the sign-in, written as <name>.png, then the application's quit.
    void grabAndQuit(const std::string& name, const std::string& label)
    {
        ASSERT_TRUE(waitForPage(kDriveConnectedPage));
        auto connected = waitForSignInImage([](const QImage&) { return true; }, name);
        ASSERT_TRUE(connected) << "the sign-in window closed";
        EXPECT_GT(distinctColours(connected->image), 1) << "the window rendered blank";
        auto status = world.quitApplication();
        ASSERT_TRUE(status) << "did not end on SIGTERM\n" << world.logs();
        EXPECT_EQ(*status, 0) << world.logs();
        EXPECT_TRUE(world.everyDaemonEnded(std::chrono::seconds(60)));
        EXPECT_FALSE(world.isMounted(label));
    }

    RealDaemonWorld world;
};

}  // namespace

TEST_F(SignInWindowEndToEnd, TheFirstStartOpensTheSignInWindowWhoseSignInAddsAndMountsTheDrive)
{
    ASSERT_TRUE(world.startApplication());
    auto window = waitForSignInWindow();
    ASSERT_TRUE(window) << "no sign-in window at the first start\n" << world.logs();
    EXPECT_TRUE(world.runTool({"drives", "list"}).output.find("driveId") == std::string::npos);

    // The user name page opens with its field focused; the domain and password pages focus theirs. Each
    // page is typed into once it replaced the one before.
    ASSERT_TRUE(waitForPage(kUsernamePage));
    ASSERT_TRUE(typeLine(*window, RealDaemonWorld::kUser));
    ASSERT_TRUE(waitForPage(kDomainPage));
    ASSERT_TRUE(typeLine(*window, world.domain()));
    ASSERT_TRUE(waitFor([&] { return !world.cloud().requests().empty(); }, kWindowTimeout, 100ms))
        << "the domain was never checked\n" << world.logs();
    ASSERT_TRUE(waitForPage(kPasswordPage));

    // A wrong password first: the service refuses it, nothing is added.
    ASSERT_TRUE(typeLine(*window, "not-the-password"));
    ASSERT_TRUE(waitFor([&] { return authentications() == 1; }, kWindowTimeout, 100ms)) << world.logs();
    auto refused = waitForSignInImage(showsAnError, "LoginWindow-wrongPassword");
    ASSERT_TRUE(refused) << "the password page never showed the refusal\n" << world.logs();
    EXPECT_GT(distinctColours(refused->image), 1) << "the window rendered blank";
    EXPECT_TRUE(world.runTool({"drives", "list"}).output.find("driveId") == std::string::npos);

    // The field takes the focus back as it shows the refusal: the right password is typed over the
    // wrong one.
    ASSERT_TRUE(xdotoolSucceeds({"windowfocus", "--sync", *window}));
    ASSERT_TRUE(xdotoolSucceeds({"key", "ctrl+a", "BackSpace"}));
    ASSERT_TRUE(typeLine(*window, RealDaemonWorld::kPassword));
    ASSERT_TRUE(waitFor([&] { return authentications() == 2; }, kWindowTimeout, 100ms)) << world.logs();

    // The drive is stored, connected and mounted by the real daemon.
    nlohmann::json drive;
    ASSERT_TRUE(waitFor(
        [&] {
            auto run = world.runTool({"drives", "list"});
            auto listed = nlohmann::json::parse(run.output, nullptr, false);
            if (run.status == 0 && listed.is_array() && listed.size() == 1 && listed[0].value("status", "") == "Connected")
                drive = listed[0];
            return !drive.is_null();
        },
        kRealProcessTimeout, 200ms))
        << world.runTool({"drives", "list"}).output << "\n" << world.logs();
    EXPECT_EQ(drive.value("username", ""), RealDaemonWorld::kUser);
    EXPECT_EQ(drive.value("domain", ""), world.domain());
    std::string label = drive.value("driveName", "");
    ASSERT_FALSE(label.empty()) << drive;
    ASSERT_TRUE(world.waitForMountedDaemon(label)) << "the drive is not mounted at " << world.mountPoint(label) << "\n" << world.logs();
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_directory(world.mountPoint(label), error)) << error.message();

    // The window stays, showing that the drive is connected.
    ASSERT_TRUE(waitForPage(kDriveConnectedPage));
    auto connected = waitForSignInImage([](const QImage&) { return true; }, "LoginWindow-driveConnected");
    ASSERT_TRUE(connected) << "the sign-in window closed";
    EXPECT_GT(distinctColours(connected->image), 1) << "the window rendered blank";

    auto status = world.quitApplication();
    ASSERT_TRUE(status) << "did not end on SIGTERM\n" << world.logs();
    EXPECT_EQ(*status, 0) << world.logs();
    EXPECT_TRUE(world.everyDaemonEnded(std::chrono::seconds(60)));
    EXPECT_FALSE(world.isMounted(label));
}

TEST_F(SignInWindowEndToEnd, ASingleSignOnUserSignsInThroughTheBrowserAndTheDriveIsMounted)
{
    world.cloud().addSingleSignOnUser("carol", 13);
    // The browser first on PATH, and OrvaneConnect after it as the desktop's "orvane:" handler.
    world.prependToPath(std::filesystem::path(ORVANE_CONNECT_PATH).parent_path());
    world.prependToPath(ORVANE_XDG_OPEN_STAND_IN_DIR);
    auto opened = world.root() / "xdg-open.txt";
    world.addEnvironment("ORVANE_XDG_OPEN_LOG=" + opened.string());
    ASSERT_TRUE(world.startApplication());
    auto window = waitForSignInWindow();
    ASSERT_TRUE(window) << "no sign-in window at the first start\n" << world.logs();

    ASSERT_TRUE(typeUsernameAndDomain(*window, "carol"));
    std::string label;
    ASSERT_TRUE(connectedAndMounted("carol", label)) << "the browser was asked for:\n" << readAll(opened);
    // The browser went to the start page of this sign-in, and its return reached the application.
    auto starts = world.cloud().requestsTo("/samlrequest/outlook", "GET");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].query.find("useCustomProtocol")->second, "true");
    EXPECT_NE(readAll(opened).find("handler: orvane://sso/oauth/success?"), std::string::npos) << readAll(opened);
    EXPECT_EQ(authentications(), 0u) << "a password was asked of a single-sign-on user";
    grabAndQuit("LoginWindow-ssoDriveConnected", label);
}

TEST_F(SignInWindowEndToEnd, ATwoFactorUserTypesTheCodeIntoTheVerificationPageAndTheDriveIsMounted)
{
    world.cloud().addTwoFactorUser("bob", "pw-Two-Factors-9", 12);
    // The verification page's web engine: no sandbox as root, and the test's own certificate authority,
    // which the engine's network stack does not read, is not asked for.
    world.addEnvironment("QTWEBENGINE_DISABLE_SANDBOX=1");
    world.addEnvironment("QTWEBENGINE_CHROMIUM_FLAGS=--ignore-certificate-errors");
    // The web engine draws through OpenGL; Mesa's driver stays loaded for the application's whole life
    // (the build names it), so what it keeps stays reachable and the leak check stays on. The web
    // engine's own pages free some of their objects through a base of another size (inside
    // libQt6WebEngineCore, as the other web-view tests found), which the type-mismatch check would stop
    // the application for.
    world.setEnvironment("QT_XCB_GL_INTEGRATION", "xcb_glx");
    if (const char* preload = std::getenv("ORVANE_TEST_GL_PRELOAD"))
        world.setEnvironment("LD_PRELOAD", preload);
    const char* options = std::getenv("ASAN_OPTIONS");
    world.setEnvironment("ASAN_OPTIONS", std::string(options ? options : "") + ":new_delete_type_mismatch=0");
    ASSERT_TRUE(world.startApplication());
    auto window = waitForSignInWindow();
    ASSERT_TRUE(window) << "no sign-in window at the first start\n" << world.logs();
    ASSERT_TRUE(typeUsernameAndDomain(*window, "bob"));
    ASSERT_TRUE(waitForPage(kPasswordPage));
    ASSERT_TRUE(typeLine(*window, "pw-Two-Factors-9"));
    ASSERT_TRUE(waitFor([&] { return authentications() == 1; }, kWindowTimeout, 100ms)) << world.logs();

    // The verification page loads in the window; the user clicks into it, moves to its field and types.
    ASSERT_TRUE(waitFor([&] { return !world.cloud().requestsTo("/tslv").empty(); }, kWindowTimeout, 200ms))
        << "the verification page was never asked for; the cloud saw:\n" << requestsSeen() << world.logs();
    ASSERT_TRUE(waitForPage(kTwoFactorPage));
    // The web view's OpenGL surface made the window a new one on the display: found again at each look.
    auto verification = waitForSignInImage(showsWebPageText, "LoginWindow-tfaVerification");
    ASSERT_TRUE(verification) << "the verification page was never drawn in the sign-in window\n" << world.logs();
    EXPECT_GT(distinctColours(verification->image), 1) << "the window rendered blank";
    ASSERT_TRUE(xdotoolSucceeds({"mousemove", "--window", verification->window, "30", "200", "click", "1"}));
    ASSERT_TRUE(xdotoolSucceeds({"key", "Tab"}));
    // The code's field draws its focus (its ring and caret) once it has it: then the code is typed.
    ASSERT_TRUE(waitFor(
        [&] {
            auto shown = visibleSignInWindow();
            return shown && *shown == verification->window && windowImage(*shown) != verification->image;
        },
        kWindowTimeout, 100ms))
        << "the verification page's field never took the focus\n" << world.logs();
    ASSERT_TRUE(xdotoolSucceeds({"type", "--delay", "30", fakecloud::FakeCloud::kTwoFactorCode}));
    ASSERT_TRUE(xdotoolSucceeds({"key", "Return"}));
    ASSERT_TRUE(waitFor([&] { return world.cloud().requestsTo("/tslv", "POST").size() >= 2; }, kWindowTimeout, 200ms))
        << "the code was never sent\n" << world.logs();

    std::string label;
    ASSERT_TRUE(connectedAndMounted("bob", label));
    grabAndQuit("LoginWindow-tfaDriveConnected", label);
}
