// Keeps items on their side of the offline folders' boundary: a move between an offline (synchronized)
// folder and an online one is refused.
#pragma once

#include <functional>
#include <string>

// Read-only after construction.
class DKMoveOriginValidator {
public:
    // Whether a folder lies in a subscribed (offline) folder.
    using IsPathInSubscribedPath = std::function<bool(const std::string& path)>;
    explicit DKMoveOriginValidator(IsPathInSubscribedPath isPathInSubscribedPath)
        : m_isPathInSubscribedPath(std::move(isPathInSubscribedPath))
    {
    }
    bool validate(const std::string& source, const std::string& destination) const;

private:
    // Set once in the constructor.
    const IsPathInSubscribedPath m_isPathInSubscribedPath;
};
