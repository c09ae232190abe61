#include "App/URLEvents/ApplicationInstanceStart.h"

#include <fstream>
#include <iterator>
#include <thread>

#include "App/URLEvents/URLEventsCallsDelegate.h"
#include "App/URLEvents/URLEventsForwarder.h"
#include "Common/IPC/OrvaneDriveIPCConfiguration.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLockPollInterval = std::chrono::milliseconds(100);  // while a relaunch waits for the lock

// The lock when it is free now (or the error that makes it unusable); none while another process holds it.
std::optional<ApplicationInstanceStart::Result> lockIfFree(const std::filesystem::path& folder)
{
    auto lock = ApplicationInstanceLock::acquire(folder);
    if (!lock)
        return ApplicationInstanceStart::Result{ApplicationInstanceStart::Outcome::first, nullptr, lock.error(), std::nullopt};
    if (!*lock)
        return std::nullopt;
    return ApplicationInstanceStart::Result{ApplicationInstanceStart::Outcome::first, std::move(*lock), std::nullopt, std::nullopt};
}

// Whether the ports file was written after the lock was last taken: the endpoints it names are then the
// holder's own server, not one a process that died left behind.
bool portsWrittenByHolder(const IPCLocations& locations)
{
    std::error_code error;
    auto ports = std::filesystem::last_write_time(locations.applicationSupportFolder / OrvaneDriveIPCConfiguration::kPortsFileName, error);
    if (error)
        return false;
    auto lock = std::filesystem::last_write_time(locations.applicationSupportFolder / ApplicationInstanceLock::kFileName, error);
    return !error && ports >= lock;
}

}  // namespace

ApplicationInstanceStart::Result ApplicationInstanceStart::begin(const IPCLocations& locations, const Request& request)
{
    return begin(locations, request, Limits());
}

ApplicationInstanceStart::Result ApplicationInstanceStart::begin(const IPCLocations& locations, const Request& request,
                                                                 const Limits& limits)
{
    const auto& folder = locations.applicationSupportFolder;
    if (auto free = lockIfFree(folder))
        return std::move(*free);

    if (request.kind == Kind::relaunch && request.relaunchedFrom) {
        // The process this one replaces may still be ending: its lock is awaited, never handed anything.
        auto deadline = Clock::now() + limits.relaunchWait;
        for (;;) {
            auto holder = ApplicationInstanceLock::recordedHolder(folder);
            if (holder && *holder != *request.relaunchedFrom)
                break;  // another start came first: this relaunch hands over to it
            if (Clock::now() >= deadline)
                return Result{Outcome::relaunchNotReleased, nullptr, std::nullopt, holder};
            std::this_thread::sleep_for(kLockPollInterval);
            if (auto free = lockIfFree(folder))
                return std::move(*free);
        }
    }

    struct Call {
        const char* method;
        nlohmann::json params;
    };
    std::vector<Call> calls;
    for (const auto& url : request.urls)
        calls.push_back({URLEventsCallsDelegate::kOpenURLMethod, {{URLEventsCallsDelegate::kURLKey, url}}});
    if (calls.empty())
        calls.push_back({URLEventsCallsDelegate::kReopenMethod, {{URLEventsCallsDelegate::kShowKey, request.kind == Kind::byUser}}});

    URLEventsForwarder forwarder(locations);
    auto deadline = Clock::now() + limits.startUp;
    std::optional<Clock::time_point> silentSince;
    std::optional<pid_t> holder;
    for (const auto& call : calls) {
        for (;;) {
            if (auto free = lockIfFree(folder))
                return std::move(*free);  // the holder ended meanwhile: this start is the first now
            if (auto recorded = ApplicationInstanceLock::recordedHolder(folder))
                holder = recorded;
            if (holder && isStopped(*holder))
                return Result{Outcome::holderStopped, nullptr, std::nullopt, holder};
            auto attempted = Clock::now();
            // Asked before the call, of the ports file the call reads: one the holder writes meanwhile
            // must not make the old file's silence count.
            bool holdersServer = portsWrittenByHolder(locations);
            auto attempt = forwarder.call(call.method, call.params);
            if (attempt == URLEventsForwarder::Attempt::taken) {
                silentSince.reset();
                break;
            }
            // Silence counts only from the holder's own server: a ports file a dead process left names
            // sockets nobody serves while the holder is still coming up.
            bool holdersSilence = attempt == URLEventsForwarder::Attempt::busy ||
                                  (attempt == URLEventsForwarder::Attempt::silent && holdersServer);
            if (!holdersSilence)
                silentSince.reset();
            else if (!silentSince)
                silentSince = attempted;
            auto now = Clock::now();
            if ((silentSince && now - *silentSince >= limits.silence) || now >= deadline)
                return Result{Outcome::holderNotAnswering, nullptr, std::nullopt, holder};
            std::this_thread::sleep_for(URLEventsForwarder::kRetryInterval);
        }
    }
    return Result{Outcome::handedOver, nullptr, std::nullopt, holder};
}

bool ApplicationInstanceStart::isStopped(pid_t pid)
{
    std::string text;
    try {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        text.assign(std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return false;  // gone between the open and the read
    }
    auto close = text.rfind(')');  // the command name may hold spaces and parentheses
    if (close == std::string::npos || close + 2 >= text.size())
        return false;
    char state = text[close + 2];
    return state == 'T' || state == 't';
}

const char* ApplicationInstanceStart::toString(Outcome outcome)
{
    switch (outcome) {
    case Outcome::first:
        return "first";
    case Outcome::handedOver:
        return "handedOver";
    case Outcome::holderStopped:
        return "holderStopped";
    case Outcome::holderNotAnswering:
        return "holderNotAnswering";
    case Outcome::relaunchNotReleased:
        return "relaunchNotReleased";
    }
    return "unknown";
}
