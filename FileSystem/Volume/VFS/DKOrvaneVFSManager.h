// The router of the mounted volume: the ordered list of virtual file systems and the two ways of running
// an operation on them, on the first that claims the path or on all of them. Registration order is the
// routing priority (first claim wins, not the longest prefix).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileSystem/Volume/VFS/DKOrvaneVFSProtocol.h"

// Registration happens on one thread before the volume is mounted; afterwards the list never changes,
// so the routing methods read it without a lock from any thread.
class DKOrvaneVFSManager {
public:
    // Answers true when the file system handled the call (routing stops).
    using Action = std::function<bool(DKOrvaneVFSProtocol& vfs)>;

    // Appends the file system; false (and the warning "Object already added") when it is already there.
    bool registerVFS(std::shared_ptr<DKOrvaneVFSProtocol> vfs);

    // forAll: the action runs on every registered file system, claims and answers ignored. Otherwise it
    // runs on each file system that claims the path, in order, until one answers true; when none claims
    // it, nothing runs.
    void executeAction(const Action& action, const std::string& path, bool forAll) const;
    // The same, with executableForSource(source, destination) as the claim.
    void executeAction(const Action& action, const std::string& source, const std::string& destination,
                       bool forAll) const;

    const std::vector<std::shared_ptr<DKOrvaneVFSProtocol>>& vfsItems() const { return m_vfsItems; }

private:
    std::vector<std::shared_ptr<DKOrvaneVFSProtocol>> m_vfsItems;
};
