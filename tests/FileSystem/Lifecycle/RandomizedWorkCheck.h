// The randomized work's check of what the mount and the cloud's folder hold against the model of what the
// drive acknowledged (RandomizedWorkModel.h), and the report of the calls and faults that led to a
// difference: shared by the randomized tests that run the daemon alone and those that run it under the
// application.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/FileSystem/Lifecycle/RandomizedWorker.h"
#include "tests/FileSystem/Lifecycle/RandomizedWorkModel.h"

namespace randomwork {

inline std::string errorName(int error)
{
    if (error == 0)
        return "0";
    const char* text = strerrordesc_np(error);
    return std::string(text ? text : "?") + " (" + std::to_string(error) + ")";
}

// What the mount or the cloud's folder shows at one path.
struct Seen {
    Node::Kind kind = Node::Kind::file;
    std::string bytes;
    int error = 0;  // a name listed that does not answer lstat() (or reads)
};

// The file's bytes; none, with the error, when it cannot be read.
inline std::optional<std::string> readAll(const std::filesystem::path& path, int& error)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            error = errno;
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return bytes;
}

// Every name below `folder` (relative to `base`), as lstat() and a read show it.
inline void walk(const std::filesystem::path& base, const std::string& folder, std::map<std::string, Seen>& seen)
{
    DIR* directory = ::opendir((base / folder).c_str());
    if (!directory) {
        seen[folder].error = errno;
        return;
    }
    std::vector<std::string> names;
    while (auto* entry = ::readdir(directory))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    ::closedir(directory);
    for (const auto& name : names) {
        const std::string path = folder + "/" + name;
        struct stat status {};
        Seen item;
        if (::lstat((base / path).c_str(), &status) != 0) {
            item.error = errno;
        } else if (S_ISDIR(status.st_mode)) {
            item.kind = Node::Kind::folder;
            seen[path] = item;
            walk(base, path, seen);
            continue;
        } else if (S_ISLNK(status.st_mode)) {
            item.kind = Node::Kind::link;
            char target[4096];
            auto length = ::readlink((base / path).c_str(), target, sizeof target);
            item.bytes = length < 0 ? std::string() : std::string(target, static_cast<size_t>(length));
        } else if (auto bytes = readAll(base / path, item.error)) {
            item.bytes = std::move(*bytes);
        }
        seen[path] = std::move(item);
    }
}

// The log entry whose write left these bytes, to name a version.
inline std::string versionOf(const WorkShared& shared, const std::string& bytes)
{
    auto print = fingerprint(bytes);
    std::string found;
    for (const auto& entry : shared.log.entries())
        if (entry.written == print)
            found = " (as left by #" + std::to_string(entry.number) + ")";
    return std::to_string(bytes.size()) + " bytes" + (found.empty() ? std::string(" (no acknowledged version)") : found);
}

// What the mount or the cloud's folder holds below `root` that the model does not, or lacks: path -> what.
inline std::map<std::string, std::string> differences(const WorkShared& shared, const std::filesystem::path& mountPath,
                                                      const std::filesystem::path& cloudFolder, const std::string& root)
{
    const auto model = shared.model.snapshot();
    std::map<std::string, Seen> mount, cloud;
    walk(mountPath, root, mount);
    walk(cloudFolder, root, cloud);
    std::map<std::string, std::string> wrong;
    auto compare = [&](const char* where, const std::map<std::string, Seen>& seen, const std::string& path, const Node& node,
                       bool shouldHold) {
        auto found = seen.find(path);
        if (!shouldHold) {
            if (found != seen.end())
                wrong[path] += std::string(where) + " holds it, which never goes there; ";
            return;
        }
        if (found == seen.end())
            wrong[path] += std::string(where) + " lacks it; ";
        else if (found->second.error != 0)
            wrong[path] += std::string(where) + " lists it but answers " + errorName(found->second.error) + "; ";
        else if (found->second.kind != node.kind)
            wrong[path] += std::string(where) + " holds another kind of item; ";
        else if (found->second.bytes != node.bytes)
            wrong[path] += std::string(where) + " holds " + versionOf(shared, found->second.bytes) + " where " + versionOf(shared, node.bytes) +
                           " was acknowledged; ";
    };
    for (const auto& [path, node] : model.nodes) {
        if (!isAtOrBelow(path, root) || path == root)
            continue;
        compare("the mount", mount, path, node, true);
        compare("the cloud", cloud, path, node, !node.localOnly);
    }
    for (const auto& path : model.gone) {
        if (!isAtOrBelow(path, root))
            continue;
        if (mount.contains(path))
            wrong[path] += "the mount holds it after its acknowledged removal or rename; ";
        if (cloud.contains(path))
            wrong[path] += "the cloud holds it after its acknowledged removal or rename; ";
    }
    using Side = std::pair<const char*, const std::map<std::string, Seen>*>;
    for (const auto& [where, seen] : {Side{"the mount", &mount}, Side{"the cloud", &cloud}})
        for (const auto& [path, item] : *seen) {
            const bool known = model.nodes.contains(path) || model.gone.contains(path);
            if (item.error != 0 && !model.nodes.contains(path))
                wrong[path] += std::string(where) + " lists it but answers " + errorName(item.error) + "; ";
            else if (!known && !WorkModel::isUnsettledIn(model, path))
                wrong[path] += std::string(where) + " holds it (" +
                               (item.kind == Node::Kind::folder ? std::string("a folder") : versionOf(shared, item.bytes)) +
                               "), which no acknowledged call left; ";
        }
    return wrong;
}

// One call or fault of the log, as the report prints it.
inline std::string describe(const WorkShared& shared, const WorkLog::Entry& entry)
{
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(3);
    line << "#" << entry.number << " +" << shared.log.secondsSinceStart(entry.began) << "s " << entry.actor << " " << entry.text;
    if (entry.actor != "faults" && entry.actor != "check") {
        line << " = " << (entry.error == 0 ? std::string("0") : entry.failedStep + ": " + errorName(entry.error));
        if (entry.answered)
            line << " (answered +" << shared.log.secondsSinceStart(*entry.answered) << "s)";
        else
            line << " (no answer)";
    }
    return line.str();
}

// The calls and faults that touched the wrong names, following renames back to where the items came from.
inline std::string window(const WorkShared& shared, const std::set<std::string>& wrongPaths, std::set<std::string>& actors)
{
    auto entries = shared.log.entries();
    std::set<std::string> lineage = wrongPaths;
    auto related = [&](const std::string& path) {
        for (const auto& name : lineage)
            if (isAtOrBelow(path, name) || isAtOrBelow(name, path))
                return true;
        return false;
    };
    std::vector<bool> shown(entries.size(), false);
    for (size_t index = entries.size(); index-- > 0;) {
        const auto& entry = entries[index];
        if (entry.actor == "faults") {
            shown[index] = true;
            continue;
        }
        bool touches = false;
        for (const auto& path : entry.paths)
            touches = touches || related(path);
        if (!touches)
            continue;
        shown[index] = true;
        actors.insert(entry.actor);
        if (entry.paths.size() == 2 && entry.text.starts_with("rename(")) {
            const auto& [from, to] = std::pair(entry.paths[0], entry.paths[1]);
            for (const auto& name : std::set<std::string>(lineage))
                if (isAtOrBelow(name, to))
                    lineage.insert(from + name.substr(to.size()));
        }
    }
    std::string text;
    for (size_t index = 0; index < entries.size(); ++index)
        if (shown[index])
            text += describe(shared, entries[index]) + "\n";
    return text;
}

// Makes one seed's folders through the mount (the run's own "Docs/run-<seed>", its shared folder and one
// per worker), puts them in the model and starts the workers until `deadline`, into `threads`. The error
// when a folder could not be made (no worker started then).
inline std::string startSeedsWork(WorkShared& shared, std::uint64_t seed, int workers,
                                  std::chrono::steady_clock::time_point deadline, std::vector<std::thread>& threads)
{
    shared.root = "Docs/run-" + std::to_string(seed);
    const std::string root = shared.root;
    std::vector<std::string> folders = {root, root + "/shared"};
    for (int index = 0; index < workers; ++index)
        folders.push_back(root + "/w" + std::to_string(index));
    for (const auto& folder : folders) {
        if (::mkdir((shared.mount / folder).c_str(), 0755) != 0)
            return "the run's folder " + folder + " could not be made: " + errorName(errno);
        shared.model.put(folder, Node{Node::Kind::folder, {}, false});
    }
    for (int index = 0; index < workers; ++index)
        threads.emplace_back([&shared, index, seed, deadline] { RandomizedWorker(shared, index, seed).work(deadline); });
    return {};
}

// The report of a drive that did not go idle within `bound` after the work: the upload hand-offs still
// noted (their paths go to `wrongPaths`, relative to the mount) and the count of removals pending.
inline std::string notIdleReport(const std::set<std::string>& handOffs, std::size_t pendingDeletes,
                                 std::chrono::seconds bound, std::set<std::string>& wrongPaths)
{
    std::string journal;
    for (const auto& path : handOffs) {
        journal += " " + path;
        wrongPaths.insert(std::filesystem::path(path).relative_path().string());
    }
    return "  the drive was not idle " + std::to_string(bound.count()) + " s after the work (the upload hand-offs of" +
           journal + "; " + std::to_string(pendingDeletes) + " removals pending)\n";
}

}  // namespace randomwork
