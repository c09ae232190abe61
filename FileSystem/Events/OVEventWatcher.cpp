/*
 * Turns changes of the observed folders, the enable flag and connectivity into blocks on one
 * serial queue, which read the current state and then create, connect, subscribe or close the
 * event socket. The provider hands a new socket to didUpdateWithSocket, which connects it; the
 * connect event then queues the subscription. A drop schedules a delayed reconnect, and messages
 * go to the handler's receivers. Socket events hold the callback gate shared, so that stop() can
 * wait for those in progress. Queued blocks hold weak pointers and do not keep the watcher alive.
 */
#include "FileSystem/Events/OVEventWatcher.h"

#include <algorithm>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Collections/OVCaseInsensitiveSet.h"
#include "Common/FileManager/PathPredicates.h"
#include "Common/Logger/DKLogger.h"

namespace {

// Text that came off the wire, made safe to put into a log record (file names and frames are bytes).
std::string loggable(const std::string& text)
{
    // Dumping invalid UTF-8 throws under the library's default handler; replace puts U+FFFD there
    // instead. Parsing the dump back undoes quotes and escapes, so valid text comes out unchanged.
    return nlohmann::json::parse(nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
        .get<std::string>();
}

// True when one path contains the other, in either direction: with /A/B as `other`, both /A and
// /A/B/C are related and /D is not.
bool isRelated(const std::string& path, const std::string& other)
{
    return hasPrefixPath(path, other) || hasPrefixPath(other, path);
}

}  // namespace

std::shared_ptr<OVEventWatcher> OVEventWatcher::create(std::shared_ptr<OrvaneFileSystemOpenFolderHandler> handler,
                                                       std::shared_ptr<FinderUpdater> finderUpdater,
                                                       REDEventServiceAPI& api, Options options)
{
    // Built in two steps because the delegate needs pointers to a watcher that a shared_ptr
    // already owns. m_socketProvider is null until the second step, and the destructor and stop()
    // use it unchecked.
    std::shared_ptr<OVEventWatcher> watcher(
        new OVEventWatcher(std::move(handler), std::move(finderUpdater), std::move(options)));
    REDSocketProvider::Delegate delegate{watcher, watcher};
    watcher->m_socketProvider =
        REDSocketProvider::create(api, delegate, watcher->m_options.userAgent, watcher->m_options.account,
                                  watcher->m_serialQueue, watcher->m_options.socketOptions);
    return watcher;
}

OVEventWatcher::OVEventWatcher(std::shared_ptr<OrvaneFileSystemOpenFolderHandler> handler,
                               std::shared_ptr<FinderUpdater> finderUpdater, Options options)
    : m_fileSystemOpenFolderHandler(std::move(handler)),
      m_finderUpdater(std::move(finderUpdater)),
      m_options(std::move(options)),
      m_serialQueue(DispatchQueue::createSerial("com.orvane.websokcet.serialqueue")),
      m_isConnected(m_options.isConnected)
{
}

OVEventWatcher::~OVEventWatcher()
{
    m_socketProvider->stop();
    if (m_socket && m_socket->isConnected())
        m_socket->disconnect();
}

void OVEventWatcher::stop()
{
    {
        // Taking the gate exclusively waits for socket events in progress, and later ones see
        // m_stopped and return. A socket event, and so a message receiver, must not call stop():
        // it would wait for itself.
        WriterMutexLock gate(m_callbackGate);
        m_stopped = true;
    }
    m_socketProvider->stop();
    std::shared_ptr<REDSocket> socket;
    {
        MutexLock lock(m_mutex);
        socket = m_socket;
    }
    if (socket)
        socket->disconnect();
    flush();
}

void OVEventWatcher::flush()
{
    // A synchronous call from the serial queue onto itself would deadlock, so there the wait is
    // skipped.
    if (!m_serialQueue->isCurrent())
        m_serialQueue->sync([] {});
}

std::shared_ptr<REDSocket> OVEventWatcher::socket() const
{
    MutexLock lock(m_mutex);
    return m_socket;
}

int OVEventWatcher::reconnectAttempts() const
{
    MutexLock lock(m_mutex);
    return m_reconnectAttempts;
}

bool OVEventWatcher::hasPendingReconnect() const
{
    MutexLock lock(m_mutex);
    return m_pendingReconnect;
}

bool OVEventWatcher::isCurrentLocked(const WebSocket& socket) const
{
    return m_socket && &m_socket->webSocket() == &socket;
}

void OVEventWatcher::startObservingPath(const std::string& path)
{
    DKLogDebug("[OVEventWatcher] startObservingPath:", (nlohmann::json{{"path", loggable(path)}}));
    if (!isValidPath(path))
        return;
    bool added = false;
    {
        MutexLock lock(m_fileSystemOpenFolderHandler->pathsMutex);
        auto& paths = m_fileSystemOpenFolderHandler->paths;
        // A path already in the list is left alone, so a repeated start neither duplicates it nor
        // sends another subscription; a single stop then removes it, however often it was started.
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) {
            paths.push_back(path);
            added = true;
        }
    }
    if (added)
        updateSocket();
}

void OVEventWatcher::stopObservingPath(const std::string& path)
{
    DKLogDebug("[OVEventWatcher] stopObservingPath:", (nlohmann::json{{"path", loggable(path)}}));
    if (!isValidPath(path))
        return;
    bool removed = false;
    {
        MutexLock lock(m_fileSystemOpenFolderHandler->pathsMutex);
        auto& paths = m_fileSystemOpenFolderHandler->paths;
        auto position = std::find(paths.begin(), paths.end(), path);
        if (position != paths.end()) {
            paths.erase(position);
            removed = true;
        }
    }
    if (removed)
        updateSocket();
}

void OVEventWatcher::stopObservingPaths(const std::string& path)
{
    DKLogDebug("[OVEventWatcher] stopObservingPaths:", (nlohmann::json{{"path", loggable(path)}}));
    if (!isValidPath(path))
        return;
    {
        MutexLock lock(m_fileSystemOpenFolderHandler->pathsMutex);
        std::erase_if(m_fileSystemOpenFolderHandler->paths,
                      [&](const std::string& observed) { return hasPrefixPath(observed, path); });
    }
    updateSocket();
}

bool OVEventWatcher::isPathObserved(const std::string& path) const
{
    MutexLock lock(m_fileSystemOpenFolderHandler->pathsMutex);
    return std::find(m_fileSystemOpenFolderHandler->paths.begin(), m_fileSystemOpenFolderHandler->paths.end(), path) !=
           m_fileSystemOpenFolderHandler->paths.end();
}

std::optional<std::vector<std::string>> OVEventWatcher::pathsArray() const
{
    MutexLock lock(m_fileSystemOpenFolderHandler->pathsMutex);
    if (m_fileSystemOpenFolderHandler->paths.empty())
        return std::nullopt;
    return m_fileSystemOpenFolderHandler->paths;
}

// Brings the socket in line with the flags and the list as they are when the block runs, not when
// it was queued, so several quick calls end in the same state. While offline or stopped it does
// nothing.
void OVEventWatcher::updateSocket()
{
    std::weak_ptr<OVEventWatcher> weakSelf = weak_from_this();
    m_serialQueue->async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self || self->m_stopped || !self->m_isConnected)
            return;
        auto socket = self->socket();
        // The endpoint fetch blocks this queue. The new socket arrives through
        // didUpdateWithSocket, and after a failed fetch the provider retries on its own timer.
        if (self->m_redEnabled && !socket) {
            self->createSocket();
            return;
        }
        if (self->m_redEnabled) {
            if (!socket->isConnected())
                socket->connect();
            // Sent again when the connection completes.
            self->subscribeToSocketEvents();
            return;
        }
        if (socket && socket->isConnected())
            socket->disconnect();
    });
}

void OVEventWatcher::createSocket()
{
    m_socketProvider->createSocket();
}

void OVEventWatcher::subscribeToSocketEvents()
{
    if (auto socket = this->socket(); socket && socket->isConnected())
        socket->writeSubscriptionMessage(pathsArray());
}

void OVEventWatcher::didUpdateWithSocket(std::shared_ptr<REDSocket> socket)
{
    std::shared_ptr<REDSocket> old;
    {
        MutexLock lock(m_mutex);
        // Replaced before the old socket is closed, so that the disconnect event of this close
        // fails isCurrentLocked and starts no reconnect.
        old = std::exchange(m_socket, socket);
    }
    if (old && old->isConnected())
        old->disconnect();
    // stop() may run while the provider is still fetching; a socket that arrives afterwards is
    // stored but not connected.
    if (!m_stopped)
        socket->connect();
}

void OVEventWatcher::websocketDidConnect(WebSocket& socket)
{
    ReaderMutexLock gate(m_callbackGate);
    if (m_stopped)
        return;
    {
        MutexLock lock(m_mutex);
        if (!isCurrentLocked(socket))
            return;
        // Reset by a completed connection and not by a mere attempt, so a server that keeps
        // refusing uses up the tries.
        m_reconnectAttempts = 0;
    }
    DKLogInfo("Orvane successfully connected to web sockets.", nlohmann::json::object());
    std::weak_ptr<OVEventWatcher> weakSelf = weak_from_this();
    m_serialQueue->async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // The events were switched off, or the connection went away, while this connection was being
        // made: updateSocket found nothing connected to close then, so it closes now.
        if (!self->m_redEnabled || !self->m_isConnected) {
            if (auto current = self->socket(); current && current->isConnected())
                current->disconnect();
            return;
        }
        self->subscribeToSocketEvents();
    });
}

// Schedules a reconnect when the current socket drops while it is still wanted. A close made by
// going offline or by disabling events is not retried while the flag stays off, because those
// callers change it before they queue the close.
void OVEventWatcher::websocketDidDisconnect(WebSocket& socket, const std::optional<Error>& error)
{
    ReaderMutexLock gate(m_callbackGate);
    if (m_stopped)
        return;
    DKLogWarning("Orvane Web socket disconnected.", (nlohmann::json{{"error", error ? loggable(error->description()) : ""}}));
    std::chrono::milliseconds delay{0};
    {
        MutexLock lock(m_mutex);
        if (!isCurrentLocked(socket) || m_stopped || !m_isConnected || !m_redEnabled ||
            m_reconnectAttempts >= m_options.reconnect.maxAttempts)
            return;
        delay = m_options.reconnect.firstDelay;
        // With the defaults the waits are 1, 2, 4, 8 and 16 s for attempt counts 0 to 4, and a
        // sixth drop without a success in between is not retried. Testing against maxDelay in the
        // loop ends the doubling early, so a large count cannot overflow; the min below cuts the
        // overshoot.
        for (int attempt = 0; attempt < m_reconnectAttempts && delay < m_options.reconnect.maxDelay; ++attempt)
            delay *= 2;
        delay = std::min(delay, m_options.reconnect.maxDelay);
        ++m_reconnectAttempts;
        m_pendingReconnect = true;
    }
    std::weak_ptr<OVEventWatcher> weakSelf = weak_from_this();
    m_serialQueue->after(delay, [weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        {
            MutexLock lock(self->m_mutex);
            self->m_pendingReconnect = false;
        }
        // The state is read again because it may have changed during the wait: the socket used is
        // the current one, not necessarily the one that dropped, and one already connected is left
        // alone.
        if (self->m_stopped || !self->m_isConnected)
            return;
        if (auto current = self->socket(); current && !current->isConnected())
            current->connect();
    });
}

// Text that is not a JSON object counts as unauthorized too, so the caller renews the account on
// it. Otherwise errorCode decides, as 401, 401.0 or a string: leading blanks and tabs are skipped,
// so "  401" matches, while "401 " with a trailing blank does not.
bool OVEventWatcher::isUserUnauthorized(const std::string& text)
{
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        DKLogError("Expected dictionary from WebSocket", (nlohmann::json{{"json", loggable(text)}}));
        return true;
    }
    auto code = parsed.find("errorCode");
    if (code == parsed.end())
        return false;
    if (code->is_number_integer() || code->is_number_unsigned())
        return code->get<std::int64_t>() == 401;
    if (code->is_number_float())
        return code->get<double>() == 401.0;
    if (code->is_string()) {
        const auto& value = code->get_ref<const std::string&>();
        auto begin = value.find_first_not_of(" \t");
        return begin != std::string::npos && value.substr(begin) == "401";
    }
    return false;
}

void OVEventWatcher::websocketDidReceiveMessage(WebSocket& socket, const std::string& text)
{
    ReaderMutexLock gate(m_callbackGate);
    if (m_stopped)
        return;
    (void)socket;
    if (text.find_first_not_of(" \t") == std::string::npos) {
        DKLogDebug("[OVEventWatcher] Orvane Web sockets did receive empty message.", nlohmann::json::object());
        return;
    }
    if (isUserUnauthorized(text)) {
        // The source may be unset or return nothing, and the old account then stays. The provider
        // hands a new one to the present socket as well, where the next subscription uses its
        // token. The message itself does not reach the receivers.
        if (m_options.currentAccount)
            if (auto account = m_options.currentAccount())
                m_socketProvider->setAccount(std::move(*account));
        DKLogError("[OVEventWatcher] Orvane Web sockets user is unauthorized.", nlohmann::json::object());
        return;
    }
    auto object = nlohmann::json::parse(text, nullptr, false);
    if (!object.is_object())
        return;
    DKLogDebug("[OVEventWatcher] Orvane Web sockets did receive message successfully.", (nlohmann::json{{"json", object}}));
    m_fileSystemOpenFolderHandler->notifyWithJson(object);
}

void OVEventWatcher::websocketDidReceiveData(WebSocket& socket, const std::string& bytes)
{
    ReaderMutexLock gate(m_callbackGate);
    if (m_stopped)
        return;
    (void)socket;
    DKLogDebug("[OVEventWatcher] Orvane Web sockets did receive data.", (nlohmann::json{{"data_lenght", bytes.size()}}));
}

void OVEventWatcher::connectivityChanged(bool connected)
{
    std::weak_ptr<OVEventWatcher> weakSelf = weak_from_this();
    m_serialQueue->after(m_options.finderRefreshDelay, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->finderRefreshNotification();
    });
    if (connected) {
        DKLogDebug("Orvane websocket has internet connection.", nlohmann::json::object());
        m_isConnected = true;
        m_serialQueue->async([weakSelf] {
            auto self = weakSelf.lock();
            if (!self || self->m_stopped)
                return;
            if (auto socket = self->socket(); socket && !socket->isConnected() && self->m_redEnabled)
                socket->connect();
        });
        return;
    }
    DKLogDebug("Orvane websocket has no internet connection.", nlohmann::json::object());
    m_isConnected = false;
    m_serialQueue->async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (auto socket = self->socket(); socket && socket->isConnected())
            socket->disconnect();
        // pathsMutex is taken before m_mutex, as the lock order demands. Folders unrelated to an
        // offline path are dropped: with /A/B offline, /A and /A/B/C stay and /D goes; with no
        // offline paths the list is emptied.
        MutexLock pathsLock(self->m_fileSystemOpenFolderHandler->pathsMutex);
        std::vector<std::string> subscribed;
        {
            MutexLock lock(self->m_mutex);
            subscribed = self->m_subscribedPaths;
        }
        std::erase_if(self->m_fileSystemOpenFolderHandler->paths, [&](const std::string& observed) {
            return std::none_of(subscribed.begin(), subscribed.end(),
                                [&](const std::string& offline) { return isRelated(observed, offline); });
        });
    });
}

// Collects the paths in a set first, so that a folder shared by several observed paths is updated
// once. The start path, or "/" without one, is refreshed even when nothing is observed.
void OVEventWatcher::finderRefreshNotification()
{
    std::vector<std::string> observed;
    {
        MutexLock lock(m_fileSystemOpenFolderHandler->pathsMutex);
        observed = m_fileSystemOpenFolderHandler->paths;
    }
    const std::string& startPath = m_finderUpdater->cloudStartPath();
    const bool hasStartPath = !startPath.empty() && startPath != "/";
    OVCaseInsensitiveSet refreshed;
    refreshed.addObject(hasStartPath ? startPath : "/");
    for (const auto& path : observed) {
        DKLogInfo("Refreshing path starts", (nlohmann::json{{"Path", loggable(path)}}));
        if (refreshed.containsObject(path))
            continue;
        std::vector<std::string> leading;
        for (const auto& component : CloudPath::platformComponents(path)) {
            leading.push_back(component);
            auto prefix = CloudPath::withComponents(leading);
            // Folders at or above the start path are left out. With start path /Drive, an observed
            // /Drive/A/B adds /Drive/A and /Drive/A/B to the /Drive already there.
            if (!(hasStartPath && hasPrefixPath(startPath, prefix)))
                refreshed.addObject(prefix);
        }
    }
    for (const auto& member : refreshed) {
        DKLogInfo("Refreshing path", (nlohmann::json{{"path", loggable(member)}}));
        m_finderUpdater->updateFinderAtPath(member);
    }
}

void OVEventWatcher::setSubscribedPaths(std::vector<std::string> subscribedPaths)
{
    MutexLock lock(m_mutex);
    m_subscribedPaths = std::move(subscribedPaths);
}

void OVEventWatcher::setRedEnabled(bool redEnabled)
{
    // exchange sets the flag and yields the old value in one step, so when two threads set the
    // same value, at most one of them queues the update.
    if (m_redEnabled.exchange(redEnabled) != redEnabled)
        updateSocket();
}

void OVEventWatcher::setAccount(REDAccount account)
{
    m_socketProvider->setAccount(std::move(account));
}
