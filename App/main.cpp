// OrvaneConnect: the application. The entry point only reads its arguments, checks the installation and
// starts the application loop with its delegate.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <openssl/crypto.h>

#include "App/AppDelegate.h"
#include "App/Installation/OVInstallationValidator.h"
#include "App/OrvaneApplication.h"
#include "App/System/SessionPresence.h"
#include "App/URLEvents/ApplicationInstanceLock.h"
#include "App/URLEvents/URLEventsForwarder.h"
#include "App/URLEvents/URLEventsListener.h"
#include "Common/BuildInfo/BuildInfo.h"
#include "Common/IPC/IPCLocations.h"
#include "Platform/UI/QtEventLoop.h"

namespace {

constexpr const char* kUsage =
    "Usage: OrvaneConnect [--help] [--version] [URL or document path...]\n"
    "Starts the Orvane application: the IPC server, the services and the drives.\n"
    "With URLs (\"orvane:\", \"orvanecollab:\"), hands them to the running application, or handles them\n"
    "once started when none runs.\n";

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
    if (const char* relaunched = std::getenv(SessionPresence::kRelaunchedVariable)) {
        bool marked = std::strcmp(relaunched, "1") == 0;
        ::unsetenv(SessionPresence::kRelaunchedVariable);
        if (marked && !SessionPresence::namedSessionReachable(SessionPresence::processEnvironment())) {
            std::fputs("OrvaneConnect: the desktop session it was restarted for has ended\n", stderr);
            return 0;
        }
    }

    // A start that finds the application running hands its URLs over and ends. Without URLs it goes on
    // as before.
    auto locations = IPCLocations::fromEnvironment();
    auto instanceLock = ApplicationInstanceLock::acquire(locations.applicationSupportFolder);
    if (!instanceLock)
        std::fprintf(stderr, "OrvaneConnect: %s\n", instanceLock.error().message.c_str());
    if (instanceLock && !*instanceLock && !options.openURLs.empty()) {
        if (URLEventsForwarder(locations).forward(options.openURLs))
            return 0;
        std::fputs("OrvaneConnect: the running application did not take the URL\n", stderr);
        return 1;
    }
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
