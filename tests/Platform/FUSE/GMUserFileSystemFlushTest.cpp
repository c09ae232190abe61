// The FUSE host's flush through the kernel: every close(2) of a descriptor reaches the delegate with the
// open's own per-open object (duplicates included) before close() returns, the release comes only with
// the last descriptor, and a flush error is what close() answers.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/FUSE/GMUserFileSystem.h"
#include "tests/support/FuseMount/FuseMount.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace std::chrono_literals;

// The code in this error domain is the errno that the calling program gets to see.
Error posix(int code) { return Error{"NSPOSIXErrorDomain", code, "test"}; }

// The per-open object: each open or create makes a new one, so its address identifies the open
// even when two opens share a path.
struct FlushedOpen : FuseUserData {
    std::string path;
};

// Files of the root folder in memory; records flushes and releases with the per-open object they carried.
class FlushRecordingDelegate : public DKFuseDelegateProtocol {
public:
    struct Call {
        std::string path;
        // Serves only for comparing addresses. It owns nothing, and the object may be gone once
        // its open is released, so it must not be dereferenced.
        const FuseUserData* userData;
    };
    // Guards the four containers below, which the host's calls fill while the test's thread reads
    // them.
    std::mutex mutex;
    std::map<std::string, std::string> files;
    std::vector<Call> flushes;
    std::vector<Call> releases;
    // One entry for each successful open or create, in that order; the tests match flushes and
    // releases to opens by index here.
    std::vector<const FuseUserData*> opened;

    Status flushFileAtPath(const std::string& p, const UserData& u) override
    {
        std::lock_guard lock(mutex);
        // Recorded before the answer is chosen, so a flush that fails is counted as well.
        flushes.push_back({p, u.get()});
        if (p == "/failing")
            return makeUnexpected(posix(EIO));
        return {};
    }
    void releaseFileAtPath(const std::string& p, const UserData& u) override
    {
        std::lock_guard lock(mutex);
        releases.push_back({p, u.get()});
    }
    Expected<UserData> createFileAtPath(const std::string& p, const FuseSetAttributes&, int) override
    {
        std::lock_guard lock(mutex);
        // Adds an empty file when the name is new; existing contents would stay as they are.
        files[p];
        return madeOpen(p);
    }
    Expected<UserData> openFileAtPath(const std::string& p, int) override
    {
        std::lock_guard lock(mutex);
        // A refused open leaves no entry in opened, which keeps the indexes in step with the opens
        // that succeeded.
        if (!files.count(p))
            return makeUnexpected(posix(ENOENT));
        return madeOpen(p);
    }
    Expected<std::size_t> writeFileAtPath(const std::string&, const UserData& u, const char* b, std::size_t n,
                                          off_t o) override
    {
        std::lock_guard lock(mutex);
        // The file is found through the open's own object, not the path argument, so the write
        // depends on the host passing back what the open returned.
        auto& data = files[std::static_pointer_cast<FlushedOpen>(u)->path];
        // Only ever grows the file: "abc" at offset 0 of an empty file gives max(0, 3) = 3 bytes,
        // and a later write inside those bytes keeps the length.
        data.resize(std::max(data.size(), static_cast<std::size_t>(o) + n));
        std::memcpy(data.data() + o, b, n);
        return n;
    }
    Expected<std::size_t> readFileAtPath(const std::string&, const UserData&, char*, std::size_t, off_t) override
    {
        // Zero bytes means end of file; the tests check contents in files directly instead of
        // reading through the mount.
        return std::size_t{0};
    }
    Expected<FuseItemAttributes> attributesOfItemAtPath(const std::string& p, const UserData&) override
    {
        FuseItemAttributes attributes;
        if (p == "/") {
            attributes.type = FuseItemType::directory;
            attributes.permissions = 0755;
            return attributes;
        }
        std::lock_guard lock(mutex);
        auto found = files.find(p);
        // ENOENT tells the kernel that the name is free, which is what lets open() with O_CREAT go
        // on to createFileAtPath.
        if (found == files.end())
            return makeUnexpected(posix(ENOENT));
        attributes.permissions = 0644;
        attributes.size = found->second.size();
        return attributes;
    }
    // Accepts every change and stores none, so a new size given here does not alter the contents.
    Status setAttributes(const FuseSetAttributes&, const std::string&, const UserData&) override { return {}; }
    Status moveItemAtPath(const std::string&, const std::string&, FuseMoveOptions) override { return makeUnexpected(posix(EPERM)); }
    Status removeDirectoryAtPath(const std::string&) override { return makeUnexpected(posix(EPERM)); }
    Status removeItemAtPath(const std::string&) override { return makeUnexpected(posix(EPERM)); }
    Status createDirectoryAtPath(const std::string&, const FuseSetAttributes&) override { return makeUnexpected(posix(EPERM)); }
    Status linkItemAtPath(const std::string&, const std::string&) override { return makeUnexpected(posix(EPERM)); }
    Status createSymbolicLinkAtPath(const std::string&, const std::string&) override { return makeUnexpected(posix(EPERM)); }
    // EINVAL is what readlink(2) answers for an item that is not a symbolic link.
    Expected<std::string> destinationOfSymbolicLinkAtPath(const std::string&) override { return makeUnexpected(posix(EINVAL)); }
    Expected<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string&) override
    {
        // The listing is empty even when files has entries; the tests reach their files by name
        // alone.
        return std::vector<std::string>{};
    }
    Expected<FuseVolumeAttributes> attributesOfFileSystemForPath(const std::string&) override { return FuseVolumeAttributes{}; }
    Expected<std::vector<std::string>> extendedAttributesOfItemAtPath(const std::string&) override
    {
        return std::vector<std::string>{};
    }
    Expected<std::string> valueOfExtendedAttribute(const std::string&, const std::string&, std::uint32_t) override
    {
        return makeUnexpected(posix(ENODATA));
    }
    Status setExtendedAttribute(const std::string&, const std::string&, const std::string&, std::uint32_t,
                                FuseXattrOptions) override
    {
        return makeUnexpected(posix(ENOTSUP));
    }
    Status removeExtendedAttribute(const std::string&, const std::string&) override { return makeUnexpected(posix(ENODATA)); }

private:
    // Callers already hold the mutex, which is not recursive: locking it again here would
    // deadlock. The returned pointer carries the ownership, while opened keeps just the address.
    UserData madeOpen(const std::string& p)
    {
        auto open = std::make_shared<FlushedOpen>();
        open->path = p;
        opened.push_back(open.get());
        return open;
    }
};

class GMUserFileSystemFlushTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        delegate = std::make_shared<FlushRecordingDelegate>();
        auto mounted = FuseMount::mount(delegate);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use mount
        // without checking it.
        ASSERT_TRUE(mounted) << mounted.error().description();
        mount = std::move(*mounted);
    }
    std::string at(const std::string& name) const { return (mount->path() / name).string(); }
    // The release arrives from the kernel in the background after the last close.
    bool waitForReleases(std::size_t count)
    {
        // The predicate takes the mutex on each try, so the caller must not hold it;
        // releaseFileAtPath needs it too.
        return waitFor([&] {
            std::lock_guard lock(delegate->mutex);
            return delegate->releases.size() >= count;
        });
    }

    std::shared_ptr<FlushRecordingDelegate> delegate;
    // Declared after delegate and so destroyed before it: the fixture still holds the delegate
    // while the mount goes away.
    std::unique_ptr<FuseMount> mount;
};

TEST_F(GMUserFileSystemFlushTest, EveryCloseFlushesItsOpenAndOnlyTheLastOneReleasesIt)
{
    int fd = ::open(at("new").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    // dup() shares the open file description, so the kernel sees one open with two descriptors:
    // two flushes will come, but a single release.
    int duplicate = ::dup(fd);
    ASSERT_GE(duplicate, 0);
    EXPECT_EQ(::close(fd), 0);
    {
        // close() has returned: its flush was answered; the duplicate keeps the open, so no release.
        std::lock_guard lock(delegate->mutex);
        // Still one open: the duplicate did not reach the delegate as an open of its own.
        ASSERT_EQ(delegate->opened.size(), 1u);
        ASSERT_EQ(delegate->flushes.size(), 1u);
        EXPECT_EQ(delegate->flushes[0].path, "/new");
        EXPECT_EQ(delegate->flushes[0].userData, delegate->opened[0]);
        EXPECT_TRUE(delegate->releases.empty());
        EXPECT_EQ(delegate->files["/new"], "abc");
    }
    EXPECT_EQ(::close(duplicate), 0);
    // Must come before the lock below, since the wait locks the same mutex itself.
    ASSERT_TRUE(waitForReleases(1));
    std::lock_guard lock(delegate->mutex);
    ASSERT_EQ(delegate->flushes.size(), 2u);
    EXPECT_EQ(delegate->flushes[1].userData, delegate->opened[0]);
    ASSERT_EQ(delegate->releases.size(), 1u);
    EXPECT_EQ(delegate->releases[0].userData, delegate->opened[0]);
}

TEST_F(GMUserFileSystemFlushTest, OpensOfOneFileFlushWithTheirOwnDataAndAFlushErrorIsWhatCloseAnswers)
{
    {
        // The files are placed straight into the map, so no create adds an entry to opened.
        std::lock_guard lock(delegate->mutex);
        delegate->files["/held"] = "data";
        delegate->files["/failing"] = "data";
    }
    // The reader becomes opened[0] and the writer opened[1]. They are closed in the opposite
    // order, so a flush matched by path or by order of opening would carry the wrong object.
    int reader = ::open(at("held").c_str(), O_RDONLY);
    int writer = ::open(at("held").c_str(), O_WRONLY);
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(::close(writer), 0);
    EXPECT_EQ(::close(reader), 0);
    // Nothing is written through this descriptor: a flush comes with every close, also of a
    // read-only open.
    int failing = ::open(at("failing").c_str(), O_RDONLY);
    ASSERT_GE(failing, 0);
    errno = 0;
    EXPECT_EQ(::close(failing), -1);
    EXPECT_EQ(errno, EIO);
    // The failed close still gave up its descriptor, so its open is released like the other two.
    ASSERT_TRUE(waitForReleases(3));
    std::lock_guard lock(delegate->mutex);
    ASSERT_EQ(delegate->opened.size(), 3u);
    ASSERT_EQ(delegate->flushes.size(), 3u);
    // In the order of the closes: the writer's open, then the reader's, then the failing one.
    EXPECT_EQ(delegate->flushes[0].userData, delegate->opened[1]);
    EXPECT_EQ(delegate->flushes[1].userData, delegate->opened[0]);
    EXPECT_EQ(delegate->flushes[2].userData, delegate->opened[2]);
    EXPECT_EQ(delegate->flushes[2].path, "/failing");
}

}  // namespace
