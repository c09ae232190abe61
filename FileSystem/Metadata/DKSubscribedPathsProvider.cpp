/*
 * Holds the current subscription lists and passes changes on to weakly held delegates. Offline
 * events and direct calls meet in updateOfflineSubscribedPaths, which replaces the lists first and
 * notifies afterwards. The two move methods read both lists, build new ones and go the same way,
 * so a move that alters nothing stays silent. Delegates are called with no lock of this class
 * held.
 */
#include "FileSystem/Metadata/DKSubscribedPathsProvider.h"

#include <algorithm>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"

std::shared_ptr<DKSubscribedPathsProvider> DKSubscribedPathsProvider::create(
    const std::shared_ptr<OVListenersDispatcherProtocol>& listenersDispatcher, std::optional<OfflineEvents> events)
{
    // The constructor is private, which std::make_shared could not reach. Registration follows
    // construction because the dispatcher is given the shared pointer.
    std::shared_ptr<DKSubscribedPathsProvider> provider(new DKSubscribedPathsProvider(std::move(events)));
    // Without a dispatcher or events the provider still works, driven by direct calls only.
    if (listenersDispatcher && provider->m_events) {
        listenersDispatcher->addListener(provider, provider->m_events->subscribedPathsUpdated);
        listenersDispatcher->addListener(provider, provider->m_events->exclusionChanged);
    }
    return provider;
}

DKSubscribedPathsProvider::DKSubscribedPathsProvider(std::optional<OfflineEvents> events)
    : m_subscribedPaths(std::make_shared<DKSubscribedPaths>()), m_events(std::move(events))
{
}

void DKSubscribedPathsProvider::addDelegate(const std::shared_ptr<OVSubscriptionChangedProtocol>& delegate)
{
    MutexLock lock(m_delegatesMutex);
    m_delegates.push_back(delegate);
}

void DKSubscribedPathsProvider::removeDelegate(const std::shared_ptr<OVSubscriptionChangedProtocol>& delegate)
{
    MutexLock lock(m_delegatesMutex);
    // Entries whose delegate is already gone are swept out in the same pass.
    std::erase_if(m_delegates, [&](const auto& weak) {
        auto strong = weak.lock();
        return !strong || strong == delegate;
    });
}

// The strong pointers keep the delegates alive while they are called, and as the lock ends with
// this method, a delegate may add or remove delegates from inside its callback.
std::vector<std::shared_ptr<OVSubscriptionChangedProtocol>> DKSubscribedPathsProvider::liveDelegates()
{
    MutexLock lock(m_delegatesMutex);
    std::vector<std::shared_ptr<OVSubscriptionChangedProtocol>> result;
    std::erase_if(m_delegates, [](const auto& weak) { return weak.expired(); });
    // A delegate can still be released between the sweep and this lock(), so the result is tested
    // again.
    for (const auto& weak : m_delegates)
        if (auto strong = weak.lock())
            result.push_back(std::move(strong));
    return result;
}

bool DKSubscribedPathsProvider::updateOfflineSubscribedPaths(const Paths& subscribed, const Paths& excluded)
{
    auto replacement = m_subscribedPaths->replacePaths(subscribed, excluded);
    // The new lists are already in place, so a delegate that queries them from its callback no
    // longer sees the old state.
    notify(replacement, subscribed, excluded);
    return replacement.changed;
}

void DKSubscribedPathsProvider::notify(const DKSubscribedPaths::Replacement& replacement, const Paths& subscribed,
                                       const Paths& excluded)
{
    if (!replacement.changed)
        return;
    // One snapshot serves both rounds: all delegates hear of the subscribed list before any hears
    // of the excluded one. Both calls are made even if a single list changed; the other then gets
    // equal old and new lists. On the first update the old lists are none.
    auto delegates = liveDelegates();
    for (const auto& delegate : delegates)
        delegate->subscribedPathsChangedFrom(replacement.oldSubscribed, subscribed);
    for (const auto& delegate : delegates)
        delegate->excludedPathsChangedFrom(replacement.oldExcluded, excluded);
}

bool DKSubscribedPathsProvider::moveExcludedRootPathFromPath(const std::string& source, const std::string& target)
{
    // Components compared as DKSubscribedPaths::liesAtOrUnder compares them (letter case ignored).
    auto rewrite = [&](const Paths& paths) {
        Paths result;
        for (const auto& path : paths) {
            // Entries outside the source keep their text and each entry keeps its position. Moving
            // /A to /B turns /a/x into /B/x and leaves /Ab alone.
            if (!DKSubscribedPaths::liesAtOrUnder(path, source))
                result.push_back(path);
            else
                result.push_back(CloudPath::replacingPrefix(path, source, target, Unicode::equalIgnoringCase).value_or(path));
        }
        return result;
    };
    // Both new lists come from one reading; an update landing before they are applied is overwritten.
    auto [subscribed, excluded] = m_subscribedPaths->bothPaths();
    return updateOfflineSubscribedPaths(rewrite(subscribed), rewrite(excluded));
}

bool DKSubscribedPathsProvider::moveExcludedPathFromPath(const std::string& source, const std::string& target)
{
    // The subscribed list is passed back as read. With {/A/x, /A/y} excluded, moving /A/x to /A/z
    // gives {/A/y, /A/z}.
    auto [subscribed, excluded] = m_subscribedPaths->bothPaths();
    std::erase(excluded, source);
    excluded.push_back(target);
    return updateOfflineSubscribedPaths(subscribed, excluded);
}

// Only forwards the move to the delegates; the lists held here are not touched.
void DKSubscribedPathsProvider::excludedPathChanged(const std::string& source, const std::string& target)
{
    for (const auto& delegate : liveDelegates())
        delegate->excludedPathChanged(source, target);
}

void DKSubscribedPathsProvider::listenersDispatcherDidFireEvent(const std::shared_ptr<const OVEvent>& event)
{
    if (!event || !m_events)
        return;
    // The type is matched before the event is read, so each reader sees only events of its own
    // type. Both readers must be set, as calling an empty std::function throws.
    if (m_events->subscribedPathsUpdated.matches(*event)) {
        auto [subscribed, excluded] = m_events->subscribedAndExcludedPaths(*event);
        (void)updateOfflineSubscribedPaths(subscribed, excluded);
    } else if (m_events->exclusionChanged.matches(*event)) {
        auto [source, target] = m_events->sourceAndTarget(*event);
        excludedPathChanged(source, target);
    }
}
