// The leak check skips the web engine's own leaks (scripts/lsan.supp names its library whole), yet it sees
// what the two-factor page's handlers of the engine's signals leak: a leak planted in the view model's error
// handler, which the page's handler of a failed load calls, is reported by the planting function's name.
// Runs where the leak checker is in the process (the sanitizer build) with the project's suppressions,
// under a display (the web engine needs one). In the sanitizer build a missing leak checker or
// suppressions file fails the test: a skip would count as a pass for a check that never ran.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QApplication>

#include "Components/Authentication/LoginScreens/TwoFactorAuthenticationViewModel.h"
#include "Platform/UI/QtEventLoop.h"
#include "UI/Login/TwoFactorAuthenticationViewController.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;

// LeakSanitizer's own check, present only in a process built with it.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace {

constexpr auto kWait = 60s;  // a page load of the web engine on a loaded machine

// The planted leak's address, kept scrambled: no pointer to the block is left for the check to find, and
// the test frees it after the check, so that the process's own check at its end stays clean.
constexpr std::uintptr_t kScramble = 0x5a5a5a5a5a5a5a5aULL;
std::uintptr_t scrambledLeak = 0;

__attribute__((noinline)) void plantedTwoFactorHandlerLeak()
{
    auto* leaked = new char[4096];
    leaked[0] = 1;
    scrambledLeak = reinterpret_cast<std::uintptr_t>(leaked) ^ kScramble;
}

// What the leak check reports now (it writes to standard error).
std::string leakReport()
{
    TemporaryFolder folder("orvane-leak-report");
    auto path = folder.path() / "report.txt";
    int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int saved = ::dup(2);
    ::dup2(file, 2);
    __lsan_do_recoverable_leak_check();
    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::unique_ptr<QtEventLoop> loop;

// The suppressions file LSAN_OPTIONS names ("suppressions=PATH", options split by ':'), when it names the
// project's and that file exists; empty otherwise.
std::string projectSuppressions()
{
    const char* options = std::getenv("LSAN_OPTIONS");
    if (!options)
        return {};
    std::istringstream fields(options);
    std::string field;
    while (std::getline(fields, field, ':'))
        if (field.starts_with("suppressions=")) {
            auto path = field.substr(std::string_view("suppressions=").size());
            std::error_code error;
            if (path.ends_with("lsan.supp") && std::filesystem::is_regular_file(path, error))
                return path;
        }
    return {};
}

// The sanitizer build (scripts/test.sh) must run the check; a build without the sanitizers has nothing to
// check with.
#ifdef ORVANE_LEAK_CHECK_REQUIRED
constexpr bool kLeakCheckRequired = true;
#else
constexpr bool kLeakCheckRequired = false;
#endif

}  // namespace

TEST(TwoFactorPageLeakCheck, ReportsALeakOfTheHandlerOfAFailedLoad)
{
    if (!__lsan_do_recoverable_leak_check) {
        if (kLeakCheckRequired)
            FAIL() << "the sanitizer build's test has no leak checker in its process";
        GTEST_SKIP() << "no leak checker in this build (the sanitizer build has it)";
    }
    if (projectSuppressions().empty()) {
        const char* options = std::getenv("LSAN_OPTIONS");
        if (kLeakCheckRequired)
            FAIL() << "LSAN_OPTIONS names no existing scripts/lsan.supp (scripts/test.sh sets it): "
                   << (options ? options : "(not set)");
        GTEST_SKIP() << "the leak check runs without the project's suppressions (scripts/test.sh sets them)";
    }
    if (!loop)
        GTEST_SKIP() << "no display";

    // Nothing listens on the discard port of this machine: the page's load fails.
    Domain domain{"Leak check", "http://127.0.0.1:9", "leakcheck", std::nullopt};
    auto model = std::make_shared<TwoFactorAuthenticationViewModel>(domain, "code", true,
                                                                    std::weak_ptr<TwoFactorAuthenticationFlowDelegate>());
    bool failed = false;
    model->setErrorHandler([&failed](const Error&) {
        if (!failed)
            plantedTwoFactorHandlerLeak();
        failed = true;
    });
    TwoFactorAuthenticationViewController page(model);
    page.LoginBaseViewController::load();
    page.show();
    ASSERT_TRUE(waitFor([&] {
        QApplication::processEvents();
        return failed;
    }, kWait)) << "the page's load did not fail";

    auto report = leakReport();
    delete[] reinterpret_cast<char*>(scrambledLeak ^ kScramble);
    EXPECT_NE(report.find("plantedTwoFactorHandlerLeak"), std::string::npos)
        << "the leak planted in the page's handler was not reported:\n" << report;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (std::getenv("DISPLAY")) {
        // The web engine's sandbox refuses to run as root.
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        loop = QtEventLoop::createIfDisplayReachable(argc, argv);
    }
    int result = RUN_ALL_TESTS();
    loop.reset();
    return result;
}
