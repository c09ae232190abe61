// A small tmpfs mounted on a fresh folder for one test (or an ext4 loop image on a given folder), which the
// test fills up and frees again: stores meet a real full disk (ENOSPC from the kernel) instead of a stand-in. Mounting needs root (or a user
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
#include <cstdlib>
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
    enum class Kind {
        memory,  // tmpfs: folders and the first bytes of a file cost no block
        blocks,  // ext4 on a loop image without reserved blocks: every folder and file takes blocks, as on a disk
    };
    // A disk of `bytes` over an existing empty folder, which stays when the disk goes; none when it cannot
    // be mounted. A block disk's image lies beside the folder ("<folder>.img") and goes with the disk.
    static std::unique_ptr<SmallDisk> mountOn(const std::filesystem::path& folder, std::uint64_t bytes, Kind kind = Kind::memory)
    {
        if (kind == Kind::memory) {
            const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
            if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
                return nullptr;
        } else {
            // The paths are the test's own temporary folders (no quote in them).
            const auto image = folder.string() + ".img";
            const std::string commands = "truncate -s " + std::to_string(bytes) + " '" + image + "' && mkfs.ext4 -q -m 0 '" + image +
                                         "' && mount -o loop,nosuid,nodev '" + image + "' '" + folder.string() + "' 2>/dev/null";
            if (std::system(commands.c_str()) != 0) {
                ::unlink(image.c_str());
                return nullptr;
            }
        }
        auto disk = std::unique_ptr<SmallDisk>(new SmallDisk(folder));
        disk->m_keepFolder = true;
        if (kind == Kind::blocks)
            disk->m_image = folder.string() + ".img";
        return disk;
    }
    ~SmallDisk()
    {
        // Detached even while a descriptor is still open in it: the memory goes with the last one.
        ::umount2(m_path.c_str(), MNT_DETACH);
        if (!m_keepFolder)
            ::rmdir(m_path.c_str());
        if (!m_image.empty())
            ::unlink(m_image.c_str());  // the loop device lets go of it when the detached mount ends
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
    bool m_keepFolder = false;
    std::string m_image;  // a block disk's image
};
