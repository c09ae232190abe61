// The program the application starts in place of the external sync engine: it takes the engine's 11
// arguments, binds both endpoints, answers "ping" and every engine request (FakeSyncEngine), and publishes
// the "DS" notifications they cause. Everything it keeps is under --appdata_path, each file 0600:
//   launches.jsonl  one line per start: {"pid", "arguments", "monotonicMilliseconds"}
//   state.json      the engine's state (drives with their tokens, subscriptions, connected folders, settings)
//   requests.jsonl  every request, secrets masked
//   control.json    written by tests: {"exit_at_start": true} ends it (status 3) right after its start;
//                   {"exit_on_request": "<method>"} ends it (status 4) when that request comes, unanswered;
//                   {"hold_replies": true} or {"hold_replies": ["<method>", ...]} holds those replies until
//                   the file says otherwise; {"add_skips": [{"drive_id", "path", "skip_code"}]} lists those
//                   skips of the drive from the next batch on; {"disk_full": true} ends every batch short
//                   of disk space ("insufficient_disk_space") before it downloads anything. Read at its
//                   start only: {"stats": {"<drive id>": <answer>}} answers "stats" for those drives with
//                   the answer as it is; {"unanswered": ["<drive id>", ...]} never answers requests about
//                   those drives (as a hung engine does); {"outlive_end": true} ignores SIGTERM and SIGINT
//                   and stays after answering "terminate" until it is killed (at most 5 minutes).
// Each started drive ("start_sync") is kept in step with the cloud (FakeSyncCloudMirror, the drive's
// "domain" and token): at every request that changes what it syncs, and every second; nothing moves while
// sync is disabled. $ORVANE_TRUSTED_CERTIFICATES, when set, names a certificate the cloud client trusts.
// It ends (status 0) after answering "terminate" and on SIGTERM or SIGINT (also one that comes while it
// binds), removing its socket files; a batch under way then ends without waiting for the cloud's answers.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/FileSystem/AtomicFile.h"
#include "tests/support/FakeSyncEngine/FakeSyncCloudMirror.h"
#include "tests/support/FakeSyncEngine/FakeSyncEngine.h"

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr auto kSyncInterval = std::chrono::seconds(1);  // how often both sides of the started drives are compared
constexpr auto kLongestHold = std::chrono::minutes(5);  // a held reply is released by then in any case
std::atomic<bool> g_stop{false};

void onSignal(int) { g_stop = true; }

struct Arguments {
    std::vector<std::string> all;
    std::string apiEndpoint;
    std::string notifyEndpoint;
    std::filesystem::path appDataPath;
};

// The engine's argument vector: "--user_agent" X "--api_endpoint" X "--notify_endpoint" X "--client_id" X
// "--appdata_path" X and "-d" or "".
std::optional<Arguments> parse(int argc, char** argv)
{
    if (argc != 12)
        return std::nullopt;
    Arguments arguments;
    for (int index = 1; index < argc; ++index)
        arguments.all.emplace_back(argv[index]);
    const char* flags[] = {"--user_agent", "--api_endpoint", "--notify_endpoint", "--client_id", "--appdata_path"};
    for (int pair = 0; pair < 5; ++pair)
        if (arguments.all[static_cast<size_t>(pair * 2)] != flags[pair])
            return std::nullopt;
    if (arguments.all[10] != "-d" && !arguments.all[10].empty())
        return std::nullopt;
    arguments.apiEndpoint = arguments.all[3];
    arguments.notifyEndpoint = arguments.all[5];
    arguments.appDataPath = arguments.all[9];
    if (!arguments.apiEndpoint.starts_with("ipc://") || !arguments.notifyEndpoint.starts_with("ipc://") ||
        arguments.appDataPath.empty())
        return std::nullopt;
    return arguments;
}

nlohmann::json readControl(const std::filesystem::path& folder)
{
    auto text = readWholeFile(folder / "control.json");
    if (!text)
        return nlohmann::json::object();
    auto control = nlohmann::json::parse(*text, nullptr, false);
    return control.is_object() ? control : nlohmann::json::object();
}

bool holds(const nlohmann::json& control, const std::string& method)
{
    if (!control.contains("hold_replies"))
        return false;
    const auto& hold = control["hold_replies"];
    if (hold.is_boolean())
        return hold.get<bool>();
    if (hold.is_array())
        for (const auto& name : hold)
            if (name == method)
                return true;
    return false;
}

void appendLine(const std::filesystem::path& path, const std::string& line)
{
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return;
    (void)!::write(descriptor, line.data(), line.size());
    ::close(descriptor);
}

void removeSocket(const std::string& endpoint)
{
    std::error_code ignored;
    std::filesystem::remove(endpoint.substr(std::string_view("ipc://").size()), ignored);
}

}  // namespace

int main(int argc, char** argv)
{
    auto arguments = parse(argc, argv);
    if (!arguments) {
        std::fprintf(stderr, "FakeSyncService: expected the sync engine's 11 arguments\n");
        return 2;
    }
    ::umask(077);
    std::error_code error;
    std::filesystem::create_directories(arguments->appDataPath, error);
    std::filesystem::permissions(arguments->appDataPath, std::filesystem::perms::owner_all, error);
    const auto folder = arguments->appDataPath;
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    appendLine(folder / "launches.jsonl",
               nlohmann::json{{"pid", ::getpid()}, {"arguments", arguments->all}, {"monotonicMilliseconds", now.count()}}
                       .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    if (readControl(folder).value("exit_at_start", false))
        return 3;

    // An engine that hangs on its way out: SIGTERM and SIGINT do nothing, and after answering "terminate"
    // it stays (at most kLongestHold) until it is killed.
    const bool outlivesItsEnd = readControl(folder).value("outlive_end", false);
    struct sigaction action {};
    action.sa_handler = outlivesItsEnd ? SIG_IGN : onSignal;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    FakeSyncEngine::Options options;
    options.apiEndpoint = arguments->apiEndpoint;
    options.notifyEndpoint = arguments->notifyEndpoint;
    options.stateFolder = folder;
    options.beforeAnswer = [folder](const std::string& method) {
        auto control = readControl(folder);
        if (control.value("exit_on_request", std::string()) == method)
            ::_exit(4);
        auto deadline = std::chrono::steady_clock::now() + kLongestHold;
        while (holds(control, method) && !g_stop && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kPollInterval);
            control = readControl(folder);
        }
    };
    options.runBatch = [folder](const std::string& driveId, const nlohmann::json& drive, const nlohmann::json& subscriptions,
                                const nlohmann::json& connected, nlohmann::json& mirror) {
        return FakeSyncCloudMirror::runBatch(driveId, drive, subscriptions, connected, mirror, readControl(folder));
    };
    auto engine = FakeSyncEngine::start(options);
    if (engine) {
        auto control = readControl(folder);
        if (auto stats = control.find("stats"); stats != control.end() && stats->is_object())
            for (const auto& [driveId, answer] : stats->items())
                engine->setStats(driveId, answer);
        if (auto unanswered = control.find("unanswered"); unanswered != control.end() && unanswered->is_array())
            for (const auto& driveId : *unanswered)
                if (driveId.is_string())
                    engine->setUnanswered(driveId.get<std::string>());
    }
    if (!engine) {
        // A SIGTERM that arrives while the sockets are being bound interrupts the bind (EINTR): that is
        // the ordinary stop, and like every stop it leaves no socket file behind.
        removeSocket(arguments->apiEndpoint);
        removeSocket(arguments->notifyEndpoint);
        if (g_stop)
            return 0;
        std::fprintf(stderr, "FakeSyncService: cannot bind the endpoints\n");
        return 1;
    }
    auto nextLook = std::chrono::steady_clock::now() + kSyncInterval;
    while (!g_stop && !engine->terminateRequested()) {
        std::this_thread::sleep_for(kPollInterval);
        if (std::chrono::steady_clock::now() >= nextLook) {
            engine->syncStartedDrives();
            nextLook = std::chrono::steady_clock::now() + kSyncInterval;
        }
    }
    if (outlivesItsEnd) {
        const auto until = std::chrono::steady_clock::now() + kLongestHold;
        while (std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(kPollInterval);
    }
    // The batch under way ends now rather than when a stalled cloud's answer comes, as an engine told to
    // quit does.
    FakeSyncCloudMirror::stopWaiting();
    if (engine->terminateRequested())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the reply goes out first
    engine.reset();
    removeSocket(arguments->apiEndpoint);
    removeSocket(arguments->notifyEndpoint);
    return 0;
}
