// One worker of the randomized work on the drive: from its own random numbers it does what editors and
// programs do in a folder of its own and in one it shares (writes, rewrites, appends, saves through a
// temporary name, two saves within a second, renames, removals, folders made, renamed and removed with
// their contents, links, a file moved aside under a temporary name and back, and in the shared folder two
// saves racing over one name), through the real mount.
// Each call is logged with the times it began and answered; what answered success goes into the model,
// what failed leaves its paths unsettled, and an error its man page does not list, or one that contradicts
// what was acknowledged before, is a finding. While the network is gone the drive refuses changes outside
// the offline folders (ENETUNREACH) and hides their names: a call of that window may fail so, and its
// failure contradicts nothing.
// Every call on the mount passes the gate, which the faults close while the daemon is started again.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/FileSystem/Lifecycle/RandomizedWorkModel.h"

namespace randomwork {

// The errors each call's man page lists (Linux man-pages 6), by the call's name.
inline const std::map<std::string, std::set<int>>& manPageErrors()
{
    static const std::map<std::string, std::set<int>> errors = {
        {"open", {EACCES, EBUSY, EDQUOT, EEXIST, EFAULT, EFBIG, EINTR, EINVAL, EISDIR, ELOOP, EMFILE, ENAMETOOLONG, ENFILE,
                  ENODEV, ENOENT, ENOMEM, ENOSPC, ENOTDIR, ENXIO, EOPNOTSUPP, EOVERFLOW, EPERM, EROFS, ETXTBSY, EWOULDBLOCK}},
        {"write", {EAGAIN, EBADF, EDESTADDRREQ, EDQUOT, EFAULT, EFBIG, EINTR, EINVAL, EIO, ENOSPC, EPERM, EPIPE}},
        {"close", {EBADF, EINTR, EIO, ENOSPC, EDQUOT}},
        {"read", {EAGAIN, EBADF, EFAULT, EINTR, EINVAL, EIO, EISDIR, ENXIO, EOVERFLOW}},
        {"unlink", {EACCES, EBUSY, EFAULT, EIO, EISDIR, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOTDIR, EPERM, EROFS}},
        {"rmdir", {EACCES, EBUSY, EFAULT, EINVAL, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOTDIR, ENOTEMPTY, EEXIST, EPERM, EROFS}},
        {"mkdir", {EACCES, EDQUOT, EEXIST, EFAULT, EINVAL, ELOOP, EMLINK, ENAMETOOLONG, ENOENT, ENOMEM, ENOSPC, ENOTDIR, EPERM, EROFS}},
        {"rename", {EACCES, EBUSY, EDQUOT, EFAULT, EINVAL, EISDIR, ELOOP, EMLINK, ENAMETOOLONG, ENOENT, ENOMEM, ENOSPC, ENOTDIR,
                    ENOTEMPTY, EEXIST, EPERM, EROFS, EXDEV}},
        {"link", {EACCES, EDQUOT, EEXIST, EFAULT, EIO, ELOOP, EMLINK, ENAMETOOLONG, ENOENT, ENOMEM, ENOSPC, ENOTDIR, EPERM, EROFS, EXDEV}},
        {"symlink", {EACCES, EDQUOT, EEXIST, EFAULT, EIO, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOSPC, ENOTDIR, EPERM, EROFS}},
        {"readlink", {EACCES, EBADF, EFAULT, EINVAL, EIO, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOTDIR}},
        {"opendir", {EACCES, EBADF, EMFILE, ENFILE, ENOENT, ENOMEM, ENOTDIR}},
    };
    return errors;
}

// The names of the workers' saves that the drive treats as temporary: kept on this computer, never uploaded
// ("name.tmp", "name.part"; "name.swp" is an ordinary name).
inline bool isTemporaryName(const std::string& name)
{
    return name.find(".tmp") != std::string::npos || name.ends_with(".part");
}
// Office documents: the drive uploads one only when it starts with a document header.
inline bool isOfficeName(const std::string& name)
{
    return name.ends_with(".docx") || name.ends_with(".xlsx") || name.ends_with(".pptx");
}
inline constexpr std::string_view kZipHeader{"PK\x03\x04", 4};
// Whether the cloud is never to get a file of that name and contents.
inline bool staysLocal(const std::string& path, const std::string& bytes)
{
    auto name = nameOf(path);
    return isTemporaryName(name) || (isOfficeName(name) && !bytes.starts_with(kZipHeader));
}

// Every call on the mount passes it; the faults close it (waiting for the calls in flight) while the daemon
// starts again. Thread-safe: all methods (m_mutex).
class WorkGate {
public:
    void enter()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_closed; });
        ++m_inFlight;
    }
    void leave()
    {
        {
            std::lock_guard lock(m_mutex);
            --m_inFlight;
        }
        m_changed.notify_all();
    }
    // False when calls were still in flight after the time-out (the gate is closed all the same).
    bool close(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        m_closed = true;
        return m_changed.wait_for(lock, timeout, [&] { return m_inFlight == 0; });
    }
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = false;
        }
        m_changed.notify_all();
    }

private:
    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed = false;
    int m_inFlight = 0;
};

// What the workers share. The fixture owns it and outlives the workers.
struct WorkShared {
    std::filesystem::path mount;
    std::string root;  // the run's folder, relative to the mount
    WorkModel model;
    WorkLog log;
    WorkGate gate;
    std::mutex sharedFolder;  // held for every call sequence in the shared folder: its model stays exact
    std::atomic<int> kills{0};         // counted before each kill -9
    std::atomic<bool> daemonDown{false};
    std::atomic<int> networkCuts{0};  // counted as each loss of the network begins
    std::atomic<bool> networkGone{false};  // from the network's loss until the drive is online again
    std::atomic<int> diskFills{0};         // counted as each filling of the data folder's disk begins
    std::atomic<bool> diskFull{false};     // from the filling of the data folder's disk until it has room
    std::atomic<bool> stopping{false};
    std::atomic<std::uint64_t> removals{0};  // acknowledged unlinks so far (a kill may follow one closely)
    std::mutex findingsMutex;
    std::vector<std::pair<std::size_t, std::string>> findings;  // guarded by findingsMutex: log entry, what

    void addFinding(std::size_t entry, std::string what)
    {
        std::lock_guard lock(findingsMutex);
        findings.emplace_back(entry, std::move(what));
    }
};

// Not thread-safe: one thread runs it.
class RandomizedWorker {
public:
    RandomizedWorker(WorkShared& shared, int index, std::uint64_t seed)
        : m_shared(shared), m_actor("w" + std::to_string(index)), m_own(shared.root + "/w" + std::to_string(index)),
          m_sharedFolder(shared.root + "/shared"), m_ownRandom(seed * 1000003 + static_cast<std::uint64_t>(index)),
          m_sharedRandom(seed * 1000003 + static_cast<std::uint64_t>(index) + 500)
    {
    }

    // Works until the deadline or the run stops.
    void work(std::chrono::steady_clock::time_point deadline)
    {
        while (std::chrono::steady_clock::now() < deadline && !m_shared.stopping)
            step();
    }

private:
    using Kind = Node::Kind;
    struct Outcome {
        int error = 0;
        std::string step;  // the call that failed
    };

    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(*m_random); }
    bool chance(double probability) { return std::uniform_real_distribution<double>(0, 1)(*m_random) < probability; }
    template <typename T>
    const T& pick(const std::vector<T>& items) { return items[static_cast<size_t>(uniform(0, static_cast<int>(items.size()) - 1))]; }
    void pause(int lowMs, int highMs)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(uniform(lowMs, highMs));
        while (std::chrono::steady_clock::now() < until && !m_shared.stopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A user's pace between two actions: mostly at once, sometimes about the upload's readiness delay.
    void thinkTime()
    {
        int roll = uniform(0, 99);
        if (roll < 60)
            pause(0, 150);
        else if (roll < 85)
            pause(300, 1500);
        else
            pause(2700, 3300);
    }

    std::filesystem::path onMount(const std::string& path) const { return m_shared.mount / path; }

    // Contents: an Office name starts with the document header unless `refused`.
    std::string contents(const std::string& path, size_t size, bool refused = false)
    {
        std::string bytes(size, '\0');
        std::mt19937_64 fill((*m_random)());
        for (size_t index = 0; index < size; index += 8) {
            auto word = fill();
            std::memcpy(bytes.data() + index, &word, std::min<size_t>(8, size - index));
        }
        if (isOfficeName(nameOf(path)) && !refused)
            bytes.replace(0, std::min(size, kZipHeader.size()), kZipHeader.substr(0, std::min(size, kZipHeader.size())));
        if (isOfficeName(nameOf(path)) && refused && size >= 2)
            bytes.replace(0, 2, "no");
        return bytes;
    }
    size_t randomSize()
    {
        int roll = uniform(0, 99);
        if (roll < 55)
            return static_cast<size_t>(uniform(1, 4096));
        if (roll < 85)
            return static_cast<size_t>(uniform(4097, 256 * 1024));
        if (roll < 96)
            return static_cast<size_t>(uniform(256 * 1024, 1024 * 1024));
        if (roll < 99)
            return static_cast<size_t>(uniform(1024 * 1024, 3 * 1024 * 1024));
        return static_cast<size_t>(uniform(3 * 1024 * 1024, 5 * 1024 * 1024));
    }

    // One call (or a short sequence of calls on one open file) through the gate, logged; checks the error.
    Outcome call(const std::string& text, std::vector<std::string> paths, const std::function<Outcome()>& run,
                 std::optional<std::uint64_t> written = std::nullopt)
    {
        m_shared.gate.enter();
        const int killsBefore = m_shared.kills;
        const bool downBefore = m_shared.daemonDown;
        const int cutsBefore = m_shared.networkCuts;
        const bool goneBefore = m_shared.networkGone;
        const int fillsBefore = m_shared.diskFills;
        const bool fullBefore = m_shared.diskFull;
        auto entry = m_shared.log.begin(m_actor, text, paths);
        Outcome outcome = run();
        m_shared.log.end(entry, outcome.error, outcome.step, outcome.error == 0 ? written : std::nullopt);
        const bool killWindow = downBefore || m_shared.daemonDown || m_shared.kills != killsBefore;
        const bool offlineWindow = goneBefore || m_shared.networkGone || m_shared.networkCuts != cutsBefore;
        const bool fullWindow = fullBefore || m_shared.diskFull || m_shared.diskFills != fillsBefore;
        m_shared.gate.leave();
        m_lastEntry = entry;
        m_lastOffline = offlineWindow && outcome.error != 0;
        if (outcome.error != 0) {
            // ENOTCONN: the daemon is gone; ECONNABORTED: the kernel ends the requests in flight at its end.
            const bool byTheKill = killWindow && (outcome.error == ENOTCONN || outcome.error == ECONNABORTED);
            // ENETUNREACH: a change outside the offline folders while the drive is offline (README.md).
            const bool byTheNetwork = offlineWindow && outcome.error == ENETUNREACH;
            // ENOSPC: a removal the drive could not record for its next start while its data folder's disk
            // was full (README.md).
            const bool byTheFullDisk = fullWindow && outcome.error == ENOSPC && (outcome.step == "unlink" || outcome.step == "rmdir");
            const auto& listed = manPageErrors().at(outcome.step);
            if (!byTheKill && !byTheNetwork && !byTheFullDisk && !listed.contains(outcome.error))
                m_shared.addFinding(entry, outcome.step + " answered " + std::strerror(outcome.error) +
                                               ", which neither its man page nor the drive's documentation lists");
        }
        return outcome;
    }
    static Outcome failed(const char* step) { return Outcome{errno, step}; }
    // Reads the whole file at `path` through the mount into `bytes`.
    Outcome readWhole(const std::string& path, std::string& bytes) const
    {
        int fd = ::open(onMount(path).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return failed("open");
        char buffer[64 * 1024];
        for (;;) {
            ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0) {
                Outcome failure = failed("read");
                ::close(fd);
                return failure;
            }
            if (got == 0)
                break;
            bytes.append(buffer, static_cast<size_t>(got));
        }
        ::close(fd);
        return Outcome{};
    }

    static Outcome writeAll(int fd, const std::string& bytes, off_t offset)
    {
        for (size_t done = 0; done < bytes.size();) {
            size_t piece = std::min<size_t>(bytes.size() - done, 1024 * 1024);
            ssize_t wrote = offset < 0 ? ::write(fd, bytes.data() + done, piece) : ::pwrite(fd, bytes.data() + done, piece, offset + static_cast<off_t>(done));
            if (wrote < 0)
                return failed("write");
            done += static_cast<size_t>(wrote);
        }
        return {};
    }
    // open, one write of `bytes` (at `offset`, or where the flags put it when negative), close.
    Outcome writeCall(const std::string& path, int flags, const std::string& bytes, off_t offset)
    {
        int fd = ::open(onMount(path).c_str(), flags | O_CLOEXEC, 0644);
        if (fd < 0)
            return failed("open");
        Outcome outcome = writeAll(fd, bytes, offset);
        if (::close(fd) != 0 && outcome.error == 0)
            outcome = failed("close");
        return outcome;
    }

    // The write calls, each settling the model on success and unsettling the path on failure.
    bool writeWhole(const std::string& path, const std::string& bytes, const char* what = "write")
    {
        auto outcome = call(std::string(what) + "(" + path + ", " + std::to_string(bytes.size()) + " bytes, O_TRUNC)", {path},
                            [&] { return writeCall(path, O_CREAT | O_WRONLY | O_TRUNC, bytes, -1); }, fingerprint(bytes));
        return settleWrite(path, outcome, bytes);
    }
    bool writeInPlace(const std::string& path, const std::string& before, const std::string& piece, off_t offset)
    {
        std::string after = before;
        if (after.size() < static_cast<size_t>(offset) + piece.size())
            after.resize(static_cast<size_t>(offset) + piece.size(), '\0');
        after.replace(static_cast<size_t>(offset), piece.size(), piece);
        auto outcome = call("rewrite in place(" + path + ", " + std::to_string(piece.size()) + " bytes at " + std::to_string(offset) + ")",
                            {path}, [&] { return writeCall(path, O_WRONLY, piece, offset); }, fingerprint(after));
        return settleWrite(path, outcome, after);
    }
    bool append(const std::string& path, const std::string& before, const std::string& piece)
    {
        auto outcome = call("append(" + path + ", " + std::to_string(piece.size()) + " bytes)", {path},
                            [&] { return writeCall(path, O_WRONLY | O_APPEND, piece, -1); }, fingerprint(before + piece));
        return settleWrite(path, outcome, before + piece);
    }
    bool settleWrite(const std::string& path, const Outcome& outcome, const std::string& bytes)
    {
        if (outcome.error == 0) {
            m_shared.model.put(path, Node{Kind::file, bytes, staysLocal(path, bytes)});
            return true;
        }
        m_shared.model.unsettle(path);
        return false;
    }

    bool renameCall(const std::string& from, const std::string& to)
    {
        const auto source = m_shared.model.node(from);
        auto outcome = call("rename(" + from + ", " + to + ")", {from, to},
                            [&] { return ::rename(onMount(from).c_str(), onMount(to).c_str()) == 0 ? Outcome{} : failed("rename"); });
        if (outcome.error == 0) {
            m_shared.model.rename(from, to);
            // A temporary file renamed to its final name is uploaded under it.
            if (auto moved = m_shared.model.node(to); moved && moved->kind == Kind::file)
                m_shared.model.put(to, Node{Kind::file, moved->bytes, staysLocal(to, moved->bytes)});
            return true;
        }
        if (outcome.error == ENOENT && source && !m_shared.model.isUnsettled(parentOf(to)))
            contradiction("rename", from + " was acknowledged as present");
        m_shared.model.unsettle(from);
        m_shared.model.unsettle(to);
        return false;
    }
    bool unlinkCall(const std::string& path)
    {
        const bool known = m_shared.model.node(path).has_value();
        auto outcome = call("unlink(" + path + ")", {path},
                            [&] { return ::unlink(onMount(path).c_str()) == 0 ? Outcome{} : failed("unlink"); });
        if (outcome.error == 0) {
            m_shared.model.remove(path);
            ++m_shared.removals;
            return true;
        }
        if (outcome.error == ENOENT && known)
            contradiction("unlink", path + " was acknowledged as present");
        m_shared.model.unsettle(path);
        return false;
    }
    bool mkdirCall(const std::string& path)
    {
        auto outcome = call("mkdir(" + path + ")", {path},
                            [&] { return ::mkdir(onMount(path).c_str(), 0755) == 0 ? Outcome{} : failed("mkdir"); });
        if (outcome.error == 0) {
            m_shared.model.put(path, Node{Kind::folder, {}, false});
            return true;
        }
        if (outcome.error == EEXIST)
            contradiction("mkdir", path + " was acknowledged as absent");
        m_shared.model.unsettle(path);
        return false;
    }
    bool rmdirCall(const std::string& path)
    {
        const bool knownEmpty = m_shared.model.isKnownEmptyFolder(path);
        const auto known = m_shared.model.children(path);
        auto outcome = call("rmdir(" + path + ")", {path},
                            [&] { return ::rmdir(onMount(path).c_str()) == 0 ? Outcome{} : failed("rmdir"); });
        if (outcome.error == 0) {
            if (!known.empty())
                contradiction("rmdir", path + " answered success while it held " + known.begin()->first + " (acknowledged)");
            m_shared.model.remove(path);
            return true;
        }
        if (outcome.error == ENOTEMPTY && !known.empty())
            return false;  // as expected: nothing changed
        if ((outcome.error == ENOTEMPTY || outcome.error == ENOENT) && knownEmpty)
            contradiction("rmdir", path + " was acknowledged as an empty folder");
        m_shared.model.unsettle(path);
        return false;
    }
    void contradiction(const std::string& step, const std::string& why)
    {
        // Offline the drive lists only the offline folders: what was there does not show until it is online.
        if (m_lastOffline)
            return;
        m_shared.addFinding(m_lastEntry, step + " answered " + std::strerror(m_shared.log.entries()[m_lastEntry].error) +
                                             " although " + why);
    }

    // Where to act: a place in the worker's own folder, or in the shared one (with its lock held).
    std::vector<std::string> foldersIn(const std::string& top) const
    {
        std::vector<std::string> folders{top};
        for (const auto& [name, node] : m_shared.model.children(top))
            if (node.kind == Kind::folder) {
                folders.push_back(top + "/" + name);
                for (const auto& [inner, innerNode] : m_shared.model.children(top + "/" + name))
                    if (innerNode.kind == Kind::folder)
                        folders.push_back(top + "/" + name + "/" + inner);
            }
        return folders;
    }
    std::vector<std::string> filesIn(const std::string& folder, bool withLocalOnly) const
    {
        std::vector<std::string> files;
        for (const auto& [name, node] : m_shared.model.children(folder))
            if (node.kind == Kind::file && (withLocalOnly || !node.localOnly))
                files.push_back(folder + "/" + name);
        return files;
    }
    // A name no acknowledged call left in the folder and no failed one touched.
    std::optional<std::string> freeName(const std::string& folder, const std::string& extension)
    {
        static const std::vector<std::string> kStems = {"a", "b", "c", "notes", "report", "data", "draft", "img", "log", "plan"};
        for (int attempt = 0; attempt < 12; ++attempt) {
            auto path = folder + "/" + pick(kStems) + std::to_string(uniform(0, 9)) + extension;
            if (!m_shared.model.node(path) && !m_shared.model.isUnsettled(path))
                return path;
        }
        return std::nullopt;
    }
    std::string randomExtension()
    {
        static const std::vector<std::string> kExtensions = {".txt", ".bin", ".csv", ".pdf", ".docx", ".xlsx", ".pptx", ".md"};
        return pick(kExtensions);
    }
    static std::string extensionOf(const std::string& path)
    {
        auto name = nameOf(path);
        auto dot = name.rfind('.');
        return dot == std::string::npos ? std::string() : name.substr(dot);
    }

    // One action of a program, chosen at random, in one place.
    void step()
    {
        m_random = &m_ownRandom;
        const bool inShared = chance(0.25);
        if (inShared)
            m_random = &m_sharedRandom;
        std::unique_lock<std::mutex> sharedLock;
        if (inShared)
            sharedLock = std::unique_lock(m_shared.sharedFolder);
        const std::string top = inShared ? m_sharedFolder : m_own;
        const auto folders = foldersIn(top);
        const std::string place = pick(folders);
        const auto files = filesIn(place, false);
        int roll = uniform(0, 99);
        if (roll < 14 || files.empty())
            create(place);
        else if (roll < 21)
            rewriteTruncating(pick(files));
        else if (roll < 27)
            rewriteInPlace(pick(files));
        else if (roll < 32)
            appendTo(pick(files));
        else if (roll < 42)
            saveThroughTemporaryName(pick(files));
        else if (roll < 50)
            twoSavesThenRename(place);
        else if (roll < 57)
            renameFile(pick(files), place);
        else if (roll < 61)
            moveBetweenFolders(pick(files), inShared, sharedLock);
        else if (roll < 68)
            unlinkCall(pick(files));
        else if (roll < 71)
            removeBurst(files);
        else if (roll < 75)
            makeFolder(top);
        else if (roll < 78)
            folderFilledAndEmptied(top);
        else if (roll < 81)
            renameFolder(top);
        else if (roll < 84)
            removeFolderTree(top);
        else if (roll < 86)
            hardLink(pick(files));
        else if (roll < 88)
            symbolicLink(place);
        else if (roll < 90)
            refusedDocument(place);
        else if (roll < 94)
            moveAsideAndBack(pick(files));
        else if (inShared && roll < 97)
            racingSaves(place);
        else
            readBack(pick(files));
        if (sharedLock)
            sharedLock.unlock();
        m_random = &m_ownRandom;
        thinkTime();
    }

    void create(const std::string& place)
    {
        if (auto path = freeName(place, randomExtension()))
            writeWhole(*path, contents(*path, randomSize()), "create");
    }
    void rewriteTruncating(const std::string& path) { writeWhole(path, contents(path, randomSize()), "rewrite"); }
    void rewriteInPlace(const std::string& path)
    {
        auto node = m_shared.model.node(path);
        if (!node)
            return;
        // The same size (a record updated in place) or a piece past the header.
        const size_t size = node->bytes.size();
        const off_t offset = size > 8 ? uniform(4, static_cast<int>(size) - 1) : static_cast<off_t>(size);
        const size_t length = chance(0.5) || size <= 8 ? static_cast<size_t>(uniform(1, 4096)) : size - static_cast<size_t>(offset);
        writeInPlace(path, node->bytes, contents("piece", length), offset);
    }
    void appendTo(const std::string& path)
    {
        if (auto node = m_shared.model.node(path))
            append(path, node->bytes, contents("piece", static_cast<size_t>(uniform(1, 64 * 1024))));
    }
    // An editor's save: the new version under a temporary name, then a rename over the file.
    void saveThroughTemporaryName(const std::string& path)
    {
        const auto folder = parentOf(path);
        const auto name = nameOf(path);
        const std::vector<std::string> temporaries = {path + ".tmp", folder + "/." + name + ".swp", path + ".part"};
        const auto temporary = pick(temporaries);
        if (m_shared.model.node(temporary) || m_shared.model.isUnsettled(temporary))
            return;
        if (writeWhole(temporary, contents(path, randomSize()), "save"))
            renameCall(temporary, path);
    }
    // A program that moves the file aside under a temporary name (which the drive keeps on this computer)
    // and then either puts it back, or writes the new version under the name and removes the moved-aside
    // copy. One call for the model: the name's end holds once all answered; a step that failed leaves both
    // names unsettled.
    void moveAsideAndBack(const std::string& path)
    {
        auto node = m_shared.model.node(path);
        if (!node)
            return;
        const std::vector<std::string> temporaries = {path + ".tmp", path + ".part"};
        const auto temporary = pick(temporaries);
        if (m_shared.model.node(temporary) || m_shared.model.isUnsettled(temporary))
            return;
        const bool putBack = chance(0.5);
        const std::string bytes = putBack ? node->bytes : contents(path, randomSize());
        const int asideMs = uniform(0, 3300);  // about the upload's readiness delay at times
        const std::string text = putBack ? "rename aside and back(" + path + " -> " + temporary + " -> " + path + ")"
                                         : "save beside a copy moved aside(" + path + " -> " + temporary + "; write " +
                                               std::to_string(bytes.size()) + " bytes to " + path + "; unlink " + temporary + ")";
        auto outcome = call(text, {path, temporary}, [&] {
            if (::rename(onMount(path).c_str(), onMount(temporary).c_str()) != 0)
                return failed("rename");
            pause(asideMs, asideMs);
            if (putBack)
                return ::rename(onMount(temporary).c_str(), onMount(path).c_str()) == 0 ? Outcome{} : failed("rename");
            if (auto written = writeCall(path, O_CREAT | O_WRONLY | O_TRUNC, bytes, -1); written.error != 0)
                return written;
            return ::unlink(onMount(temporary).c_str()) == 0 ? Outcome{} : failed("unlink");
        }, fingerprint(bytes));
        if (outcome.error == 0) {
            m_shared.model.put(path, Node{Kind::file, bytes, staysLocal(path, bytes)});
            m_shared.model.remove(temporary);
            return;
        }
        m_shared.model.unsettle(path);
        m_shared.model.unsettle(temporary);
    }
    // Two programs saving one file at the same moment, each through a temporary name of its own: both
    // renames over the name answer, in either order, so the file holds one of the two versions. A read
    // right after tells which (no other call in the shared folder comes between); the cloud must then get
    // that one.
    void racingSaves(const std::string& place)
    {
        auto existing = filesIn(place, false);
        std::optional<std::string> path;
        if (!existing.empty() && chance(0.5))
            path = pick(existing);
        else
            path = freeName(place, randomExtension());
        if (!path)
            return;
        const std::vector<std::string> temporaries = {*path + ".1.tmp", *path + ".2.tmp"};
        for (const auto& temporary : temporaries)
            if (m_shared.model.node(temporary) || m_shared.model.isUnsettled(temporary))
                return;
        std::vector<std::string> versions;
        for (const auto& temporary : temporaries) {
            versions.push_back(contents(*path, randomSize()));
            if (!writeWhole(temporary, versions.back(), "save"))
                return;
        }
        auto outcome = call("racing renames(" + temporaries[0] + ", " + temporaries[1] + " over " + *path + ")",
                            {temporaries[0], temporaries[1], *path}, [&] {
                                std::atomic<int> ready{0};
                                Outcome outcomes[2];
                                auto rename = [&](int index) {
                                    ++ready;
                                    while (ready < 2)
                                        std::this_thread::yield();
                                    if (::rename(onMount(temporaries[index]).c_str(), onMount(*path).c_str()) != 0)
                                        outcomes[index] = failed("rename");
                                };
                                std::thread other(rename, 1);
                                rename(0);
                                other.join();
                                return outcomes[0].error != 0 ? outcomes[0] : outcomes[1];
                            });
        if (outcome.error != 0) {
            for (const auto& temporary : temporaries)
                m_shared.model.unsettle(temporary);
            m_shared.model.unsettle(*path);
            return;
        }
        for (const auto& temporary : temporaries)
            m_shared.model.remove(temporary);
        m_shared.model.unsettle(*path);  // one of the two versions, until the read tells which
        std::string bytes;
        auto read = call("read(" + *path + ")", {*path}, [&] {
            return readWhole(*path, bytes);
        });
        if (read.error != 0)
            return;
        if (bytes != versions[0] && bytes != versions[1]) {
            m_shared.addFinding(m_lastEntry, "read " + std::to_string(bytes.size()) + " bytes, neither of the racing versions (" +
                                                 std::to_string(versions[0].size()) + " and " + std::to_string(versions[1].size()) +
                                                 " bytes)");
            return;
        }
        m_shared.model.put(*path, Node{Kind::file, bytes, staysLocal(*path, bytes)});
    }
    // Two saves of the same size within one second, then the file renamed about when the first save's upload
    // ends (the readiness delay): the second save must follow the rename.
    void twoSavesThenRename(const std::string& place)
    {
        const auto extension = randomExtension();
        auto path = freeName(place, extension);
        if (!path)
            return;
        const size_t size = static_cast<size_t>(uniform(1, 300 * 1024));
        if (!writeWhole(*path, contents(*path, size), "save"))
            return;
        pause(200, 1000);
        auto before = m_shared.model.node(*path);
        if (!before || !writeInPlace(*path, before->bytes, contents(*path, size), 0))
            return;
        pause(2000, 3000);
        auto over = filesIn(place, false);
        std::erase_if(over, [&](const std::string& file) { return file == *path || extensionOf(file) != extension; });
        if (!over.empty() && chance(0.3))
            renameCall(*path, pick(over));
        else if (auto target = freeName(place, extension))
            renameCall(*path, *target);
    }
    void renameFile(const std::string& path, const std::string& place)
    {
        auto over = filesIn(place, false);
        std::erase_if(over, [&](const std::string& file) { return file == path || extensionOf(file) != extensionOf(path); });
        if (!over.empty() && chance(0.35))
            renameCall(path, pick(over));
        else if (auto target = freeName(place, extensionOf(path)))
            renameCall(path, *target);
    }
    // Between the worker's own folder and the shared one (whose lock is held for either direction).
    void moveBetweenFolders(const std::string& path, bool inShared, std::unique_lock<std::mutex>& sharedLock)
    {
        if (!sharedLock)
            sharedLock = std::unique_lock(m_shared.sharedFolder);
        m_random = &m_sharedRandom;  // what it meets there depends on the others' timing
        const auto destination = pick(foldersIn(inShared ? m_own : m_sharedFolder));
        if (auto target = freeName(destination, extensionOf(path)))
            renameCall(path, *target);
    }
    // Removals in quick succession, as a program cleaning up does.
    void removeBurst(std::vector<std::string> files)
    {
        std::shuffle(files.begin(), files.end(), *m_random);
        files.resize(std::min<size_t>(files.size(), static_cast<size_t>(uniform(2, 6))));
        for (const auto& file : files) {
            unlinkCall(file);
            pause(50, 900);
        }
    }
    void makeFolder(const std::string& top)
    {
        const auto folders = foldersIn(top);
        const auto parent = pick(folders);
        if (std::count(parent.begin(), parent.end(), '/') - std::count(top.begin(), top.end(), '/') >= 2)
            return;
        if (auto path = freeName(parent, ""))
            mkdirCall(*path);
    }
    // A folder made, filled, and emptied and removed about when the uploads start (as git's rebase does).
    void folderFilledAndEmptied(const std::string& top)
    {
        auto folder = freeName(top, ".d");
        if (!folder || !mkdirCall(*folder))
            return;
        std::vector<std::string> written;
        for (int count = uniform(1, 14); count > 0; --count)
            if (auto path = freeName(*folder, ".txt"); path && writeWhole(*path, contents(*path, randomSize()), "create"))
                written.push_back(*path);
        pause(2700, 3300);
        for (const auto& path : written)
            unlinkCall(path);
        rmdirCall(*folder);
    }
    std::vector<std::string> subfolders(const std::string& top) const
    {
        auto folders = foldersIn(top);
        folders.erase(folders.begin());
        return folders;
    }
    void renameFolder(const std::string& top)
    {
        const auto folders = subfolders(top);
        if (folders.empty())
            return;
        const auto folder = pick(folders);
        if (auto target = freeName(parentOf(folder), extensionOf(folder)))
            renameCall(folder, *target);
    }
    // rm -rf: what the listing shows goes, deepest first, then the folder.
    void removeFolderTree(const std::string& top)
    {
        const auto folders = subfolders(top);
        if (folders.empty())
            return;
        removeTree(pick(folders));
    }
    void removeTree(const std::string& folder)
    {
        std::vector<std::pair<std::string, bool>> entries;  // name, is a folder
        auto outcome = call("opendir(" + folder + ")", {folder}, [&] {
            DIR* directory = ::opendir(onMount(folder).c_str());
            if (!directory)
                return failed("opendir");
            while (auto* entry = ::readdir(directory))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    entries.emplace_back(entry->d_name, entry->d_type == DT_DIR);
            ::closedir(directory);
            return Outcome{};
        });
        if (outcome.error != 0)
            return;
        for (const auto& [name, isFolder] : entries) {
            if (isFolder)
                removeTree(folder + "/" + name);
            else
                unlinkCall(folder + "/" + name);
        }
        rmdirCall(folder);
    }
    // Refused: the service keeps no hard links.
    void hardLink(const std::string& path)
    {
        auto target = freeName(parentOf(path), extensionOf(path));
        if (!target)
            return;
        auto outcome = call("link(" + path + ", " + *target + ")", {path, *target},
                            [&] { return ::link(onMount(path).c_str(), onMount(*target).c_str()) == 0 ? Outcome{} : failed("link"); });
        if (outcome.error == 0) {
            m_shared.addFinding(m_lastEntry, "link answered success; the drive refuses hard links in online folders (EPERM)");
            m_shared.model.unsettle(*target);
        } else if (outcome.error != EPERM) {
            m_shared.model.unsettle(*target);
        }
    }
    void symbolicLink(const std::string& place)
    {
        auto path = freeName(place, ".lnk");
        if (!path)
            return;
        const std::string target = "../target-" + std::to_string(uniform(0, 999));
        auto outcome = call("symlink(" + target + ", " + *path + ")", {*path},
                            [&] { return ::symlink(target.c_str(), onMount(*path).c_str()) == 0 ? Outcome{} : failed("symlink"); });
        if (outcome.error == 0)
            m_shared.model.put(*path, Node{Kind::link, target, true});
        else
            m_shared.model.unsettle(*path);
    }
    // An Office name without the document header: written and kept, never uploaded.
    void refusedDocument(const std::string& place)
    {
        static const std::vector<std::string> kOffice = {".docx", ".xlsx", ".pptx"};
        if (auto path = freeName(place, pick(kOffice)))
            writeWhole(*path, contents(*path, static_cast<size_t>(uniform(16, 8192)), true), "create");
    }
    // What the mount reads is what was acknowledged last.
    void readBack(const std::string& path)
    {
        auto expected = m_shared.model.node(path);
        if (!expected)
            return;
        std::string bytes;
        auto outcome = call("read(" + path + ")", {path}, [&] {
            return readWhole(path, bytes);
        });
        if (outcome.error == ENOENT)
            contradiction("open", path + " was acknowledged as present");
        else if (outcome.error == 0 && bytes != expected->bytes)
            m_shared.addFinding(m_lastEntry, "read " + std::to_string(bytes.size()) + " bytes (fingerprint " +
                                                 std::to_string(fingerprint(bytes)) + ") where the last acknowledged write left " +
                                                 std::to_string(expected->bytes.size()));
    }

    WorkShared& m_shared;
    const std::string m_actor;
    const std::string m_own;
    const std::string m_sharedFolder;
    // The steps in the worker's own folder draw from their own numbers, those in the shared folder (whose
    // state depends on the other workers' timing) from others: a seed's own-folder calls stay the same.
    std::mt19937_64 m_ownRandom;
    std::mt19937_64 m_sharedRandom;
    std::mt19937_64* m_random = &m_ownRandom;  // the current step's
    std::size_t m_lastEntry = 0;
    bool m_lastOffline = false;  // the last call failed while the network was gone
};

}  // namespace randomwork
