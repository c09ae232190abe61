// The FUSE host through the kernel, over a small in-memory delegate: error numbers, name limits, request
// sizes, the caller's context, and opens released when the session ends.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "Platform/FUSE/FuseConnectionControl.h"
#include "Platform/FUSE/GMUserFileSystem.h"
#include "tests/support/FuseMount/FuseMount.h"
#include "tests/support/MountNamespaceHolder.h"
#include "tests/support/TemporaryFolder.h"

namespace {

Error posix(int code) { return Error{"NSPOSIXErrorDomain", code, "test"}; }

// A descriptor closed when the last holder lets it go.
struct OwnedDescriptor {
    int fd = -1;
    ~OwnedDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

struct MemoryOpen : FuseUserData {
    std::string path;
    std::shared_ptr<OwnedDescriptor> descriptor;  // set: reads are answered from it by the host
    std::optional<FuseReadDescriptor> readDescriptor() const override
    {
        if (!descriptor)
            return std::nullopt;
        return FuseReadDescriptor{descriptor->fd, descriptor};
    }
};

// Files in the root folder only, kept in memory; records what the host asked.
class MemoryDelegate : public DKFuseDelegateProtocol {
public:
    std::mutex mutex;
    std::map<std::string, std::string> files;
    std::set<std::string> released;
    std::size_t largestWrite = 0;
    std::atomic<int> calls{0};
    std::map<std::string, int> asked;  // attribute reads by path
    pid_t lastCaller = 0;
    std::optional<Error> attributesError;  // answered for "/broken"
    std::map<std::string, std::filesystem::path> copies;  // files whose opens read a local copy directly
    std::atomic<int> reads{0};

    Status moveItemAtPath(const std::string& s, const std::string& d, FuseMoveOptions o) override
    {
        std::lock_guard lock(mutex);
        auto found = files.find(s);
        if (found == files.end())
            return makeUnexpected(posix(ENOENT));
        if (o == FuseMoveOptions::exclusive && files.count(d))
            return makeUnexpected(posix(EEXIST));
        if (o == FuseMoveOptions::swap) {
            if (!files.count(d))
                return makeUnexpected(posix(ENOENT));
            std::swap(files[s], files[d]);
            return {};
        }
        files[d] = found->second;
        files.erase(s);
        return {};
    }
    Status removeDirectoryAtPath(const std::string&) override { return makeUnexpected(posix(ENOTDIR)); }
    Status removeItemAtPath(const std::string& p) override
    {
        std::lock_guard lock(mutex);
        return files.erase(p) ? Status{} : makeUnexpected(posix(ENOENT));
    }
    Status createDirectoryAtPath(const std::string&, const FuseSetAttributes&) override
    {
        return makeUnexpected(posix(EPERM));
    }
    Expected<UserData> createFileAtPath(const std::string& p, const FuseSetAttributes&, int) override
    {
        std::lock_guard lock(mutex);
        files[p];
        auto open = std::make_shared<MemoryOpen>();
        open->path = p;
        return open;
    }
    Status linkItemAtPath(const std::string&, const std::string&) override { return makeUnexpected(posix(EMLINK)); }
    Status createSymbolicLinkAtPath(const std::string&, const std::string&) override
    {
        return makeUnexpected(posix(EPERM));
    }
    Expected<std::string> destinationOfSymbolicLinkAtPath(const std::string&) override
    {
        return makeUnexpected(posix(EINVAL));
    }
    Expected<UserData> openFileAtPath(const std::string& p, int) override
    {
        ++calls;
        lastCaller = GMUserFileSystem::currentContext().processID;
        std::lock_guard lock(mutex);
        if (!files.count(p))
            return makeUnexpected(posix(ENOENT));
        auto open = std::make_shared<MemoryOpen>();
        open->path = p;
        if (auto copy = copies.find(p); copy != copies.end()) {
            open->descriptor = std::make_shared<OwnedDescriptor>();
            open->descriptor->fd = ::open(copy->second.c_str(), O_RDONLY | O_CLOEXEC);
        }
        return open;
    }
    void releaseFileAtPath(const std::string& p, const UserData& u) override
    {
        std::lock_guard lock(mutex);
        released.insert(std::static_pointer_cast<MemoryOpen>(u)->path);
    }
    Expected<std::size_t> readFileAtPath(const std::string& p, const UserData& u, char* b, std::size_t n,
                                         off_t o) override
    {
        ++reads;
        std::lock_guard lock(mutex);
        const auto& data = files[std::static_pointer_cast<MemoryOpen>(u)->path];
        if (static_cast<std::size_t>(o) >= data.size())
            return 0;
        std::size_t count = std::min(n, data.size() - static_cast<std::size_t>(o));
        std::memcpy(b, data.data() + o, count);
        return count;
    }
    Expected<std::size_t> writeFileAtPath(const std::string& p, const UserData& u, const char* b, std::size_t n,
                                          off_t o) override
    {
        std::lock_guard lock(mutex);
        largestWrite = std::max(largestWrite, n);
        auto& data = files[std::static_pointer_cast<MemoryOpen>(u)->path];
        if (data.size() < static_cast<std::size_t>(o) + n)
            data.resize(static_cast<std::size_t>(o) + n);
        std::memcpy(data.data() + o, b, n);
        return n;
    }
    Expected<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string&) override
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> names;
        for (const auto& [path, data] : files)
            names.push_back(path.substr(1));
        return names;
    }
    Status setAttributes(const FuseSetAttributes& a, const std::string& p, const UserData&) override
    {
        std::lock_guard lock(mutex);
        if (a.size)
            files[p].resize(*a.size);
        return {};
    }
    Expected<FuseItemAttributes> attributesOfItemAtPath(const std::string& p, const UserData&) override
    {
        ++calls;
        {
            std::lock_guard lock(mutex);
            ++asked[p];
        }
        FuseItemAttributes attributes;
        if (p == "/") {
            attributes.type = FuseItemType::directory;
            attributes.permissions = 0755;
            return attributes;
        }
        std::lock_guard lock(mutex);
        if (p == "/broken" && attributesError)
            return makeUnexpected(*attributesError);
        auto found = files.find(p);
        if (found == files.end())
            return makeUnexpected(posix(ENOENT));
        attributes.permissions = 0644;
        attributes.size = found->second.size();
        return attributes;
    }
    Expected<FuseVolumeAttributes> attributesOfFileSystemForPath(const std::string&) override
    {
        FuseVolumeAttributes attributes;
        attributes.totalBlocks = 100;
        return attributes;
    }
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
    Status removeExtendedAttribute(const std::string&, const std::string&) override
    {
        return makeUnexpected(posix(ENODATA));
    }
};

class GMUserFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        delegate = std::make_shared<MemoryDelegate>();
        auto mounted = FuseMount::mount(delegate);
        ASSERT_TRUE(mounted) << mounted.error().description();
        mount = std::move(*mounted);
    }
    std::string at(const std::string& name) const { return (mount->path() / name).string(); }

    std::shared_ptr<MemoryDelegate> delegate;
    std::unique_ptr<FuseMount> mount;
};

TEST_F(GMUserFileSystemTest, ServesFilesAndMapsErrorsToErrorNumbers)
{
    delegate->files["/a.txt"] = "hello";
    int fd = ::open(at("a.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char buffer[16] = {};
    EXPECT_EQ(::pread(fd, buffer, sizeof buffer, 1), 4);
    EXPECT_STREQ(buffer, "ello");
    ::close(fd);
    EXPECT_EQ(delegate->lastCaller, ::getpid());

    struct stat st{};
    errno = 0;
    EXPECT_NE(::stat(at("missing").c_str(), &st), 0);
    EXPECT_EQ(errno, ENOENT);

    // An error outside the POSIX domain reaches the caller as EIO.
    delegate->attributesError = Error{"com.orvane.test", 42, "not a POSIX error"};
    delegate->files["/broken"] = "";
    errno = 0;
    EXPECT_NE(::stat(at("broken").c_str(), &st), 0);
    EXPECT_EQ(errno, EIO);

    errno = 0;
    EXPECT_LT(::getxattr(at("a.txt").c_str(), "user.none", buffer, sizeof buffer), 0);
    EXPECT_EQ(errno, ENODATA);
}

// A request thread that has just answered looks for the next request for a moment only: once the
// requests stop, the volume's threads take no processor time.
TEST_F(GMUserFileSystemTest, RequestThreadsStopLookingForRequestsOnceTheRequestsStop)
{
    // The looking is off by default: a mount of its own asks for it.
    GMUserFileSystemTuning tuning;
    tuning.requestLookingThreads = 2;
    mount.reset();
    auto mounted = FuseMount::mount(delegate, {}, tuning);
    ASSERT_TRUE(mounted) << mounted.error().description();
    mount = std::move(*mounted);
    delegate->files["/a.txt"] = "hello";
    auto processorTime = [] {
        timespec now{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    };
    char buffer[16] = {};
    for (int round = 0; round < 3; ++round) {
        // Attribute reads are never kept by the kernel: each one is a request.
        for (int i = 0; i < 300; ++i)
            ASSERT_LT(::getxattr(at("a.txt").c_str(), "user.none", buffer, sizeof buffer), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto before = processorTime();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_LT(processorTime() - before, std::chrono::milliseconds(60)) << "round " << round;
    }
}

// An open that names its own copy of the file is read from that descriptor by the host: the bytes of the
// copy, short at its end, and the delegate is not asked; other opens are read through the delegate.
TEST_F(GMUserFileSystemTest, ReadsOfAnOpenWithItsOwnCopyComeFromItsDescriptor)
{
    const auto copy = std::filesystem::temp_directory_path() / ("orvane-fuse-copy-" + std::to_string(::getpid()));
    std::string contents(300'000, '\0');
    for (size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<char>('a' + i % 23);
    { std::ofstream(copy, std::ios::binary) << contents; }
    {
        std::lock_guard lock(delegate->mutex);
        delegate->files["/direct.bin"] = std::string(contents.size(), 'x');  // what the delegate would answer
        delegate->copies["/direct.bin"] = copy;
        delegate->files["/memory.txt"] = "from the delegate";
    }
    struct Case {
        const char* name;
        std::string expected;
        bool throughDelegate;
    };
    for (const auto& test : {Case{"direct.bin", contents, false}, Case{"memory.txt", "from the delegate", true}}) {
        SCOPED_TRACE(test.name);
        const int readsBefore = delegate->reads;
        int fd = ::open(at(test.name).c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        std::string read(test.expected.size() + 100, '\0');
        std::size_t got = 0;
        for (ssize_t count; (count = ::pread(fd, read.data() + got, read.size() - got, static_cast<off_t>(got))) > 0;)
            got += static_cast<std::size_t>(count);
        read.resize(got);
        ::close(fd);
        EXPECT_TRUE(read == test.expected) << read.size();
        EXPECT_EQ(delegate->reads > readsBefore, test.throughDelegate);
    }
    std::filesystem::remove(copy);
}

TEST_F(GMUserFileSystemTest, RefusesNamesLongerThan255BytesWithoutAskingTheDelegate)
{
    std::string longest(255, 'n');
    std::string tooLong(256, 'n');
    struct stat st{};
    errno = 0;
    EXPECT_NE(::stat(at(longest).c_str(), &st), 0);
    EXPECT_EQ(errno, ENOENT);
    int before = delegate->calls;
    errno = 0;
    EXPECT_LT(::open(at(tooLong).c_str(), O_CREAT | O_WRONLY, 0600), 0);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(delegate->calls, before);
    std::lock_guard lock(delegate->mutex);
    EXPECT_EQ(delegate->files.count("/" + tooLong), 0u);
}

TEST_F(GMUserFileSystemTest, WritesArriveInRequestsOfOneMebibyte)
{
    std::string data(4 << 20, 'x');
    int fd = ::open(at("big").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, data.data(), data.size(), 0), static_cast<ssize_t>(data.size()));
    ::close(fd);
    std::lock_guard lock(delegate->mutex);
    EXPECT_EQ(delegate->largestWrite, std::size_t{1} << 20);
    EXPECT_EQ(delegate->files["/big"].size(), data.size());
}

// A file's preferred I/O size is the largest request, so a program that sizes its writes by it (cp)
// writes a file in requests of one mebibyte rather than of 128 KiB. Folders keep the usual block.
TEST_F(GMUserFileSystemTest, FilesPreferWritesOfTheLargestRequest)
{
    TemporaryFolder local;
    const auto source = local.path() / "source.bin";
    {
        std::ofstream out(source, std::ios::binary);
        out << std::string(4 << 20, 'y');
    }
    const std::string command = "cp '" + source.string() + "' '" + at("copied") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    struct stat status {};
    ASSERT_EQ(::stat(at("copied").c_str(), &status), 0);
    EXPECT_EQ(status.st_blksize, 1 << 20);
    ASSERT_EQ(::stat(mount->path().c_str(), &status), 0);
    EXPECT_EQ(status.st_blksize, 4096);
    std::lock_guard lock(delegate->mutex);
    EXPECT_EQ(delegate->largestWrite, std::size_t{1} << 20);
    EXPECT_EQ(delegate->files["/copied"].size(), std::size_t{4} << 20);
}

TEST_F(GMUserFileSystemTest, RenameFlagsBecomeMoveOptions)
{
    delegate->files["/a"] = "A";
    delegate->files["/b"] = "B";
    errno = 0;
    EXPECT_NE(::renameat2(AT_FDCWD, at("a").c_str(), AT_FDCWD, at("b").c_str(), RENAME_NOREPLACE), 0);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(::renameat2(AT_FDCWD, at("a").c_str(), AT_FDCWD, at("b").c_str(), RENAME_EXCHANGE), 0);
    std::lock_guard lock(delegate->mutex);
    EXPECT_EQ(delegate->files["/a"], "B");
    EXPECT_EQ(delegate->files["/b"], "A");
}

TEST_F(GMUserFileSystemTest, OpensWhoseReleaseNeverArrivedAreReleasedWhenTheSessionEnds)
{
    delegate->files["/held"] = "data";
    int fd = ::open(at("held").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(mount->fileSystem().openHandleCount(), 1u);
    // A forced unmount aborts the connection: the kernel never sends the release. The request threads'
    // reads fail then; the session ends without printing (a thread cancelled while printing would leave
    // standard error locked and hang the process at exit).
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(mount->fileSystem().unmount(GMUserFileSystem::UnmountMode::force));
    EXPECT_TRUE(mount->waitUntilUnmounted(std::chrono::seconds(20)));
    EXPECT_EQ(::testing::internal::GetCapturedStderr().find("reading device"), std::string::npos);
    ::close(fd);
    EXPECT_EQ(mount->fileSystem().openHandleCount(), 0u);
    std::lock_guard lock(delegate->mutex);
    EXPECT_EQ(delegate->released.count("/held"), 1u);
}

// A volume detached while a file is open in it is served for as long as the file stays open, and no path
// reaches it any more: a forced unmount ends its session all the same, the open is released through the
// delegate and the program holding it gets an error.
TEST_F(GMUserFileSystemTest, AForcedUnmountEndsAVolumeDetachedWhileAFileIsOpen)
{
    delegate->files["/held"] = "data";
    int fd = ::open(at("held").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(mount->fileSystem().unmount(GMUserFileSystem::UnmountMode::lazy));
    EXPECT_FALSE(mount->waitUntilUnmounted(std::chrono::milliseconds(300)));  // served on for the open
    EXPECT_EQ(::pwrite(fd, "x", 1, 0), 1);

    // Not ended by the forced unmount, the session would be served on for as long as the file is open:
    // a bound long beside the unmount's own time tells the two apart also on a loaded machine.
    constexpr auto kEndsWithin = std::chrono::seconds(30);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(mount->fileSystem().unmount(GMUserFileSystem::UnmountMode::force));
    EXPECT_TRUE(mount->waitUntilUnmounted(kEndsWithin));
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_LT(::pwrite(fd, "y", 1, 0), 0);
    ::close(fd);
    EXPECT_EQ(mount->fileSystem().openHandleCount(), 0u);
    std::lock_guard lock(delegate->mutex);
    EXPECT_EQ(delegate->released.count("/held"), 1u);
}

// A program started in a mount namespace of its own after the mount (a file manager run apart, a hardened
// service) holds a copy of the volume's mount, and the kernel keeps the session alive for that copy after
// the unmount here: the unmount ends the session itself and returns, instead of waiting for the session
// for as long as the copy lives.
TEST_F(GMUserFileSystemTest, AnUnmountEndsTheSessionThatAnotherMountNamespaceStillHolds)
{
    delegate->files["/held"] = "data";
    TemporaryFolder folder;
    auto holder = MountNamespaceHolder::hold(mount->path(), folder.path() / "holder.txt");
    ASSERT_TRUE(holder) << "no mount namespace holds a copy of the mount";
    // Waited for, the session would end with the holder, after MountNamespaceHolder::kHoldFor: a bound far
    // below that, and far above an unmount's own time, tells the two apart also on a loaded machine.
    constexpr auto kEndsWithin = std::chrono::seconds(30);
    ::testing::internal::CaptureStderr();
    auto unmount = std::async(std::launch::async, [&] { return mount->fileSystem().unmount(); });
    const bool returned = unmount.wait_for(kEndsWithin) == std::future_status::ready;
    if (!returned)
        holder->end();  // the last copy goes: the waiting unmount returns
    EXPECT_TRUE(returned) << "the unmount waited for the session that the other namespace keeps";
    EXPECT_TRUE(unmount.get());
    EXPECT_TRUE(mount->waitUntilUnmounted(kEndsWithin));
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(mount->isMountPoint());
    EXPECT_TRUE(holder->isRunning()) << "the holder ended before the session did";
}

// The holder of the tests above copies the machine's mounts into its namespace and keeps only the volume
// it was made for: another volume mounted here before it (another test's, another run's drive) is not held
// there, so its session ends with its own unmount whatever the holder does.
TEST_F(GMUserFileSystemTest, AMountNamespaceHolderKeepsOnlyItsOwnVolume)
{
    auto otherDelegate = std::make_shared<MemoryDelegate>();
    auto other = FuseMount::mount(otherDelegate);
    ASSERT_TRUE(other) << other.error().description();
    TemporaryFolder folder;
    auto holder = MountNamespaceHolder::hold(mount->path(), folder.path() / "holder.txt");
    ASSERT_TRUE(holder) << "no mount namespace holds a copy of the mount";
    EXPECT_TRUE(holder->holdsMountAt(mount->path()));
    EXPECT_FALSE(holder->holdsMountAt((*other)->path())) << "the holder keeps another volume's mount";
    EXPECT_TRUE(holder->holdsMountAt("/"));
    EXPECT_TRUE(holder->isRunning());
}

// A mount's kernel connection is named from the mount table alone (the volume's device number), paths
// that hold no FUSE mount name none, and aborting the connection ends the volume's session.
TEST(FuseConnectionControl, NamesAMountsConnectionFromTheMountTableAndAbortsIt)
{
    auto delegate = std::make_shared<MemoryDelegate>();
    auto mounted = FuseMount::mount(delegate);
    ASSERT_TRUE(mounted) << mounted.error().description();
    auto& mount = *mounted;
    struct stat status {};
    ASSERT_EQ(::stat(mount->path().c_str(), &status), 0);
    auto connection = FuseConnectionControl::connectionOfMountAt(mount->path());
    ASSERT_TRUE(connection);
    EXPECT_EQ(*connection, (major(status.st_dev) << 20) | minor(status.st_dev));
    EXPECT_EQ(FuseConnectionControl::connectionOfMountAt(mount->path() / "."), connection);
    EXPECT_FALSE(FuseConnectionControl::connectionOfMountAt(mount->path().parent_path()));
    EXPECT_FALSE(FuseConnectionControl::connectionOfMountAt(mount->path() / "inside"));
    if (!FuseConnectionControl::isAvailable())
        GTEST_SKIP() << "the kernel's connection control cannot be reached here";
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(FuseConnectionControl::abortConnection(*connection));
    EXPECT_TRUE(mount->waitUntilUnmounted(std::chrono::seconds(5)));
    (void)::testing::internal::GetCapturedStderr();
}

// A folder left open (opendir without closedir) when the volume goes: whether the kernel's background
// release of the folder arrives before the session ends or never, the host frees the folder's open and
// releases the file opens through the delegate (LeakSanitizer checks the folder's open at exit).
TEST_F(GMUserFileSystemTest, FolderAndFileOpensLeftWhenTheVolumeGoesAreReleased)
{
    for (auto mode : {GMUserFileSystem::UnmountMode::force, GMUserFileSystem::UnmountMode::lazy}) {
        SCOPED_TRACE(mode == GMUserFileSystem::UnmountMode::force ? "forced" : "lazy");
        if (!mount) {
            auto mounted = FuseMount::mount(delegate);
            ASSERT_TRUE(mounted) << mounted.error().description();
            mount = std::move(*mounted);
        }
        {
            std::lock_guard lock(delegate->mutex);
            delegate->files["/held"] = "data";
            delegate->released.clear();
        }
        int folder = ::open(mount->path().c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(folder, 0);
        char entries[4096];
        EXPECT_GT(::syscall(SYS_getdents64, folder, entries, sizeof entries), 0);  // readdir through the open
        int file = ::open(at("held").c_str(), O_RDONLY);
        ASSERT_GE(file, 0);
        EXPECT_EQ(mount->fileSystem().openHandleCount(), 2u);

        EXPECT_TRUE(mount->fileSystem().unmount(mode));
        // Lazy: the volume ends when its last user closes it; the folder's release is sent in the
        // background and may be dropped when the connection ends first.
        ::close(file);
        ::close(folder);
        EXPECT_TRUE(mount->waitUntilUnmounted(std::chrono::seconds(20)));
        EXPECT_EQ(mount->fileSystem().openHandleCount(), 0u);
        {
            std::lock_guard lock(delegate->mutex);
            EXPECT_EQ(delegate->released, (std::set<std::string>{"/held"}));
        }
        mount.reset();
    }
}

TEST_F(GMUserFileSystemTest, InvalidatesCachedItemsAndUnmountsWhenIdle)
{
    delegate->files["/a"] = "1";
    struct stat st{};
    ASSERT_EQ(::stat(at("a").c_str(), &st), 0);
    EXPECT_TRUE(mount->fileSystem().invalidateItemAtPath("/a"));
    EXPECT_TRUE(mount->fileSystem().invalidateItemAtPath("/never-looked-up"));
    EXPECT_TRUE(mount->fileSystem().unmount());
    EXPECT_FALSE(mount->isMountPoint());
    EXPECT_FALSE(mount->fileSystem().invalidateItemAtPath("/a"));
}

// A walk that lists a folder and stats what it lists (find, ls -l) gets every entry's attributes with the
// listing: the stats that follow ask the delegate nothing while the kernel trusts them. An entry whose
// attributes fail is still listed, and its own look-up reports the failure.
TEST(GMUserFileSystemListing, ListedEntriesCarryTheirAttributes)
{
    auto delegate = std::make_shared<MemoryDelegate>();
    for (int i = 0; i < 300; ++i)
        delegate->files["/f" + std::to_string(i)] = std::string(static_cast<std::size_t>(i), 'x');
    delegate->files["/broken"] = "";
    delegate->attributesError = posix(EACCES);
    GMUserFileSystemTuning tuning;
    tuning.entryTimeout = std::chrono::seconds(60);
    tuning.attributeTimeout = std::chrono::seconds(60);
    auto mounted = FuseMount::mount(delegate, {}, tuning);
    ASSERT_TRUE(mounted) << mounted.error().description();
    auto& mount = *mounted;

    {
        std::lock_guard lock(delegate->mutex);
        delegate->asked.clear();
    }
    std::set<std::string> listed;
    for (const auto& entry : std::filesystem::directory_iterator(mount->path()))
        listed.insert(entry.path().filename().string());
    EXPECT_EQ(listed.size(), 301u);
    EXPECT_TRUE(listed.contains("broken"));
    {
        // The listing comes in parts; an entry that no longer fits in one opens the next with what was
        // read of it: each entry's attributes are read once.
        std::lock_guard lock(delegate->mutex);
        for (int i = 0; i < 300; ++i)
            EXPECT_EQ(delegate->asked["/f" + std::to_string(i)], 1) << i;
    }

    delegate->calls = 0;
    for (int i = 0; i < 300; ++i) {
        struct stat st {};
        ASSERT_EQ(::stat((mount->path() / ("f" + std::to_string(i))).c_str(), &st), 0) << i;
        EXPECT_EQ(st.st_size, i);
        EXPECT_TRUE(S_ISREG(st.st_mode));
    }
    EXPECT_EQ(delegate->calls.load(), 0);

    struct stat st {};
    errno = 0;
    EXPECT_NE(::stat((mount->path() / "broken").c_str(), &st), 0);
    EXPECT_EQ(errno, EACCES);
}

TEST(GMUserFileSystemOptions, TranslatesOtherPlatformsOptions)
{
    auto options = GMUserFileSystem::linuxMountOptions(
        {"volicon=/x.icns", "daemon_timeout=240", "native_xattr", "volname=My, Drive", "novncache", "nolocalcaches"});
    EXPECT_EQ(options, (std::vector<std::string>{"fsname=My\\, Drive", "subtype=orvanefs", "default_permissions"}));
    EXPECT_EQ(GMUserFileSystem::linuxMountOptions({}),
              (std::vector<std::string>{"fsname=orvanefs", "subtype=orvanefs", "default_permissions"}));
}

}  // namespace
