#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClient.h"

#include <algorithm>
#include <cstdio>

#include "Common/IPC/Transport/JSONRPC/DKIPCTransportJSONRPCRequest.h"
#include "Common/IPCNames/OVDriveEvent.h"
#include "Common/IPCNames/OVFileSystemEvent.h"
#include "Common/Logger/DKLogger.h"
#include "Common/Logger/Logger.h"
#include "Common/UserInfo/OrvaneUserInfo.h"

namespace {

bool replyIsSuccess(const std::optional<nlohmann::json>& result)
{
    if (!result || !result->is_object())
        return false;
    auto error = result->find("error");
    return error == result->end() || error->is_null() || (error->is_string() && error->get_ref<const std::string&>().empty());
}

}  // namespace

std::shared_ptr<OrvaneDriveClient> OrvaneDriveClient::clientWithTransport(std::shared_ptr<DKIPCTransportProtocol> transport,
                                                                          DispatchQueuePtr callbacksQueue)
{
    return std::shared_ptr<OrvaneDriveClient>(new OrvaneDriveClient(std::move(transport), std::move(callbacksQueue)));
}

OrvaneDriveClient::OrvaneDriveClient(std::shared_ptr<DKIPCTransportProtocol> transport, DispatchQueuePtr callbacksQueue)
    : m_transport(std::move(transport)), m_callbacksQueue(std::move(callbacksQueue)),
      m_requestsExecutionQueue(DispatchQueue::createSerial("com.orvane.ipc.client.requests"))
{
}

OrvaneDriveClient::~OrvaneDriveClient()
{
    DKLogVerbose("Orvane Drive Client instance - deallocing", (nlohmann::json{{"client", description()}}));
    cancelAllCalls();
    bool connected;
    {
        MutexLock lock(m_mutex);
        connected = m_connected;
    }
    if (connected)
        (void)m_transport->close();
}

std::string OrvaneDriveClient::description() const
{
    char text[64];
    std::snprintf(text, sizeof(text), "<OrvaneDriveClient: %p>", static_cast<const void*>(this));
    return text;
}

Status OrvaneDriveClient::connect()
{
    MutexLock lock(m_mutex);
    auto status = m_transport->run();
    if (!status) {
        m_connected = false;
        return makeUnexpected(Error::wrapping(kErrorDomain, -1, "Transport run error", status.error()));
    }
    std::weak_ptr<OrvaneDriveClient> weakSelf = weak_from_this();
    m_transport->listenForIncomingNotificationWithBlock(
        [weakSelf](const std::shared_ptr<DKIPCTransportNotificationProtocol>& notification) {
            if (auto self = weakSelf.lock()) {
                self->deliverNotification(notification);
                // Never the last reference on the transport's reader thread (the client's end joins it).
                DispatchQueue::global()->async([self = std::move(self)] {});
            }
        });
    m_connected = true;
    return {};
}

void OrvaneDriveClient::deliverNotification(const std::shared_ptr<DKIPCTransportNotificationProtocol>& notification)
{
    if (!delegate())
        return;
    std::weak_ptr<OrvaneDriveClient> weakSelf = weak_from_this();
    m_callbacksQueue->async([weakSelf, notification] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (auto delegate = self->delegate())
            delegate->orvaneDriveClientDidReceiveNotification(*self, notification);
    });
}

void OrvaneDriveClient::close()
{
    DKLogVerbose("Orvane Client - close", (nlohmann::json{{"client", description()}}));
    std::weak_ptr<OrvaneDriveClient> weakSelf = weak_from_this();
    DispatchQueue::global()->async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        {
            // New calls fail from here on; the lock is not held while the running call ends.
            MutexLock lock(self->m_mutex);
            if (!self->m_connected)
                return;
            self->m_connected = false;
        }
        DKLogVerbose("Orvane Client - connected, canceling all operations...", (nlohmann::json{{"client", self->description()}}));
        self->cancelAllCalls();
        // Closing the transport wakes the call that is running (it fails with an error); then wait for it.
        DKLogVerbose("Orvane Client - closing transport layer", (nlohmann::json{{"client", self->description()}}));
        auto status = self->m_transport->close();
        self->m_requestsExecutionQueue->sync([] {});
        if (!status) {
            DKLogError("Error while closing connection to Orvane Drive", asLoggingParams(status.error()));
            MutexLock lock(self->m_mutex);
            self->m_connected = true;  // still open: the client may be used or closed again
        }
    });
}

OrvaneDriveClient::Operation OrvaneDriveClient::callMethod(const std::string& method, std::optional<nlohmann::json> params,
                                                           Success success, Failure failure)
{
    MutexLock lock(m_mutex);
    if (!m_connected) {
        if (failure) {
            auto error = Error::make(kErrorDomain, -1, "Orvane Drive Client not connected");
            m_callbacksQueue->async([failure, error] { failure(error); });
        }
        return nullptr;
    }
    auto request = DKIPCTransportJSONRPCRequest::requestWithMethodName(
        method, params ? std::move(*params) : nlohmann::json::object());
    // The operation holds the transport and the queue, not the client: the client's end never waits on
    // its own operation thread.
    std::weak_ptr<OrvaneDriveClient> weakSelf = weak_from_this();
    auto transport = m_transport;
    auto queue = m_callbacksQueue;
    auto operation = DispatchWorkItem::create([weakSelf, transport, queue, request, success, failure] {
        if (weakSelf.expired())
            return;
        auto response = transport->executeRequest(*request);
        if (!response) {
            if (failure)
                queue->async([failure, error = response.error()] { failure(error); });
            return;
        }
        std::optional<nlohmann::json> result;
        if (*response)
            result = (*response)->result();
        if (replyIsSuccess(result)) {
            if (success)
                queue->async([success, value = *result] { success(value); });
            return;
        }
        if (failure) {
            nlohmann::json userInfo = result && result->is_object() ? *result : nlohmann::json::object();
            Error error{kReplyErrorDomain, -1, "The IPC call did not succeed.", std::move(userInfo)};
            queue->async([failure, error] { failure(error); });
        }
    });
    {
        MutexLock callsLock(m_callsMutex);
        if (m_calls.size() >= m_callsSweepAt) {
            std::erase_if(m_calls, [](const auto& call) { return call.expired(); });
            m_callsSweepAt = std::max(kCallsSweepMinimum, 2 * m_calls.size());
        }
        m_calls.push_back(operation);
    }
    m_requestsExecutionQueue->async(operation);
    return operation;
}

void OrvaneDriveClient::cancelAllCalls()
{
    std::vector<std::weak_ptr<DispatchWorkItem>> calls;
    {
        MutexLock lock(m_callsMutex);
        calls.swap(m_calls);
    }
    for (auto& call : calls)
        if (auto operation = call.lock())
            operation->cancel();
}

void OrvaneDriveClient::setDelegate(std::weak_ptr<OrvaneDriveClientDelegate> delegate)
{
    MutexLock lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::shared_ptr<OrvaneDriveClientDelegate> OrvaneDriveClient::delegate() const
{
    MutexLock lock(m_mutex);
    return m_delegate.lock();
}

bool OrvaneDriveClient::isConnected() const
{
    MutexLock lock(m_mutex);
    return m_connected;
}

OrvaneDriveClient::Operation OrvaneDriveClient::loadAllDrives(Success success, Failure failure)
{
    return callMethod(std::string(OVDriveEvent::allDrives), std::nullopt, std::move(success), std::move(failure));
}

OrvaneDriveClient::Operation OrvaneDriveClient::loadMountedDrives(Success success, Failure failure)
{
    return callMethod(std::string(OVDriveEvent::mountedDrives), std::nullopt, std::move(success), std::move(failure));
}

OrvaneDriveClient::Operation OrvaneDriveClient::fileOpenedAtPath(const std::string& path, const std::string& driveId,
                                                                 int64_t vfsType, const std::string& appName,
                                                                 Success success, Failure failure)
{
    return callMethod(std::string(OVDriveEvent::fileOpened),
                      nlohmann::json{{"path", path}, {"driveId", driveId}, {"vfsType", vfsType}, {"appName", appName}},
                      std::move(success), std::move(failure));
}

OrvaneDriveClient::Operation OrvaneDriveClient::fileClosedAtPath(const std::string& path, const std::string& driveId,
                                                                 int64_t vfsType, const std::string& appName,
                                                                 Success success, Failure failure)
{
    return callMethod(std::string(OVDriveEvent::fileClosed),
                      nlohmann::json{{"path", path}, {"driveId", driveId}, {"vfsType", vfsType}, {"appName", appName}},
                      std::move(success), std::move(failure));
}

OrvaneDriveClient::Operation OrvaneDriveClient::didUpdateObservedPaths(Success success, Failure failure)
{
    return callMethod(std::string(OVDriveEvent::observedPathsUpdated), nlohmann::json::object(), std::move(success),
                      std::move(failure));
}

FileSystemStatusValues FileSystemStatusValues::fromUserInfo(const OrvaneUserInfo& userInfo)
{
    FileSystemStatusValues values;
    auto account = userInfo.account();
    if (!account)
        return values;
    if (const auto& drive = account->drive) {
        values.driveName = drive->driveName;
        values.driveUUID = drive->driveUUID;
        values.username = drive->username;
        values.domain = drive->domainURLString;
        values.domainName = drive->domain();
        values.clientId = drive->deviceID;
        values.userId = drive->userId ? std::to_string(*drive->userId) : std::string();
    }
    if (const auto& token = account->token)
        values.workgroupId = token->workgroupID;
    return values;
}

OrvaneDriveClient::Operation OrvaneDriveClient::postFileSystemStatus(uint64_t status, const FileSystemStatusValues& values,
                                                                     Success success, Failure failure)
{
    nlohmann::json params = {{"status", status},           {"driveName", values.driveName},
                             {"driveUUID", values.driveUUID}, {"username", values.username},
                             {"domain", values.domain},     {"domainName", values.domainName},
                             {"clientId", values.clientId}, {"userId", values.userId},
                             {"workgroupId", values.workgroupId}};
    return callMethod(std::string(OVFileSystemEvent::status), std::move(params), std::move(success), std::move(failure));
}

OrvaneDriveClient::Operation OrvaneDriveClient::postUploadStats(const nlohmann::json& stats, Success success, Failure failure)
{
    return callMethod(std::string(OVFileSystemEvent::uploadStats), stats, std::move(success), std::move(failure));
}

OrvaneDriveClient::Operation OrvaneDriveClient::postAlertInfo(const nlohmann::json& alertInfo, Success success,
                                                              Failure failure)
{
    return callMethod(std::string(OVFileSystemEvent::alert), alertInfo, std::move(success), std::move(failure));
}
