// The software-update checker: fetches the update feed over HTTPS, on a schedule and on request, and
// tells its delegate whether the feed names a version newer than the running one. It installs nothing
// (the package manager does); a feed request carries the extra headers its owner sets, is never
// redirected (a 3xx answer fails the check) and reads at most kMaximumFeedBytes.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "App/Updates/UpdateFeedCheckerDelegate.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchTimer.h"
#include "Platform/Dispatch/Mutex.h"

class URLSession;

// Owner: the automatic updater. Thread-safe: all methods; the delegate is called outside the lock.
class UpdateFeedChecker : public std::enable_shared_from_this<UpdateFeedChecker> {
public:
    static constexpr const char* kErrorDomain = "com.orvane.updates.checker";
    enum ErrorCode { notHTTPS = 1, badStatus = 2 };
    static constexpr std::size_t kMaximumFeedBytes = 1024 * 1024;
    static constexpr auto kRequestTimeout = std::chrono::seconds(30);

    struct Configuration {
        std::string feedURL;         // https only
        std::string currentVersion;  // the running version, "<short version>_<build>"
        std::filesystem::path additionalTrustedCertificates;  // PEM trusted besides the system's (tests)
        DispatchQueuePtr timerQueue;  // where the automatic checks start (the main queue)
    };

    static std::shared_ptr<UpdateFeedChecker> create(Configuration configuration);
    ~UpdateFeedChecker();

    void setDelegate(std::weak_ptr<UpdateFeedCheckerDelegate> delegate);
    void setHTTPHeaders(std::map<std::string, std::string> headers);
    // Automatic checks run every updateCheckInterval while on; switching them off stops the schedule.
    void setAutomaticallyChecksForUpdates(bool enabled);
    bool automaticallyChecksForUpdates() const;
    void setUpdateCheckInterval(std::chrono::duration<double> interval);
    std::chrono::duration<double> updateCheckInterval() const;
    // When the last check that reached the feed ended; none before.
    std::optional<std::chrono::system_clock::time_point> lastUpdateCheckDate() const;

    // One check now, as the schedule makes them.
    void checkForUpdatesInBackground();
    // One check now, asked for by the user (the same check: the answer reaches the delegate).
    void checkForUpdates();

private:
    explicit UpdateFeedChecker(Configuration configuration);
    void reschedule();
    void check();
    void finish(std::optional<std::string> body, int status, std::optional<Error> error);

    // Set once in the constructor.
    const Configuration m_configuration;
    std::shared_ptr<URLSession> m_session;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::weak_ptr<UpdateFeedCheckerDelegate> m_delegate GUARDED_BY(m_mutex);
    std::map<std::string, std::string> m_headers GUARDED_BY(m_mutex);
    bool m_automatic GUARDED_BY(m_mutex) = false;
    std::chrono::duration<double> m_interval GUARDED_BY(m_mutex){86400.0};
    DispatchTimerPtr m_timer GUARDED_BY(m_mutex);
    bool m_checking GUARDED_BY(m_mutex) = false;
    std::optional<std::chrono::system_clock::time_point> m_lastCheck GUARDED_BY(m_mutex);
};
