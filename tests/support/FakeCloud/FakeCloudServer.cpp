// Runs the fake cloud service as a program: serves a folder on 127.0.0.1 and prints its base URL.
//   FakeCloudServer --root DIR [--port N] [--cert FILE --key FILE] [--user NAME:PASSWORD]
//                   [--user-password-file NAME:FILE] [--require-auth] [--request-log FILE]
//                   [--folder-permission PATH=TEXT]... [--demo-configuration] [--appliance]
//                   [--remote-actions-file FILE] [--tokens-file FILE]
// --request-log appends a line per answered request to FILE (method, path, range, bytes each way).
// --folder-permission sets the permission text of one folder (every other folder is "RWD").
// --demo-configuration serves a cloud configuration with the eight required keys and cloud events on, and
// upload rules a person can try: ".pst" files are excluded, files above 10 MiB are too large.
// --appliance also runs an on-premises appliance over the same tree and prints its URL on a second line
// ("appliance: URL"); the cloud's discovery lists it. SIGUSR1 stops it, or starts it again on its port.
// With --demo-configuration the configuration then lets drives discover and use it, and the cloud answers
// its health-check ping late, so that a drive prefers the appliance (nearer at a site) while it runs.
// It takes the clients' crash reports at the destination it prints on a line "crash reports: URL" (the
// clients' "CrashReportEndpoint" setting) and prints a line on stderr for each report it receives: "crash
// report ID: SIGNAL DESCRIPTION" for a crash (a report that carries its fatal signal as an exception),
// "error report ID: MESSAGE" for any other (a log line of error level the client sends on); the demo
// configuration keeps every report (a sample rate of 1).
// --remote-actions-file names a file of remote actions (a JSON array of device-action entries) that every
// device is handed when it asks for its actions; the file is read again whenever it changes, so a person
// can queue a remote wipe or log pull against a running client (scripts/demo-remote-action.sh writes it).
// Files and folders put into, changed in or removed from DIR while it runs show in the service (and as
// events on its event socket), so a person can drop a file in and see it in the drive.
// --tokens-file keeps the access tokens the service issued in FILE (mode 0600) and accepts them again when
// the service is started again with it, as a service keeps its sign-ins: a drive added in an earlier run
// reconnects without signing in again.
// --user-password-file takes the password from the first line of FILE, so it never shows in the process
// list.
#include <csignal>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

#include <pthread.h>
#include <signal.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <iostream>
#include <string>

#include "tests/support/FakeCloud/FakeCloud.h"

namespace {
constexpr int kDemoMaxFileSizeMiB = 10;
constexpr int kDemoCloudPingDelayMs = 400;
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

// Hands every device the actions of the file when it changed since the last read; a file that does not
// parse as an array is reported and leaves the actions as they were.
// The tokens an earlier run kept ({"token": "user", ...}); a missing or unreadable file keeps none.
void readTokens(fakecloud::FakeCloud& cloud, const std::string& file)
{
    std::ifstream stream(file);
    auto tokens = nlohmann::json::parse(stream, nullptr, false);
    if (!tokens.is_object())
        return;
    for (const auto& [token, user] : tokens.items())
        if (user.is_string())
            cloud.acceptAccessToken(token, user.get<std::string>());
}

// Writes the accepted tokens when they changed since the last write (replacing the file at once).
void keepTokens(const fakecloud::FakeCloud& cloud, const std::string& file, std::map<std::string, std::string>& kept)
{
    auto tokens = cloud.acceptedAccessTokens();
    if (tokens == kept)
        return;
    const std::string temporary = file + ".tmp";
    int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return;
    const std::string text = nlohmann::json(tokens).dump();
    const bool written = ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(descriptor);
    if (written && std::rename(temporary.c_str(), file.c_str()) == 0)
        kept = std::move(tokens);
}

void readRemoteActions(fakecloud::FakeCloud& cloud, const std::string& file, std::optional<std::filesystem::file_time_type>& changed)
{
    std::error_code error;
    auto time = std::filesystem::last_write_time(file, error);
    if (error || time == changed)
        return;
    changed = time;
    std::ifstream stream(file);
    auto actions = nlohmann::json::parse(stream, nullptr, false);
    if (!actions.is_array()) {
        std::cerr << file << ": not a JSON array of remote actions\n";
        return;
    }
    cloud.setRemoteActions(fakecloud::FakeCloud::kAnyDevice, actions);
    std::cerr << "remote actions: " << actions.size() << " queued from " << file << "\n";
}
}

int main(int argc, char** argv)
{
    fakecloud::Options options;
    // Nobody can read the recorded requests of this program: do not keep them (uploads would stay in memory).
    options.recordRequests = false;
    // As a real service answers: no delayed-acknowledgement wait on every small request.
    options.tcpNoDelay = true;
    options.watchRoot = true;
    std::vector<std::pair<std::string, std::string>> users;
    bool demoConfiguration = false;
    bool appliance = false;
    std::string remoteActionsFile;
    std::string tokensFile;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << argument << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (argument == "--root")
            options.root = next();
        else if (argument == "--port")
            options.port = std::stoi(next());
        else if (argument == "--cert")
            options.certificateFile = next();
        else if (argument == "--key")
            options.privateKeyFile = next();
        else if (argument == "--request-log")
            options.requestLogFile = next();
        else if (argument == "--appliance")
            appliance = true;
        else if (argument == "--remote-actions-file")
            remoteActionsFile = next();
        else if (argument == "--tokens-file")
            tokensFile = next();
        else if (argument == "--require-auth")
            options.requireAuthorization = true;
        else if (argument == "--demo-configuration")
            demoConfiguration = true;
        else if (argument == "--folder-permission") {
            std::string value = next();
            size_t equals = value.rfind('=');
            if (equals == std::string::npos || equals == 0) {
                std::cerr << "--folder-permission needs PATH=TEXT\n";
                return 2;
            }
            std::string folder = value.substr(0, equals);
            if (folder.front() != '/')
                folder.insert(folder.begin(), '/');
            while (folder.size() > 1 && folder.back() == '/')
                folder.pop_back();
            options.folderPermissions[folder] = value.substr(equals + 1);
        }
        else if (argument == "--user") {
            std::string value = next();
            size_t colon = value.find(':');
            users.emplace_back(value.substr(0, colon), colon == std::string::npos ? "" : value.substr(colon + 1));
        } else if (argument == "--user-password-file") {
            std::string value = next();
            size_t colon = value.find(':');
            std::string password;
            std::ifstream file(colon == std::string::npos ? std::string() : value.substr(colon + 1));
            if (colon == std::string::npos || !std::getline(file, password)) {
                std::cerr << "--user-password-file needs NAME:FILE with a readable FILE\n";
                return 2;
            }
            users.emplace_back(value.substr(0, colon), password);
        } else {
            std::cerr << "usage: FakeCloudServer --root DIR [--port N] [--cert FILE --key FILE] [--user NAME:PASSWORD] "
                         "[--user-password-file NAME:FILE] [--require-auth] [--request-log FILE] [--folder-permission PATH=TEXT] [--demo-configuration] [--appliance] [--remote-actions-file FILE] [--tokens-file FILE]\n";
            return 2;
        }
    }
    if (options.root.empty()) {
        std::cerr << "--root is required\n";
        return 2;
    }
    // SIGUSR1 is taken by the main loop only (sigtimedwait): blocked before the server's threads start,
    // so that none of them is picked to receive it.
    sigset_t toggle;
    sigemptyset(&toggle);
    sigaddset(&toggle, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &toggle, nullptr);
    auto cloud = fakecloud::FakeCloud::start(options);
    if (!cloud) {
        std::cerr << cloud.error() << "\n";
        return 1;
    }
    if (demoConfiguration) {
        auto configuration = fakecloud::FakeCloud::demoCloudConfiguration();
        // Rules a drive applies to its own uploads, so a person can see a file skipped: files of an
        // excluded type and files above the largest size stay on the computer and are listed as skipped.
        configuration["excludedExtensions"] = {"pst"};
        configuration["maxFileSize"] = kDemoMaxFileSizeMiB;
        // Every crash report of a demo client is kept (an account's default rate, 0, would drop them all).
        configuration["sentrySampleRateMac"] = 1;
        // The appliance serves the account's folders only when the configuration lets drives discover it.
        if (appliance) {
            configuration["canStashlinkBeSourceForZd"] = true;
            // At a site the appliance sits on the office's network and answers sooner than the cloud; here
            // both run on this machine, so the cloud's health-check ping answers late and a drive prefers
            // the appliance while it runs.
            fakecloud::Fault slowPing;
            slowPing.method = "HEAD";
            slowPing.path = "/downloads/test/ov-client-check.txt";
            slowPing.delay = std::chrono::milliseconds(kDemoCloudPingDelayMs);
            (*cloud)->addFault(slowPing);
        }
        (*cloud)->setCloudConfiguration(configuration);
    }
    long userId = 1;
    for (const auto& [name, password] : users)
        (*cloud)->addUser(name, password, userId++);
    std::map<std::string, std::string> keptTokens;
    if (!tokensFile.empty()) {
        readTokens(**cloud, tokensFile);
        keptTokens = (*cloud)->acceptedAccessTokens();
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::cout << (*cloud)->baseURL() << std::endl;
    if (appliance) {
        if (auto started = (*cloud)->startAppliance(); !started) {
            std::cerr << started.error() << "\n";
            return 1;
        }
        std::cout << "appliance: " << (*cloud)->applianceURL() << std::endl;
    }
    std::cout << "crash reports: " << (*cloud)->crashReportEndpoint() << std::endl;
    std::optional<std::filesystem::file_time_type> actionsChanged;
    std::size_t crashReportsShown = 0;
    while (!stopRequested) {
        auto crashReports = (*cloud)->crashReports();
        for (; crashReportsShown < crashReports.size(); ++crashReportsShown) {
            // A crash carries the fatal signal as its exception ("SIGSEGV", "Segmentation fault at ...");
            // any other report is a log line of error level or worse the client sent on (no exception).
            const auto& event = crashReports[crashReportsShown].event;
            std::string summary = event.is_object() && event.contains("message") && event["message"].is_string()
                                      ? event["message"].get<std::string>() : std::string();
            bool crash = false;
            if (event.is_object() && event.contains("exception") && event["exception"].is_object() &&
                event["exception"].contains("values") && event["exception"]["values"].is_array() &&
                !event["exception"]["values"].empty() && event["exception"]["values"][0].is_object()) {
                const auto& exception = event["exception"]["values"][0];
                summary = exception.value("type", "") + " " + exception.value("value", "");
                crash = !exception.value("type", "").empty();
            }
            std::cerr << (crash ? "crash report " : "error report ") << event.value("event_id", "") << ": " << summary << "\n";
        }
        if (!remoteActionsFile.empty())
            readRemoteActions(**cloud, remoteActionsFile, actionsChanged);
        if (!tokensFile.empty())
            keepTokens(**cloud, tokensFile, keptTokens);
        timespec wait{0, 200'000'000};
        if (sigtimedwait(&toggle, nullptr, &wait) == SIGUSR1 && appliance && !stopRequested) {
            if ((*cloud)->isApplianceRunning()) {
                (*cloud)->stopAppliance();
                std::cerr << "appliance stopped\n";
            } else if (auto started = (*cloud)->startAppliance(); started) {
                std::cerr << "appliance running at " << (*cloud)->applianceURL() << "\n";
            } else {
                std::cerr << "appliance: " << started.error() << "\n";
            }
        }
    }
    return 0;
}
