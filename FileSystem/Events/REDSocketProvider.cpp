/*
 * Finds out where the event socket lives and keeps that answer fresh. createSocket starts the
 * first round; updateSocket then asks the discovery, sets a timer for the next round, and builds
 * and hands over a new socket when the URL differs from the stored one. The timer leads back into
 * updateSocket, so the cycle runs until stop(). m_mutex guards the shared state and is released
 * around network calls, socket calls and the observer.
 */
#include "FileSystem/Events/REDSocketProvider.h"

#include <cmath>
#include <sstream>

#include "Common/Logger/DKLogger.h"

namespace {

// A host (with port if any) as the discovery names it: letters, digits and the few signs of a host name,
// an IPv6 literal or a port; anything else would change the URL's meaning.
bool isHostText(const std::string& host)
{
    if (host.empty())
        return false;
    // unsigned char keeps bytes above 127 from reaching isalnum as negative values, which would be
    // undefined. A slash, @ or ? fails, so host:443 passes and host/x does not.
    for (unsigned char c : host)
        if (!std::isalnum(c) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']' && c != '_')
            return false;
    return true;
}

}  // namespace

std::string REDEndpoint::description() const
{
    std::ostringstream text;
    text << "<REDEndpoint url: " << url << ", validityInterval: " << validityInterval.count() << ">";
    return text.str();
}

std::shared_ptr<REDSocketProvider> REDSocketProvider::create(REDEventServiceAPI& api, Delegate delegate,
                                                             std::string userAgent, REDAccount account,
                                                             DispatchQueuePtr serialQueue, Options options)
{
    return std::shared_ptr<REDSocketProvider>(new REDSocketProvider(api, std::move(delegate), std::move(userAgent),
                                                                    std::move(account), std::move(serialQueue),
                                                                    std::move(options)));
}

REDSocketProvider::REDSocketProvider(REDEventServiceAPI& api, Delegate delegate, std::string userAgent,
                                     REDAccount account, DispatchQueuePtr serialQueue, Options options)
    : m_api(api),
      m_delegate(std::move(delegate)),
      m_userAgent(std::move(userAgent)),
      m_serialQueue(std::move(serialQueue)),
      m_options(std::move(options)),
      m_account(std::move(account))
{
}

REDSocketProvider::~REDSocketProvider() = default;

void REDSocketProvider::stop()
{
    MutexLock lock(m_mutex);
    m_stopped = true;
    // Makes a timer already queued stale: its block finds another generation and returns.
    ++m_timerGeneration;
    m_scheduledDelay.reset();
}

REDAccount REDSocketProvider::account() const
{
    MutexLock lock(m_mutex);
    return m_account;
}

void REDSocketProvider::setAccount(REDAccount account)
{
    std::shared_ptr<REDSocket> socket;
    {
        // The socket holds its own copy of the account, so both are set; its setter takes its own
        // lock and is called after m_mutex is released.
        MutexLock lock(m_mutex);
        m_account = account;
        socket = m_socket;
    }
    if (socket)
        socket->setAccount(std::move(account));
}

std::shared_ptr<REDSocket> REDSocketProvider::socket() const
{
    MutexLock lock(m_mutex);
    return m_socket;
}

std::optional<REDEndpoint> REDSocketProvider::endpoint() const
{
    MutexLock lock(m_mutex);
    return m_endpoint;
}

std::optional<std::chrono::duration<double>> REDSocketProvider::scheduledUpdateDelay() const
{
    MutexLock lock(m_mutex);
    return m_scheduledDelay;
}

void REDSocketProvider::createSocket()
{
    // Later rounds belong to the timer. A call made while no socket exists fetches at once, and
    // its new timer replaces a pending retry.
    if (socket())
        return;
    updateSocket();
}

std::optional<REDEndpoint> REDSocketProvider::endpointFromDiscovery(const std::optional<nlohmann::json>& response,
                                                                    const std::string& scheme)
{
    // The tests run left to right, each guarding the next: operator[] on a const object requires
    // the key to exist.
    if (!response || !response->is_object() || !response->contains("events") || !(*response)["events"].is_object() ||
        !(*response)["events"].contains("url") || !(*response)["events"]["url"].is_string()) {
        DKLogWarning("Failed to get RED url.", nlohmann::json::object());
        return std::nullopt;
    }
    auto host = (*response)["events"]["url"].get<std::string>();
    if (!isHostText(host)) {
        DKLogError("Invalid URL received from service discovery.", nlohmann::json::object());
        return std::nullopt;
    }
    REDEndpoint endpoint;
    endpoint.url = scheme + "://" + host + kSocketPath;
    endpoint.validityInterval = kDefaultValidity;
    if (response->contains("refreshInterval") && (*response)["refreshInterval"].is_number()) {
        // For example, 3600 is used as it is, 0 or -5 leaves the default, and 1e12 is cut to
        // 315360000 s, which still fits 64 bits when counted in nanoseconds.
        double seconds = (*response)["refreshInterval"].get<double>();
        // A negative or absurd interval would spin the timer or never fire.
        if (std::isfinite(seconds) && seconds > 0)
            endpoint.validityInterval = std::chrono::duration<double>(std::min(seconds, 10.0 * 365 * 86400));
    }
    return endpoint;
}

std::optional<REDEndpoint> REDSocketProvider::getEndpoint()
{
    return endpointFromDiscovery(m_api.getEventServiceUrl(), m_options.scheme);
}

void REDSocketProvider::updateSocket()
{
    {
        MutexLock lock(m_mutex);
        if (m_stopped)
            return;
    }
    // Blocks until the service has answered, so m_mutex is not held here and the accessors stay
    // usable meanwhile.
    auto fetched = getEndpoint();
    if (!fetched) {
        DKLogWarning("Failed to get RED endpoint. Rescheduling update.", nlohmann::json::object());
        scheduleUpdate(kRetryAfterFailure);
        return;
    }
    DKLogDebug("Received RED endpoint: " + fetched->description(), nlohmann::json::object());
    // Scheduled before the URL is compared, so an unchanged endpoint, which returns early below,
    // is still checked again.
    scheduleUpdate(fetched->validityInterval);
    std::shared_ptr<REDSocket> old;
    REDAccount account;
    {
        MutexLock lock(m_mutex);
        // The same URL keeps the present socket and its connection.
        if (m_endpoint && m_endpoint->url == fetched->url)
            return;
        m_endpoint = fetched;
        old = m_socket;
        account = m_account;
    }
    DKLogDebug("Updating RED socket, new endpoint is: " + fetched->description(), nlohmann::json::object());
    if (old)
        old->disconnect();
    WebSocket::Options socketOptions;
    socketOptions.protocols = {"event"};
    socketOptions.connectionTimeout = m_options.connectionTimeout;
    socketOptions.additionalTrustedCertificates = m_options.additionalTrustedCertificates;
    auto webSocket = WebSocket::create(fetched->url, socketOptions);
    // Headers and delegate are set before the observer gets the socket, because the observer may
    // connect it at once.
    webSocket->addHeader(m_userAgent, "User-Agent");
    webSocket->addHeader("OVD", "X-Orvane-Action-Source");
    webSocket->addHeader(account.deviceId, "Orvane-Client-Id");
    auto socket = std::make_shared<REDSocket>(std::move(webSocket), std::move(account));
    socket->setDelegate(m_delegate.socketDelegate);
    {
        MutexLock lock(m_mutex);
        m_socket = socket;
    }
    if (auto observer = m_delegate.observer.lock())
        observer->didUpdateWithSocket(socket);
}

void REDSocketProvider::scheduleUpdate(std::chrono::duration<double> delay)
{
    std::uint64_t generation = 0;
    {
        MutexLock lock(m_mutex);
        if (m_stopped)
            return;
        // The newest timer alone counts: if a second call raises the generation from 1 to 2, the
        // block carrying 1 finds 2 and returns. One chain of updates thus remains, however often
        // this is called.
        generation = ++m_timerGeneration;
        m_scheduledDelay = delay;
    }
    std::weak_ptr<REDSocketProvider> weakSelf = weak_from_this();
    m_serialQueue->after(std::chrono::duration_cast<DispatchQueue::Clock::duration>(delay), [weakSelf, generation] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        {
            MutexLock lock(self->m_mutex);
            if (self->m_timerGeneration != generation)
                return;
        }
        self->updateSocket();
    });
}
