// The drive's offline folders (subscription roots) and the paths excluded inside them, as the application
// last sent them, and the questions the file systems ask of them. Paths compare by components without
// regard to letter case.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Thread-safe: all methods (m_mutex guards both lists; every answer uses the lists as they are at the call).
class DKSubscribedPaths {
public:
    using Paths = std::vector<std::string>;

    // Replaces each list whose content differs; true when one was replaced (the first update always is).
    bool updateSubscribedPaths(const Paths& subscribed, const Paths& excluded);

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
    Paths excludedPathsUnderPath(const std::string& path) const;

    std::optional<Paths> subscribedPaths() const;
    std::optional<Paths> excludedPaths() const;

    // Path comparisons by components (separators dropped), without regard to letter case.
    static bool pathsEqual(const std::string& a, const std::string& b);
    static bool liesAtOrUnder(const std::string& path, const std::string& ancestor);

private:
    mutable std::mutex m_mutex;
    // Guarded by m_mutex; none until the first update.
    std::optional<Paths> m_subscribedPaths;
    std::optional<Paths> m_excludedPaths;
};
