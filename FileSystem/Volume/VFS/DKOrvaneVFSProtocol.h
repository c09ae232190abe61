// What the VFS manager expects of a virtual file system it routes to: every delegate operation, the two
// claims (does it take a path, does it take a move or link between two paths), and the optional steps
// that every registered file system may take part in after a call.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Error.h"
#include "Platform/FUSE/DKFuseDelegateProtocol.h"

// Implementations are called concurrently from the volume's request threads. The optional operations
// answer none when the file system does not take part.
class DKOrvaneVFSProtocol : public DKFuseDelegateProtocol {
public:
    // Whether this file system takes operations on the path (a cloud path: start path in front, NFC).
    virtual bool executableForPath(const std::string& path) = 0;
    // Whether it takes a move or a link between the two paths.
    virtual bool executableForSource(const std::string& source, const std::string& destination) = 0;

    // After a successful move, on every file system: move what it keeps of the source.
    [[nodiscard]] virtual std::optional<Status> moveCachedItemAtPath(const std::string& source,
                                                                     const std::string& destination)
    {
        return std::nullopt;
    }
    // Whether the item at the path is a folder (asked for a move's destination).
    virtual std::optional<bool> isDirectoryAtPath(const std::string& path) { return std::nullopt; }
    // After every listing, on every file system: the listing it passes on (offline folders added or hidden).
    virtual std::optional<std::vector<std::string>> contentsOfDirectoryAtPathFilter(
        const std::vector<std::string>& contents, const std::string& path, std::optional<Error>& error)
    {
        return std::nullopt;
    }
    // The offline folders and their exclusions changed (cloud paths).
    virtual void updateOfflineSubscribedPaths(const std::vector<std::string>& subscribedPaths,
                                              const std::vector<std::string>& excludedPaths)
    {
    }
};
