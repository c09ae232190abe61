/*
 * Answers how a path relates to two lists, the subscribed and the excluded paths. Comparisons go
 * through lowercased path components, except one parent check that works on lowercased text. The
 * comparison functions take no lock, so the member queries can run them while they hold m_mutex.
 * Both lists are none until the first replacement, which also hands back the previous lists from
 * under the same lock, so that a caller can report the change after the lock is let go.
 */
#include "FileSystem/Metadata/DKSubscribedPaths.h"

#include <algorithm>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Unicode/Unicode.h"

namespace {

std::vector<std::string> components(const std::string& path)
{
    auto result = CloudPath::components(path);
    for (auto& component : result)
        component = Unicode::lowercased(component);
    return result;
}

}  // namespace

bool DKSubscribedPaths::pathsEqual(const std::string& a, const std::string& b)
{
    return components(a) == components(b);
}

// Compares whole components, not characters: /Doc gives {doc} and /Documents/a gives {documents,
// a}, so the second does not lie under the first, while /documents/A lies under /Documents. An
// ancestor without components matches every path.
bool DKSubscribedPaths::liesAtOrUnder(const std::string& path, const std::string& ancestor)
{
    auto inner = components(path);
    auto outer = components(ancestor);
    // Must come before std::equal, which reads as many components from inner as outer has and
    // would run past its end.
    if (outer.size() > inner.size())
        return false;
    return std::equal(outer.begin(), outer.end(), inner.begin());
}

bool DKSubscribedPaths::updateSubscribedPaths(const Paths& subscribed, const Paths& excluded)
{
    return replacePaths(subscribed, excluded).changed;
}

DKSubscribedPaths::Replacement DKSubscribedPaths::replacePaths(const Paths& subscribed, const Paths& excluded)
{
    MutexLock lock(m_mutex);
    return replacePathsLocked(subscribed, excluded);
}

std::pair<DKSubscribedPaths::Paths, DKSubscribedPaths::Paths> DKSubscribedPaths::bothPaths() const
{
    MutexLock lock(m_mutex);
    // None is flattened to an empty list here; callers that must tell "no update yet" from "empty"
    // use subscribedPaths() or excludedPaths().
    return {m_subscribedPaths.value_or(Paths()), m_excludedPaths.value_or(Paths())};
}

DKSubscribedPaths::Replacement DKSubscribedPaths::replacePathsLocked(const Paths& subscribed, const Paths& excluded)
{
    // The old lists are copied before either is overwritten.
    Replacement result{false, m_subscribedPaths, m_excludedPaths};
    // The vectors are compared exactly, so a new order or another letter case counts as a change.
    // A none list differs even from an empty one, which makes a first update with two empty lists
    // report a change.
    if (!m_subscribedPaths || *m_subscribedPaths != subscribed) {
        m_subscribedPaths = subscribed;
        result.changed = true;
    }
    if (!m_excludedPaths || *m_excludedPaths != excluded) {
        m_excludedPaths = excluded;
        result.changed = true;
    }
    return result;
}

// Gives the first match in list order, spelled as in the list; with /A and /A/B subscribed in that
// order, /A/B/c answers /A.
std::optional<std::string> DKSubscribedPaths::subscribedPathForPath(const std::string& path) const
{
    MutexLock lock(m_mutex);
    if (m_subscribedPaths)
        for (const auto& subscribed : *m_subscribedPaths)
            if (liesAtOrUnder(path, subscribed))
                return subscribed;
    return std::nullopt;
}

std::optional<std::string> DKSubscribedPaths::excludedPathForPath(const std::string& path) const
{
    MutexLock lock(m_mutex);
    if (m_excludedPaths)
        for (const auto& excluded : *m_excludedPaths)
            if (liesAtOrUnder(path, excluded))
                return excluded;
    return std::nullopt;
}

bool DKSubscribedPaths::isSubscribedRootPath(const std::string& path) const
{
    MutexLock lock(m_mutex);
    return m_subscribedPaths && std::any_of(m_subscribedPaths->begin(), m_subscribedPaths->end(),
                                            [&](const auto& subscribed) { return pathsEqual(subscribed, path); });
}

bool DKSubscribedPaths::isExcludedPath(const std::string& path) const
{
    MutexLock lock(m_mutex);
    return m_excludedPaths && std::any_of(m_excludedPaths->begin(), m_excludedPaths->end(),
                                          [&](const auto& excluded) { return pathsEqual(excluded, path); });
}

bool DKSubscribedPaths::isSubscribedPath(const std::string& path) const
{
    // Both lookups lock m_mutex themselves, so it is not held here.
    auto subscribed = subscribedPathForPath(path);
    if (!subscribed)
        return false;
    auto excluded = excludedPathForPath(path);
    if (!excluded)
        return true;
    // An exclusion counts only when it lies at or under the subscription found. With /A excluded
    // and /A/B subscribed, /A/B/c is subscribed; with /A subscribed and /A/B excluded, it is not.
    return !liesAtOrUnder(*excluded, *subscribed);
}

// The arguments are swapped compared with subscribedPathForPath: the subscription must lie at or
// under the path. For a subscription /A/B, the paths /A and /A/B answer true and /A/B/c false.
bool DKSubscribedPaths::isPathToSubscribedPath(const std::string& path) const
{
    MutexLock lock(m_mutex);
    return m_subscribedPaths && std::any_of(m_subscribedPaths->begin(), m_subscribedPaths->end(),
                                            [&](const auto& subscribed) { return liesAtOrUnder(subscribed, path); });
}

std::optional<DKSubscribedPaths::Paths> DKSubscribedPaths::subscribedContentsOfDirectoryAtPath(const std::string& folder) const
{
    MutexLock lock(m_mutex);
    // None means that there are no subscriptions at all; when there are some but none leads below
    // the folder, the answer is an empty list.
    if (!m_subscribedPaths || m_subscribedPaths->empty())
        return std::nullopt;
    // The folder's component count is also the index of its child in a longer path: for /A it is
    // 1, and component 1 of /A/B/C is B.
    const size_t depth = components(folder).size();
    Paths names;
    for (const auto& subscribed : *m_subscribedPaths) {
        if (!liesAtOrUnder(subscribed, folder))
            continue;
        // The child's name as the subscription spells it.
        std::vector<std::string> spelled = CloudPath::components(subscribed);
        // The subscription is the folder itself, so it has no component at that index.
        if (spelled.size() <= depth)
            continue;
        const std::string child = CloudPath::join(folder, spelled[depth]);
        // Only an exclusion of the child itself hides its name; one deeper inside the child leaves
        // it listed.
        bool excluded = m_excludedPaths && std::any_of(m_excludedPaths->begin(), m_excludedPaths->end(),
                                                       [&](const auto& path) { return pathsEqual(path, child); });
        if (!excluded)
            names.push_back(spelled[depth]);
    }
    return names;
}

// An exclusion of the path itself counts too, as does one at any depth below it.
bool DKSubscribedPaths::hasExcludedChild(const std::string& path) const
{
    MutexLock lock(m_mutex);
    return m_excludedPaths && std::any_of(m_excludedPaths->begin(), m_excludedPaths->end(),
                                          [&](const auto& excluded) { return liesAtOrUnder(excluded, path); });
}

bool DKSubscribedPaths::hasExcludedChildForPath(const std::string& path) const
{
    MutexLock lock(m_mutex);
    if (!m_excludedPaths)
        return false;
    // Whole texts are compared here, not components, so separators in the path matter. An
    // exclusion whose parent is empty is passed over.
    const auto wanted = Unicode::lowercased(path);
    for (const auto& excluded : *m_excludedPaths) {
        auto parent = CloudPath::parent(excluded);
        if (!parent.empty() && Unicode::lowercased(parent) == wanted)
            return true;
    }
    return false;
}

DKSubscribedPaths::Paths DKSubscribedPaths::excludedPathsUnderPath(const std::string& path) const
{
    MutexLock lock(m_mutex);
    Paths result;
    if (m_excludedPaths)
        for (const auto& excluded : *m_excludedPaths)
            if (liesAtOrUnder(excluded, path))
                result.push_back(excluded);
    return result;
}

std::optional<DKSubscribedPaths::Paths> DKSubscribedPaths::subscribedPaths() const
{
    MutexLock lock(m_mutex);
    return m_subscribedPaths;
}

std::optional<DKSubscribedPaths::Paths> DKSubscribedPaths::excludedPaths() const
{
    MutexLock lock(m_mutex);
    return m_excludedPaths;
}
