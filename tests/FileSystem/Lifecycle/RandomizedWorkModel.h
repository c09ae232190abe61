// The randomized work's record of what the drive acknowledged, and of the calls and faults that led there.
// WorkModel keeps the files, folders and links each call that answered success left, the names acknowledged
// as gone, and the parts a failed call left unsettled (until a later acknowledged call settles them); the
// end's comparison with the mount and the cloud's folder reads it. WorkLog keeps every call and fault in
// order, with the times they began and answered, for the report of a failure. Paths are relative to the
// mount, "/"-separated ("Work/w0/a.txt").
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace randomwork {

// Whether `path` is `root` or below it.
inline bool isAtOrBelow(const std::string& path, const std::string& root)
{
    return path == root || (path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/');
}

inline std::string parentOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

inline std::string nameOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first eight bytes of a 64-bit FNV-1a of the bytes, to name a version in the report.
inline std::uint64_t fingerprint(const std::string& bytes)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char byte : bytes)
        hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

struct Node {
    enum class Kind { file, folder, link };
    Kind kind = Kind::file;
    std::string bytes;       // a file's contents, a link's target
    bool localOnly = false;  // never in the cloud: a temporary name, a refused document, a link
};

// Thread-safe: all methods (m_mutex). The workers keep it exact by acting alone on their own folders and
// one at a time on the shared one.
class WorkModel {
public:
    // An acknowledged creation or replacement: the path holds the node, its folders exist.
    void put(const std::string& path, Node node)
    {
        std::lock_guard lock(m_mutex);
        ensureFoldersLocked(path);
        eraseBelowLocked(path, true);
        m_nodes[path] = std::move(node);
    }
    // An acknowledged unlink or rmdir (or the end of a removal of a whole folder).
    void remove(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        eraseBelowLocked(path, true);
        m_gone.insert(path);
    }
    // An acknowledged rename: what was at `from` (and below) is at `to`, which it replaced.
    void rename(const std::string& from, const std::string& to)
    {
        std::lock_guard lock(m_mutex);
        if (from == to)
            return;
        std::map<std::string, Node> moved;
        std::set<std::string> movedUnsettled, movedGone;
        for (auto it = m_nodes.begin(); it != m_nodes.end();)
            if (isAtOrBelow(it->first, from)) {
                moved[to + it->first.substr(from.size())] = std::move(it->second);
                it = m_nodes.erase(it);
            } else {
                ++it;
            }
        for (const auto& path : m_unsettled)
            if (isAtOrBelow(path, from))
                movedUnsettled.insert(to + path.substr(from.size()));
        for (const auto& path : m_gone)
            if (isAtOrBelow(path, from) && path != from)
                movedGone.insert(to + path.substr(from.size()));
        eraseBelowLocked(from, true);
        eraseBelowLocked(to, true);
        ensureFoldersLocked(to);
        for (auto& [path, node] : moved)
            m_nodes[path] = std::move(node);
        m_unsettled.insert(movedUnsettled.begin(), movedUnsettled.end());
        m_gone.insert(movedGone.begin(), movedGone.end());
        m_gone.insert(from);
    }
    // A call on the path that did not answer success: what is at it (and below) may be anything now.
    void unsettle(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        eraseBelowLocked(path, true);
        m_unsettled.insert(path);
    }
    // After a restart: the drive promises nothing for what never reaches the cloud but links.
    void unsettleLocalOnlyFiles()
    {
        std::vector<std::string> paths;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& [path, node] : m_nodes)
                if (node.localOnly && node.kind == Node::Kind::file)
                    paths.push_back(path);
        }
        for (const auto& path : paths)
            unsettle(path);
    }

    std::optional<Node> node(const std::string& path) const
    {
        std::lock_guard lock(m_mutex);
        auto found = m_nodes.find(path);
        return found == m_nodes.end() ? std::nullopt : std::optional<Node>(found->second);
    }
    // Whether nothing settles what is at the path: it or a folder above it was touched by a failed call.
    bool isUnsettled(const std::string& path) const
    {
        std::lock_guard lock(m_mutex);
        return isUnsettledLocked(path);
    }
    // The known entries directly in the folder, by name.
    std::map<std::string, Node> children(const std::string& folder) const
    {
        std::lock_guard lock(m_mutex);
        std::map<std::string, Node> found;
        for (auto it = m_nodes.upper_bound(folder); it != m_nodes.end() && isAtOrBelow(it->first, folder); ++it)
            if (parentOf(it->first) == folder)
                found[nameOf(it->first)] = it->second;
        return found;
    }
    // Whether the folder is known and known to be empty (nothing unsettled below it).
    bool isKnownEmptyFolder(const std::string& folder) const
    {
        std::lock_guard lock(m_mutex);
        auto found = m_nodes.find(folder);
        if (found == m_nodes.end() || found->second.kind != Node::Kind::folder)
            return false;
        for (auto it = m_nodes.upper_bound(folder); it != m_nodes.end() && isAtOrBelow(it->first, folder); ++it)
            return false;
        for (const auto& path : m_unsettled)
            if (isAtOrBelow(path, folder) || isAtOrBelow(folder, path))
                return false;
        return true;
    }

    struct Snapshot {
        std::map<std::string, Node> nodes;
        std::set<std::string> unsettled;
        std::set<std::string> gone;
    };
    Snapshot snapshot() const
    {
        std::lock_guard lock(m_mutex);
        return {m_nodes, m_unsettled, m_gone};
    }
    static bool isUnsettledIn(const Snapshot& snapshot, const std::string& path)
    {
        if (snapshot.nodes.contains(path) || snapshot.gone.contains(path))
            return false;
        for (auto root = path; !root.empty(); root = parentOf(root)) {
            if (snapshot.unsettled.contains(root))
                return true;
            if (snapshot.gone.contains(root))
                return false;
        }
        return false;
    }

private:
    bool isUnsettledLocked(const std::string& path) const
    {
        return isUnsettledIn(Snapshot{m_nodes, m_unsettled, m_gone}, path);
    }
    // The folders above the path exist (a call in them answered success).
    void ensureFoldersLocked(const std::string& path)
    {
        for (auto folder = parentOf(path); !folder.empty(); folder = parentOf(folder)) {
            m_gone.erase(folder);
            if (!m_nodes.contains(folder))
                m_nodes[folder] = Node{Node::Kind::folder, {}, false};
        }
    }
    void eraseBelowLocked(const std::string& path, bool withUnsettled)
    {
        for (auto it = m_nodes.lower_bound(path); it != m_nodes.end() && isAtOrBelow(it->first, path);)
            it = m_nodes.erase(it);
        for (auto it = m_gone.lower_bound(path); it != m_gone.end() && isAtOrBelow(*it, path);)
            it = m_gone.erase(it);
        if (withUnsettled)
            for (auto it = m_unsettled.lower_bound(path); it != m_unsettled.end() && isAtOrBelow(*it, path);)
                it = m_unsettled.erase(it);
    }

    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::map<std::string, Node> m_nodes;  // what acknowledged calls left
    std::set<std::string> m_unsettled;    // roots of what failed calls touched
    std::set<std::string> m_gone;         // acknowledged as removed (or renamed away) since
};

// Thread-safe: all methods (m_mutex).
class WorkLog {
public:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        std::size_t number = 0;
        std::string actor;  // "w0".., "faults", "check"
        std::string text;
        std::vector<std::string> paths;  // the paths the call named (for a rename: from, to)
        Clock::time_point began;
        std::optional<Clock::time_point> answered;
        int error = 0;
        std::string failedStep;  // "open", "write", "close", ... of a call made of several
        std::optional<std::uint64_t> written;  // the fingerprint of the bytes a write left in the file
    };

    WorkLog() : m_start(Clock::now()) {}

    std::size_t begin(std::string actor, std::string text, std::vector<std::string> paths)
    {
        std::lock_guard lock(m_mutex);
        Entry entry;
        entry.number = m_entries.size() + 1;
        entry.actor = std::move(actor);
        entry.text = std::move(text);
        entry.paths = std::move(paths);
        entry.began = Clock::now();
        m_entries.push_back(std::move(entry));
        return m_entries.size() - 1;
    }
    void end(std::size_t index, int error, std::string failedStep = {}, std::optional<std::uint64_t> written = std::nullopt)
    {
        std::lock_guard lock(m_mutex);
        auto& entry = m_entries[index];
        entry.answered = Clock::now();
        entry.error = error;
        entry.failedStep = std::move(failedStep);
        entry.written = written;
    }
    void note(std::string actor, std::string text)
    {
        end(begin(std::move(actor), std::move(text), {}), 0);
    }
    std::vector<Entry> entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    double secondsSinceStart(Clock::time_point time) const
    {
        return std::chrono::duration<double>(time - m_start).count();
    }

private:
    const Clock::time_point m_start;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

}  // namespace randomwork
