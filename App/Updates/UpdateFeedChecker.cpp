/*
 * Runs each update check as one asynchronous request whose answer is parsed, compared with the
 * running version and reported to the delegate. Scheduled and requested checks share the same
 * path, check and then finish, and m_checking lets only one request run at a time. The mutex
 * guards the settings and that flag; the delegate is called after it is released, so it may call
 * back into the checker. Timer and request handlers hold weak references, so an answer that
 * arrives after the checker is gone is dropped.
 */
#include "App/Updates/UpdateFeedChecker.h"

#include "App/URLEvents/AddonURLSchemeHandler.h"
#include "Modules/Networking/URLLoading/URLSession.h"

std::shared_ptr<UpdateFeedChecker> UpdateFeedChecker::create(Configuration configuration)
{
    // Both reschedule and check use weak_from_this(), which gives an empty reference unless a
    // shared_ptr owns the checker; the private constructor forces creation through here.
    return std::shared_ptr<UpdateFeedChecker>(new UpdateFeedChecker(std::move(configuration)));
}

UpdateFeedChecker::UpdateFeedChecker(Configuration configuration) : m_configuration(std::move(configuration))
{
    auto sessionConfiguration = URLSessionConfiguration::ephemeral();
    sessionConfiguration.additionalTrustedCertificates = m_configuration.additionalTrustedCertificates;
    // The cap bounds the memory that an oversized answer can take.
    sessionConfiguration.maximumInMemoryBodySize = kMaximumFeedBytes;
    m_session = std::make_shared<URLSession>(sessionConfiguration, nullptr);
}

UpdateFeedChecker::~UpdateFeedChecker()
{
    DispatchTimerPtr timer;
    {
        MutexLock lock(m_mutex);
        timer = std::move(m_timer);
    }
    if (timer)
        timer->cancel();
}

void UpdateFeedChecker::setDelegate(std::weak_ptr<UpdateFeedCheckerDelegate> delegate)
{
    MutexLock lock(m_mutex);
    m_delegate = std::move(delegate);
}

void UpdateFeedChecker::setHTTPHeaders(std::map<std::string, std::string> headers)
{
    MutexLock lock(m_mutex);
    m_headers = std::move(headers);
}

void UpdateFeedChecker::setAutomaticallyChecksForUpdates(bool enabled)
{
    {
        MutexLock lock(m_mutex);
        m_automatic = enabled;
    }
    reschedule();
}

bool UpdateFeedChecker::automaticallyChecksForUpdates() const
{
    MutexLock lock(m_mutex);
    return m_automatic;
}

void UpdateFeedChecker::setUpdateCheckInterval(std::chrono::duration<double> interval)
{
    {
        MutexLock lock(m_mutex);
        m_interval = interval;
    }
    // The timer is replaced, so a new interval counts from this call and not from the last check.
    reschedule();
}

std::chrono::duration<double> UpdateFeedChecker::updateCheckInterval() const
{
    MutexLock lock(m_mutex);
    return m_interval;
}

std::optional<std::chrono::system_clock::time_point> UpdateFeedChecker::lastUpdateCheckDate() const
{
    MutexLock lock(m_mutex);
    return m_lastCheck;
}

void UpdateFeedChecker::reschedule()
{
    DispatchTimerPtr previous;
    DispatchTimerPtr timer;
    {
        MutexLock lock(m_mutex);
        previous = std::move(m_timer);
        // An interval of zero or less leaves no timer, although automaticallyChecksForUpdates()
        // still answers true. Checks on request work regardless.
        if (m_automatic && m_interval.count() > 0 && m_configuration.timerQueue) {
            std::weak_ptr<UpdateFeedChecker> weakSelf = weak_from_this();
            timer = DispatchTimer::create(m_configuration.timerQueue,
                                          std::chrono::duration_cast<DispatchTimer::Clock::duration>(m_interval),
                                          DispatchTimer::Repeat::repeating, [weakSelf] {
                                              if (auto self = weakSelf.lock())
                                                  self->check();
                                          });
            m_timer = timer;
        }
    }
    // Cancelling waits for a run in progress: never under the lock that run takes.
    if (previous)
        previous->cancel();
    if (timer)
        timer->resume();
}

void UpdateFeedChecker::checkForUpdatesInBackground() { check(); }

void UpdateFeedChecker::checkForUpdates() { check(); }

void UpdateFeedChecker::check()
{
    std::shared_ptr<UpdateFeedCheckerDelegate> delegate;
    std::map<std::string, std::string> headers;
    {
        MutexLock lock(m_mutex);
        delegate = m_delegate.lock();
        // Without a delegate nobody could receive the outcome, so no request is made. A call
        // during a running check is dropped, and the delegate hears the outcome of the running
        // one.
        if (!delegate || m_checking)
            return;
        headers = m_headers;
    }
    if (!delegate->updaterMayCheckForUpdates())
        return;
    // This comes before m_checking is set, so returning here leaves no flag behind that would
    // block later checks.
    if (!AddonURLSchemeHandler::httpsHost(m_configuration.feedURL)) {
        delegate->didAbortWithError(Error::make(kErrorDomain, notHTTPS, "The update feed is not an https address"));
        return;
    }
    {
        MutexLock lock(m_mutex);
        // The flag is tested again because the lock was released while the delegate was asked: two
        // threads can both pass the first test, and only one may start the request.
        if (m_checking)
            return;
        m_checking = true;
    }
    URLRequest request;
    request.url = m_configuration.feedURL;
    request.timeoutInterval = std::chrono::duration_cast<std::chrono::milliseconds>(kRequestTimeout);
    for (const auto& [name, value] : headers)
        request.setValue(value, name);
    std::weak_ptr<UpdateFeedChecker> weakSelf = weak_from_this();
    auto task = m_session->dataTask(std::move(request), [weakSelf](std::optional<Bytes> body, std::shared_ptr<const URLResponse> response,
                                                                   std::optional<Error> error) {
        if (auto self = weakSelf.lock())
            self->finish(std::move(body), response ? response->statusCode : 0, std::move(error));
    });
    task->resume();
}

void UpdateFeedChecker::finish(std::optional<std::string> body, int status, std::optional<Error> error)
{
    std::shared_ptr<UpdateFeedCheckerDelegate> delegate;
    {
        MutexLock lock(m_mutex);
        // The flag is cleared before any delegate call, so a delegate may start the next check
        // from within its callback.
        m_checking = false;
        delegate = m_delegate.lock();
        // Any answer counts as having reached the feed, so the date also moves on a status such as
        // 404 or an unreadable document, but not on a failed request.
        if (!error)
            m_lastCheck = std::chrono::system_clock::now();
    }
    if (!delegate)
        return;
    if (error) {
        delegate->didAbortWithError(*error);
        return;
    }
    if (status != 200) {
        delegate->didAbortWithError(Error::make(kErrorDomain, badStatus,
                                                "The update feed answered with status " + std::to_string(status),
                                                {{"status", status}}));
        return;
    }
    // A missing body is parsed as an empty text, which the parser rejects, so it reaches the
    // delegate as an error and not as "no update".
    auto items = UpdateFeed::parse(body.value_or(""));
    if (!items) {
        delegate->didAbortWithError(items.error());
        return;
    }
    const UpdateFeedItem* newest = nullptr;
    // The feed need not be sorted. Running 1.0_10 with items 1.1_20, 1.3_40 and 1.2_30, the
    // candidate goes from 1.1_20 to 1.3_40 and stays there. The strict comparison keeps the first
    // of two equal versions and leaves out the running version itself.
    for (const auto& item : *items) {
        if (delegate->compareVersions(m_configuration.currentVersion, item.version) != DKVersionComparator::Ordering::ascending)
            continue;
        if (!newest || delegate->compareVersions(newest->version, item.version) == DKVersionComparator::Ordering::ascending)
            newest = &item;
    }
    if (!newest) {
        delegate->didNotFindUpdate();
        return;
    }
    // A copy is taken because the page address may be cleared below, while newest points to a
    // const item in the list.
    UpdateFeedItem found = *newest;
    // The page opens in the browser: only an https page of the feed's own host.
    auto feedHost = AddonURLSchemeHandler::httpsHost(m_configuration.feedURL);
    auto pageHost = AddonURLSchemeHandler::httpsHost(found.pageURL);
    // A rejected page does not hide the update: it is still reported, only without an address to
    // open.
    if (!pageHost || pageHost != feedHost)
        found.pageURL.clear();
    delegate->didFindValidUpdate(found);
}
