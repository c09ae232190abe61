// The IPC client of the daemons, the file-manager extension and the command-line tool: one JSON-RPC call
// at a time to the application's server, with success or failure reported on the callbacks queue, and
// the application's notifications passed to the delegate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientDelegate.h"
#include "Common/IPC/Transport/DKIPCTransportProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/DispatchWorkItem.h"
#include "Platform/Dispatch/Mutex.h"

// The values of "filesystem_status" that come from the process's current user (missing ones are sent
// as the empty text).
class OrvaneUserInfo;

struct FileSystemStatusValues {
    std::string driveName;
    std::string driveUUID;
    std::string username;
    std::string domain;      // the drive's domain URL text
    std::string domainName;  // the drive's domain
    std::string clientId;    // the drive's device id
    std::string userId;
    std::string workgroupId;

    // The values of the process's current user: its account's drive and token; a missing value is the
    // empty text.
    static FileSystemStatusValues fromUserInfo(const OrvaneUserInfo& userInfo);
};

// Owner: the process's IPC user (std::shared_ptr). Thread-safe: all methods; m_mutex (the client lock)
// guards connect, queuing a call, the body of close and destruction. Calls run one at a time on the
// requests queue; every callback and notification runs on the callbacks queue.
class OrvaneDriveClient : public std::enable_shared_from_this<OrvaneDriveClient> {
public:
    static constexpr const char* kErrorDomain = "com.orvane.ipc.client.error";
    static constexpr const char* kReplyErrorDomain = "NSItemProviderErrorDomain";
    using Success = std::function<void(const nlohmann::json& result)>;
    using Failure = std::function<void(const Error& error)>;
    using Operation = std::shared_ptr<DispatchWorkItem>;

    static std::shared_ptr<OrvaneDriveClient> clientWithTransport(std::shared_ptr<DKIPCTransportProtocol> transport,
                                                                  DispatchQueuePtr callbacksQueue);
    // Closes a connected transport synchronously; queued calls end without callbacks.
    ~OrvaneDriveClient();

    // Runs the transport and starts receiving notifications; on failure the error's debug description is
    // "Transport run error" with the transport's error under its domain.
    Status connect();
    // Returns at once; in the background cancels the queued calls, waits for the running one and closes
    // the transport.
    void close();
    // params none is sent as an empty object. Returns the queued call (cancellable before it starts), or
    // none when not connected (the failure callback then gets "Orvane Drive Client not connected").
    // success: the reply document when it has no "error" (or a null or empty one); failure otherwise: a
    // transport error (send failure, time-out) or an NSItemProviderErrorDomain error whose user info is the
    // reply.
    Operation callMethod(const std::string& method, std::optional<nlohmann::json> params, Success success,
                         Failure failure);

    void setDelegate(std::weak_ptr<OrvaneDriveClientDelegate> delegate);
    std::shared_ptr<OrvaneDriveClientDelegate> delegate() const;
    bool isConnected() const;
    const std::shared_ptr<DKIPCTransportProtocol>& transport() const { return m_transport; }
    const DispatchQueuePtr& callbacksQueue() const { return m_callbacksQueue; }
    std::string description() const;

    // Call families of the drives and file-system names.
    Operation loadAllDrives(Success success, Failure failure);
    Operation loadMountedDrives(Success success, Failure failure);
    Operation fileOpenedAtPath(const std::string& path, const std::string& driveId, int64_t vfsType,
                               const std::string& appName, Success success, Failure failure);
    Operation fileClosedAtPath(const std::string& path, const std::string& driveId, int64_t vfsType,
                               const std::string& appName, Success success, Failure failure);
    Operation didUpdateObservedPaths(Success success, Failure failure);
    Operation postFileSystemStatus(uint64_t status, const FileSystemStatusValues& values, Success success,
                                   Failure failure);
    Operation postUploadStats(const nlohmann::json& stats, Success success, Failure failure);
    // alertInfo: the alert's serialized dictionary.
    Operation postAlertInfo(const nlohmann::json& alertInfo, Success success, Failure failure);

private:
    OrvaneDriveClient(std::shared_ptr<DKIPCTransportProtocol> transport, DispatchQueuePtr callbacksQueue);
    void deliverNotification(const std::shared_ptr<DKIPCTransportNotificationProtocol>& notification);
    // Cancels the calls that have not started (they end without callbacks).
    void cancelAllCalls();

    // Set once in the constructor.
    const std::shared_ptr<DKIPCTransportProtocol> m_transport;
    const DispatchQueuePtr m_callbacksQueue;
    // Runs one call at a time; a serial queue keeps its thread between calls, so a call costs no thread
    // start.
    const DispatchQueuePtr m_requestsExecutionQueue;
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    bool m_connected GUARDED_BY(m_mutex) = false;
    std::weak_ptr<OrvaneDriveClientDelegate> m_delegate GUARDED_BY(m_mutex);
    // Guarded by m_callsMutex (taken alone, never with m_mutex held by a caller that waits on calls).
    Mutex m_callsMutex;
    std::vector<std::weak_ptr<DispatchWorkItem>> m_calls GUARDED_BY(m_callsMutex);
    // The list's size at which the calls that ended are dropped from it next: twice what stayed at the
    // last sweep, so that a burst of calls queued behind each other costs no scan of the list per call.
    static constexpr std::size_t kCallsSweepMinimum = 64;
    std::size_t m_callsSweepAt GUARDED_BY(m_callsMutex) = kCallsSweepMinimum;
};
