// OrvaneConnect: the application. The entry point only reads its arguments, checks the installation and
// starts the application loop with its delegate.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <openssl/crypto.h>

#include "App/AppDelegate.h"
#include "App/ApplicationRelauncher.h"
#include "App/Installation/OVInstallationValidator.h"
#include "App/OrvaneApplication.h"
#include "App/System/SessionPresence.h"
#include "App/URLEvents/ApplicationInstanceStart.h"
#include "App/URLEvents/URLEventsListener.h"
#include "Common/BuildInfo/BuildInfo.h"
#include "Common/IPC/IPCLocations.h"
#include "Platform/UI/QtEventLoop.h"

namespace {

constexpr const char* kUsage =
    "Usage: OrvaneConnect [--help] [--version] [--login-item] [URL or document path...]\n"
    "Starts the Orvane application: the IPC server, the services and the drives.\n"
    "When it runs already, shows its window and ends (with --login-item, as the login item starts it,\n"
    "shows nothing). With URLs (\"orvane:\", \"orvanecollab:\"), hands them to the running application,\n"
    "or handles them once started when none runs.\n";

// The process a relaunched program replaces, taken out of the environment (its own children never see it).
std::optional<pid_t> takeRelaunchedFrom()
{
    const char* text = std::getenv(ApplicationRelauncher::kRelaunchedFromVariable);
    if (!text)
        return std::nullopt;
    std::optional<pid_t> pid;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && value > 0 && value <= std::numeric_limits<pid_t>::max())
        pid = static_cast<pid_t>(value);
    ::unsetenv(ApplicationRelauncher::kRelaunchedFromVariable);
    return pid;
}

// What a start that found the application running ends with: 0 once it handed over, else a line on
// standard error and a failure.
int endLaterStart(const ApplicationInstanceStart::Result& start, bool withURLs)
{
    auto holder = start.holder ? " (process " + std::to_string(*start.holder) + ")" : std::string();
    switch (start.outcome) {
    case ApplicationInstanceStart::Outcome::first:
    case ApplicationInstanceStart::Outcome::handedOver:
        return 0;
    case ApplicationInstanceStart::Outcome::holderStopped:
        std::fprintf(stderr, "OrvaneConnect: the running application%s is stopped and does not answer; it was left as it is\n",
                     holder.c_str());
        break;
    case ApplicationInstanceStart::Outcome::holderNotAnswering:
        if (withURLs)
            std::fprintf(stderr, "OrvaneConnect: the running application%s did not take the URL\n", holder.c_str());
        else
            std::fprintf(stderr, "OrvaneConnect: the running application%s does not answer; it was left as it is\n", holder.c_str());
        break;
    case ApplicationInstanceStart::Outcome::relaunchNotReleased:
        std::fprintf(stderr, "OrvaneConnect: the application it was restarted from%s has not ended; not started\n", holder.c_str());
        break;
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // Before any thread exists, so that only the application's watcher receives these signals.
    OrvaneApplication::blockTerminationSignals();
    // OpenSSL's state stays until the process ends, instead of going in the exit handler of its first
    // use: a thread that used OpenSSL and ends during the exit (joined as the services go) would find it
    // gone, and the state it kept for itself (its random generator) would be lost, which the leak check
    // reports as the quit's failure.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);

    AppLaunchOptions options;
    auto startKind = ApplicationInstanceStart::Kind::byUser;
    for (int index = 1; index < argc; ++index) {
        std::string argument = argv[index];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("%s\n", BuildInfo::appVersionWithBuildNumber().c_str());
            return 0;
        }
        if (argument == "--login-item") {
            startKind = ApplicationInstanceStart::Kind::byLoginItem;
            continue;
        }
        if (URLEventsListener::looksLikeURL(argument)) {
            options.openURLs.push_back(argument);
            continue;
        }
        // A document the desktop hands over as a local path travels on as a "file" URL.
        if (argument.starts_with('/')) {
            options.openURLs.push_back(URLEventsListener::fileURL(argument));
            continue;
        }
        std::fprintf(stderr, "OrvaneConnect: unknown argument: %s\n%s", argument.c_str(), kUsage);
        return 2;
    }

    // A relaunched copy starts a few seconds after the old process ended: when the session it was meant for
    // ended meanwhile (its display or session bus gone), it does not start outside any session.
    auto relaunchedFrom = takeRelaunchedFrom();
    if (const char* relaunched = std::getenv(SessionPresence::kRelaunchedVariable)) {
        bool marked = std::strcmp(relaunched, "1") == 0;
        ::unsetenv(SessionPresence::kRelaunchedVariable);
        if (marked && !SessionPresence::namedSessionReachable(SessionPresence::processEnvironment())) {
            std::fputs("OrvaneConnect: the desktop session it was restarted for has ended\n", stderr);
            return 0;
        }
        if (marked && relaunchedFrom)
            startKind = ApplicationInstanceStart::Kind::relaunch;
    }

    // One application per user: a start that finds it running touches nothing of it, hands its URLs over
    // or asks it to show itself, and ends; a relaunch waits for the process it replaces to let go.
    auto locations = IPCLocations::fromEnvironment();
    auto start = ApplicationInstanceStart::begin(locations, {startKind, options.openURLs, relaunchedFrom});
    if (start.outcome != ApplicationInstanceStart::Outcome::first)
        return endLaterStart(start, !options.openURLs.empty());
    if (start.lockError)
        std::fprintf(stderr, "OrvaneConnect: %s\n", start.lockError->message.c_str());
    auto instanceLock = std::move(start.lock);  // held until the process ends
    std::error_code error;
    options.executablePath = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        options.executablePath = std::filesystem::absolute(argv[0], error);

    if (!OVInstallationValidator::standardValidator()->validate()) {
        std::fputs("Installation validation failed! Killing current process - app should be relaunched by validator.\n",
                   stderr);
        return -1;
    }

    auto delegate = std::make_shared<AppDelegate>(std::move(options));
    OrvaneApplication application(delegate);
    // With a display the Qt loop runs the main queue and the windows can be shown; without one the
    // application runs headless.
    application.setEventLoop(QtEventLoop::createIfDisplayReachable(argc, argv));
    delegate->setApplication(&application);
    return application.run();
}
