// A process in a mount namespace of its own, made after a volume was mounted: it holds a copy of every
// mount of the machine, as a program started with `unshare --mount --propagation private` does (a file
// manager run apart, a sandboxed or hardened service). The kernel keeps a FUSE volume's session alive for as
// long as such a copy exists, whatever is unmounted here. Needs the right to make mount namespaces (root,
// as the FUSE tests run). The holder ends with the object.
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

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
        return holder;
    }

    // Whether the holder runs in a mount namespace other than this process's, with a mount at `mountPoint`.
    bool holdsMountAt(const std::filesystem::path& mountPoint) const
    {
        const auto process = "/proc/" + std::to_string(m_process.pid());
        std::error_code error;
        auto own = std::filesystem::read_symlink("/proc/self/ns/mnt", error);
        auto its = std::filesystem::read_symlink(process + "/ns/mnt", error);
        if (error || its == own)
            return false;  // unshare has not made its namespace yet
        std::ifstream table(process + "/mountinfo");
        for (std::string line; std::getline(table, line);) {
            std::istringstream fields(line);
            std::string id, parent, device, root, point;
            if (fields >> id >> parent >> device >> root >> point && unescaped(point) == mountPoint.string())
                return true;
        }
        return false;
    }

    bool isRunning() { return m_process.isRunning(); }
    // Ends the holder now (the volume's last copy goes with it).
    void end() { m_process.kill(SIGKILL); }

private:
    MountNamespaceHolder() = default;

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
