// A small tmpfs mounted on a fresh folder for one test, which the test fills up and frees again: stores
// meet a real full disk (ENOSPC from the kernel) instead of a stand-in. Mounting needs root (or a user
// namespace that may mount); without it mount() answers none and the test skips. The file system is
// detached when the object goes, also when the test fails, and the folder removed.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <stdlib.h>

// Not thread-safe; one owner.
class SmallDisk {
public:
    // A tmpfs of `bytes` on a fresh folder under /tmp; none when it cannot be mounted.
    static std::unique_ptr<SmallDisk> mount(std::uint64_t bytes, const std::string& prefix = "orvane-disk")
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return nullptr;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", pattern.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            ::rmdir(pattern.c_str());
            return nullptr;
        }
        return std::unique_ptr<SmallDisk>(new SmallDisk(pattern));
    }
    ~SmallDisk()
    {
        // Detached even while a descriptor is still open in it: the memory goes with the last one.
        ::umount2(m_path.c_str(), MNT_DETACH);
        ::rmdir(m_path.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

    // Bytes the disk still takes.
    std::uint64_t available() const
    {
        struct statvfs status {};
        if (::statvfs(m_path.c_str(), &status) != 0)
            return 0;
        return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
    }
    // Takes the free space with a filler file until at most `leave` bytes are left (the filler grows by
    // whole blocks). Returns false when the filler could not be written.
    bool fill(std::uint64_t leave = 0)
    {
        int descriptor = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (descriptor < 0)
            return false;
        static const std::string block(4096, 'f');
        bool written = true;
        while (available() > leave) {
            const auto want = std::min<std::uint64_t>(block.size(), available() - leave);
            if (::write(descriptor, block.data(), static_cast<size_t>(want)) < 0) {
                written = errno == ENOSPC;
                break;
            }
        }
        ::close(descriptor);
        return written;
    }
    // Gives the filler's space back.
    void free() { ::unlink(filler().c_str()); }

private:
    explicit SmallDisk(std::filesystem::path path) : m_path(std::move(path)) {}
    std::filesystem::path filler() const { return m_path / ".filler"; }

    std::filesystem::path m_path;
};
