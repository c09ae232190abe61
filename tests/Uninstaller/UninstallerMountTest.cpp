// The uninstaller and the drives still mounted: a real FUSE volume (subtype orvanefs) in the private home
// is unmounted by the real OrvaneUninstaller, whose home it lies in; the volume's own folder is kept.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "Platform/FileSystem/PosixError.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/FuseMount/FuseMount.h"

namespace {

// A volume with an empty root folder and nothing else.
class EmptyVolume final : public DKFuseDelegateProtocol {
public:
    // Requests that would change the volume are turned down with EROFS, as a read-only file system
    // does. The lookups further down answer for a folder that holds nothing.
    Status moveItemAtPath(const std::string&, const std::string&, FuseMoveOptions) override { return refused(); }
    Status removeDirectoryAtPath(const std::string&) override { return refused(); }
    Status removeItemAtPath(const std::string&) override { return refused(); }
    Status createDirectoryAtPath(const std::string&, const FuseSetAttributes&) override { return refused(); }
    Expected<UserData> createFileAtPath(const std::string&, const FuseSetAttributes&, int) override { return makeUnexpected(posixError(EROFS)); }
    Status linkItemAtPath(const std::string&, const std::string&) override { return refused(); }
    Status createSymbolicLinkAtPath(const std::string&, const std::string&) override { return refused(); }
    // EINVAL is what readlink reports for an item that is not a symbolic link, and this volume has
    // none.
    Expected<std::string> destinationOfSymbolicLinkAtPath(const std::string&) override { return makeUnexpected(posixError(EINVAL)); }
    Expected<UserData> openFileAtPath(const std::string&, int) override { return makeUnexpected(posixError(ENOENT)); }
    // Nothing to release, since neither opening nor creating a file succeeds.
    void releaseFileAtPath(const std::string&, const UserData&) override {}
    // Zero bytes read means the end of the file.
    Expected<std::size_t> readFileAtPath(const std::string&, const UserData&, char*, std::size_t, off_t) override { return 0; }
    Expected<std::size_t> writeFileAtPath(const std::string&, const UserData&, const char*, std::size_t, off_t) override
    {
        return makeUnexpected(posixError(EROFS));
    }
    Expected<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string&) override { return std::vector<std::string>{}; }
    Status setAttributes(const FuseSetAttributes&, const std::string&, const UserData&) override { return refused(); }
    // Only "/" exists. The kernel needs the root's attributes to treat the volume as a folder; for
    // other paths ENOENT says there is no such item.
    Expected<FuseItemAttributes> attributesOfItemAtPath(const std::string& path, const UserData&) override
    {
        if (path != "/")
            return makeUnexpected(posixError(ENOENT));
        FuseItemAttributes root;
        root.type = FuseItemType::directory;
        root.permissions = 0755;
        // By Unix custom an empty directory counts two links: its name in the parent and its own
        // "." entry.
        root.linkCount = 2;
        return root;
    }
    Expected<FuseVolumeAttributes> attributesOfFileSystemForPath(const std::string&) override { return FuseVolumeAttributes{}; }
    Expected<std::vector<std::string>> extendedAttributesOfItemAtPath(const std::string&) override { return std::vector<std::string>{}; }
    Expected<std::string> valueOfExtendedAttribute(const std::string&, const std::string&, std::uint32_t) override
    {
        // ENODATA is the Linux code for an extended attribute that is not there, as distinct from
        // a missing file.
        return makeUnexpected(posixError(ENODATA));
    }
    Status setExtendedAttribute(const std::string&, const std::string&, const std::string&, std::uint32_t, FuseXattrOptions) override
    {
        return refused();
    }
    Status removeExtendedAttribute(const std::string&, const std::string&) override { return makeUnexpected(posixError(ENODATA)); }

private:
    static Status refused() { return makeUnexpected(posixError(EROFS)); }
};

// A mounted volume has a device number of its own, so a folder whose st_dev differs from its
// parent's is a mount point. When either stat fails the answer is false, so a path that does not
// exist counts as not mounted.
bool isMountPoint(const std::filesystem::path& path)
{
    struct stat self {};
    struct stat parent {};
    return ::stat(path.c_str(), &self) == 0 && ::stat(path.parent_path().c_str(), &parent) == 0 && self.st_dev != parent.st_dev;
}

}  // namespace

TEST(OrvaneUninstaller, UnmountsTheDrivesMountedInItsHome)
{
    auto mounted = FuseMount::mount(std::make_shared<EmptyVolume>());
    if (!mounted)
        GTEST_SKIP() << "no FUSE here: " << mounted.error().description();
    // The first star opens the Expected and the second the pointer in it. The mount stays owned by
    // the variable above, so this reference holds until the test ends.
    auto& mount = **mounted;
    ASSERT_TRUE(isMountPoint(mount.path()));
    // The mount's own private folder is the uninstaller's home: the volume is a drive mounted in it.
    auto home = mount.path().parent_path();
    auto install = home / "install";
    // What the test puts in the mount's private folder goes before the mount does, which then removes the
    // folder itself (it removes only an empty one).
    struct Leftovers {
        // The struct is declared after the mount, and locals are destroyed in reverse order, so
        // this clean-up runs first, also when an ASSERT leaves the test early.
        std::filesystem::path install, output;
        ~Leftovers()
        {
            // The overloads taking an error code do not throw on file system errors, which matters
            // in a destructor; a leftover that cannot be removed is passed over.
            std::error_code ignored;
            std::filesystem::remove_all(install, ignored);
            std::filesystem::remove(output, ignored);
        }
    } leftovers{install, home / "uninstaller.out"};
    std::filesystem::create_directories(install);
    // The program runs from a copy in the private home, so whatever it does to its own folder does
    // not touch the build's binary.
    std::filesystem::copy_file(ORVANE_UNINSTALLER_PATH, install / "OrvaneUninstaller");
    // HOME names the folder the volume is mounted in, which makes the volume one of the drives
    // below the home folder. TMPDIR points there too, so temporary files stay in the private
    // folder.
    std::vector<std::string> environment = {"HOME=" + home.string(), "TMPDIR=" + home.string(), "PATH=/usr/bin:/bin"};
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})  // the sanitizer builds' settings
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    ChildProcess uninstaller;
    auto output = home / "uninstaller.out";
    ASSERT_TRUE(uninstaller.start((install / "OrvaneUninstaller").string(), {"--yes"}, environment, output));
    // The output is read only after this wait, when the program has written what it had to say;
    // the text is added to the failure messages below.
    auto status = uninstaller.waitForExit(std::chrono::seconds(60));
    std::ifstream file(output);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("Removed: mount " + mount.path().string()), std::string::npos) << text;
    // The end of the session is awaited separately, since it need not coincide with the end of the
    // uninstaller's process.
    EXPECT_TRUE(mount.waitUntilUnmounted(std::chrono::seconds(20))) << "the volume's session ended";
    EXPECT_FALSE(isMountPoint(mount.path()));
    // Unmounting must take away the volume alone: the folder it was mounted on is still there and
    // is a plain folder again.
    EXPECT_TRUE(std::filesystem::is_directory(mount.path())) << "the mount point folder is the user's";
}
