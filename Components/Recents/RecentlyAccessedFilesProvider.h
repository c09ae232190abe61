// Which cloud files the user recently accessed, per drive: the recently-accessed-files request for the
// drive's cloud start path, the last good answer kept per drive (fresh for cacheTimeInterval), at most
// one request per drive in flight (every caller that asked meanwhile is answered with it), and the last
// answer, however old, while the drive cannot reach the service.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Common/Models/Drive.h"
#include "Components/Recents/RecentFile.h"
#include "Modules/Networking/APIClient/BackendProvider/OVBackendProvider.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"

// Owner: the application. Thread-safe: all methods; the tables live on the serial queue
// "com.orvane.recent-provider". A completion runs on the caller's thread for a fresh stored answer and on
// that queue otherwise; it must not call recents() again before it returns.
class RecentlyAccessedFilesProvider : public std::enable_shared_from_this<RecentlyAccessedFilesProvider> {
public:
    using Clock = std::chrono::system_clock;
    using Completion = std::function<void(std::vector<RecentFile> files, std::optional<Error> error)>;
    static constexpr const char* kQueueLabel = "com.orvane.recent-provider";

    static std::shared_ptr<RecentlyAccessedFilesProvider> create(std::shared_ptr<OVBackendProvider> backendProvider,
                                                                 std::chrono::duration<double> cacheTimeInterval,
                                                                 std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                                                                 std::function<Clock::time_point()> currentDate = nullptr);

    // Calls the completion exactly once (while the provider exists).
    void recents(const Drive& drive, Completion completion);
    // Forgets the drive's stored answer (asynchronously); a request in flight stores its good reply again.
    void clearCache(const Drive& drive);

private:
    RecentlyAccessedFilesProvider(std::shared_ptr<OVBackendProvider> backendProvider,
                                  std::chrono::duration<double> cacheTimeInterval,
                                  std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                                  std::function<Clock::time_point()> currentDate);
    // On m_syncQueue.
    std::optional<std::vector<RecentFile>> storedOnQueue(const std::string& driveUUID, bool strict) const;
    void answerAllOnQueue(const std::string& driveUUID, const std::vector<RecentFile>& files,
                          const std::optional<Error>& error);

    // Set once in the constructor.
    const std::shared_ptr<OVBackendProvider> m_backendProvider;
    const std::chrono::duration<double> m_cacheTimeInterval;
    const std::shared_ptr<OVConnectionMonitorProtocol> m_connectionMonitor;
    const std::function<Clock::time_point()> m_currentDate;
    const std::shared_ptr<DispatchQueue> m_syncQueue;
    // Only on m_syncQueue.
    std::map<std::string, std::vector<Completion>> m_enqueuedCompletions;
    std::map<std::string, std::pair<Clock::time_point, std::vector<RecentFile>>> m_recentsCache;
};
