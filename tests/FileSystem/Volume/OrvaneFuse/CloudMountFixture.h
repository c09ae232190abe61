// The cloud file system through the kernel: a cloud virtual file system mounted as the volume's only file
// system, with the routing delegate, over the fake cloud of CloudFSFixture.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/FileSystem/Volume/OrvaneFuse/CloudFSFixture.h"

#include "FileSystem/Volume/VFS/DKOrvaneVFS.h"
#include "FileSystem/Volume/VFS/DKOrvaneVFSManager.h"
#include "tests/support/FuseMount/FuseMount.h"

class CloudMountFixture : public CloudFSFixture {
protected:
    void TearDown() override
    {
        unmountCloudVFS();
        CloudFSFixture::TearDown();
    }
    // Mounts `cloudVFS`, or a cloud virtual file system over the fixture's cloud file system when none;
    // `front` (as the daemon's desktop-sync side) is routed first when given.
    void mountCloudVFS(std::shared_ptr<DKCloudVFS> cloudVFS = nullptr, std::shared_ptr<DKOrvaneVFSProtocol> front = nullptr)
    {
        m_cloudVFS = cloudVFS ? std::move(cloudVFS)
                              : std::make_shared<DKCloudVFS>(m_fuse, nullptr, m_uploading, DKCloudVFS::ConnectionStatus{},
                                                             "/", m_dir / ".Sync");
        auto manager = std::make_shared<DKOrvaneVFSManager>();
        if (front)
            manager->registerVFS(front);
        manager->registerVFS(m_cloudVFS);
        auto delegate = std::make_shared<DKOrvaneVFS>(manager, nullptr, nullptr, [] { return std::string("/"); },
                                                      [](const std::string&) {});
        auto mounted = FuseMount::mount(delegate);
        ASSERT_TRUE(mounted) << mounted.error().message;
        m_mount = std::move(*mounted);
    }
    // Unmounts (when mounted) and lets the virtual file system go; the file systems it used may go after.
    void unmountCloudVFS()
    {
        m_mount.reset();
        m_cloudVFS.reset();
    }
    std::string at(const std::string& relative) const { return (m_mount->path() / relative).string(); }
    // The folder's names through the mount, sorted, with the error number that opening or reading it
    // failed with (0 when none).
    std::pair<int, std::vector<std::string>> listMounted(const std::string& relative) const
    {
        DIR* folder = ::opendir(at(relative).c_str());
        if (!folder)
            return {errno, {}};
        std::vector<std::string> names;
        errno = 0;
        while (auto* entry = ::readdir(folder))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        const int failure = errno;
        ::closedir(folder);
        std::sort(names.begin(), names.end());
        return {failure, names};
    }

    std::shared_ptr<DKCloudVFS> m_cloudVFS;
    std::unique_ptr<FuseMount> m_mount;
};
