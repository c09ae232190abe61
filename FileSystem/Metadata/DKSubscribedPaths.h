// The drive's offline folders (subscription roots) and the paths excluded inside them, as the application
// last sent them, and the questions the file systems ask of them. Paths compare by components without
// regard to letter case.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (m_mutex guards both lists; every answer uses the lists as they are at the call).
class DKSubscribedPaths {
public:
    using Paths = std::vector<std::string>;

    // Replaces each list whose content differs; true when one was replaced (the first update always is).
    bool updateSubscribedPaths(const Paths& subscribed, const Paths& excluded);
    // The same, also giving the lists as they were just before (none before the first update).
    struct Replacement {
        bool changed = false;
        std::optional<Paths> oldSubscribed;
        std::optional<Paths> oldExcluded;
    };
    Replacement replacePaths(const Paths& subscribed, const Paths& excluded);

    std::optional<std::string> subscribedPathForPath(const std::string& path) const;
    std::optional<std::string> excludedPathForPath(const std::string& path) const;
    bool isSubscribedRootPath(const std::string& path) const;
    bool isExcludedPath(const std::string& path) const;
    // Inside a subscription and not inside an exclusion that lies within it.
    bool isSubscribedPath(const std::string& path) const;
    // The path is a subscription root or one of its ancestors.
    bool isPathToSubscribedPath(const std::string& path) const;
    // Names of the folder's children on the way to subscriptions below it (none: no subscriptions).
    std::optional<Paths> subscribedContentsOfDirectoryAtPath(const std::string& folder) const;
    bool hasExcludedChild(const std::string& path) const;
    // An excluded path is a direct child of the path (its parent text equals the path, letter case ignored).
    bool hasExcludedChildForPath(const std::string& path) const;
    Paths excludedPathsUnderPath(const std::string& path) const;

    std::optional<Paths> subscribedPaths() const;
    std::optional<Paths> excludedPaths() const;
    // Both lists read under one lock (empty before the first update).
    std::pair<Paths, Paths> bothPaths() const;

    // Path comparisons by components (separators dropped), without regard to letter case.
    static bool pathsEqual(const std::string& a, const std::string& b);
    static bool liesAtOrUnder(const std::string& path, const std::string& ancestor);

private:
    Replacement replacePathsLocked(const Paths& subscribed, const Paths& excluded) REQUIRES(m_mutex);

    mutable Mutex m_mutex;
    // Guarded by m_mutex; none until the first update.
    std::optional<Paths> m_subscribedPaths GUARDED_BY(m_mutex);
    std::optional<Paths> m_excludedPaths GUARDED_BY(m_mutex);
};
