// A process in a mount namespace of its own, made after a volume was mounted: it holds a copy of the
// volume's mount, as a program started with `unshare --mount --propagation private` does (a file manager
// run apart, a sandboxed or hardened service). The kernel keeps a FUSE volume's session alive for as long as
// such a copy exists, whatever is unmounted here. Of the machine's mounts the copy keeps only the test's own
// and those it lies in: the others (other tests' and other runs' drives among them) are detached in the
// namespace, so that the holder keeps no other volume alive. Needs the right to make and enter mount
// namespaces (root, as the FUSE tests run). The holder ends with the object.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcesses.h"
#include "tests/support/WaitFor.h"

// Not thread-safe: one owner (the test).
class MountNamespaceHolder {
public:
    // Far longer than any test waits for the volume to end: while it runs, only the holder keeps the
    // volume's session alive.
    static constexpr std::chrono::seconds kHoldFor{600};

    // Starts the holder and waits (bounded) until its namespace holds the mount at `mountPoint`; none when
    // it could not be made (no unshare, no right to make a namespace). `log`: the holder's output.
    static std::unique_ptr<MountNamespaceHolder> hold(const std::filesystem::path& mountPoint, const std::filesystem::path& log)
    {
        auto holder = std::unique_ptr<MountNamespaceHolder>(new MountNamespaceHolder);
        if (!holder->m_process.start("/usr/bin/unshare",
                                     {"--mount", "--propagation", "private", "sleep", std::to_string(kHoldFor.count())},
                                     {"PATH=/usr/bin:/bin"}, log))
            return nullptr;
        if (!waitFor([&] { return holder->holdsMountAt(mountPoint); }, std::chrono::seconds(30), std::chrono::milliseconds(20)))
            return nullptr;
        // The others are detached the deepest first (a mount inside another goes before it), in the
        // holder's namespace only: its mounts propagate nowhere.
        auto others = holder->mountPointsOutside(mountPoint);
        std::sort(others.begin(), others.end(), [](const std::string& left, const std::string& right) {
            return std::count(left.begin(), left.end(), '/') > std::count(right.begin(), right.end(), '/');
        });
        if (!others.empty()) {
            // One umount for all, started before any goes (a program's own folder may be among them); one
            // that cannot go is left.
            std::vector<std::string> arguments{"--target", std::to_string(holder->m_process.pid()), "--mount", "--",
                                               "/usr/bin/umount", "--lazy"};
            arguments.insert(arguments.end(), others.begin(), others.end());
            ChildProcess detach;
            if (!detach.start("/usr/bin/nsenter", arguments, {"PATH=/usr/bin:/bin"}, ChildProcess::Files{log, std::nullopt, std::nullopt, true}) ||
                !detach.waitForExit(std::chrono::seconds(30)))
                return nullptr;
        }
        if (!holder->holdsMountAt(mountPoint))
            return nullptr;
        return holder;
    }

    // The mount points of the holder's namespace other than `mountPoint` and the mounts it lies in.
    std::vector<std::string> mountPointsOutside(const std::filesystem::path& mountPoint) const
    {
        const std::string own = mountPoint.string();
        std::vector<std::string> points;
        for (const auto& point : mountPoints())
            if (point != own && point != "/" && !own.starts_with(point + "/"))
                points.push_back(point);
        return points;
    }

    // Whether the holder runs in a mount namespace other than this process's, with a mount at `mountPoint`.
    bool holdsMountAt(const std::filesystem::path& mountPoint) const
    {
        auto points = mountPoints();
        return std::find(points.begin(), points.end(), mountPoint.string()) != points.end();
    }

    bool isRunning() { return m_process.isRunning(); }
    // Ends the holder now (the volume's last copy goes with it).
    void end() { m_process.kill(SIGKILL); }

private:
    MountNamespaceHolder() = default;

    // The mount points of the holder's namespace, in its table's order; none while unshare has not made
    // the namespace yet.
    std::vector<std::string> mountPoints() const
    {
        const auto process = "/proc/" + std::to_string(m_process.pid());
        std::error_code error;
        auto own = std::filesystem::read_symlink("/proc/self/ns/mnt", error);
        auto its = std::filesystem::read_symlink(process + "/ns/mnt", error);
        if (error || its == own)
            return {};
        std::vector<std::string> points;
        std::ifstream table(process + "/mountinfo");
        for (std::string line; std::getline(table, line);) {
            std::istringstream fields(line);
            std::string id, parent, device, root, point;
            if (fields >> id >> parent >> device >> root >> point)
                points.push_back(unescaped(point));
        }
        return points;
    }

    // A mount point of the table with its octal escapes (space, tab, newline, backslash) undone.
    static std::string unescaped(const std::string& field)
    {
        std::string text;
        for (std::size_t index = 0; index < field.size(); ++index) {
            if (field[index] == '\\' && index + 3 < field.size()) {
                text.push_back(static_cast<char>(std::stoi(field.substr(index + 1, 3), nullptr, 8)));
                index += 3;
            } else {
                text.push_back(field[index]);
            }
        }
        return text;
    }

    ChildProcess m_process;
};
