// The volume through the kernel with ordinary system calls: the delegate routes every call to a loopback
// file system over a temporary folder, so each operation can be checked on both sides.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <set>
#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "FileSystem/Volume/VFS/DKLoopbackVFS.h"
#include "FileSystem/Volume/VFS/DKOrvaneVFS.h"
#include "tests/support/FuseMount/FuseMount.h"

namespace {

// Returns an empty string when the file can't be opened, so a missing file fails a comparison with
// non-empty text instead of throwing. It takes a path on either side, the mount or the backing
// folder.
std::string readAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Every test gets a fresh backing folder, root, and its own mount over it. A path from at() goes
// through the kernel and the volume, while root / name reaches the same file directly, so a test
// can act on one side and check on the other.
class LoopbackMountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // string, and root is taken from it after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-loop-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root = pattern;
        auto manager = std::make_shared<DKOrvaneVFSManager>();
        manager->registerVFS(std::make_shared<DKLoopbackVFS>(root));
        auto delegate = std::make_shared<DKOrvaneVFS>(manager, nullptr, nullptr, [] { return std::string(); },
                                                      [](const std::string&) {});
        auto mounted = FuseMount::mount(delegate);
        ASSERT_TRUE(mounted) << mounted.error().message;
        mount = std::move(*mounted);
    }
    void TearDown() override
    {
        // The mount is dropped before its backing folder is deleted, so nothing is still serving
        // root when it goes. After a SetUp that stopped early the pointer is null and the reset
        // does nothing.
        mount.reset();
        std::error_code error;
        // The overload with an error code keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(root, error);
    }
    // The name must be relative: joining a path with one that starts with a slash discards the
    // mount path, and the test would then act outside the volume.
    std::filesystem::path at(const std::string& name) const { return mount->path() / name; }

    std::filesystem::path root;
    std::unique_ptr<FuseMount> mount;
};

// A set, because readdir promises no order. The dot entries are kept, so expected sets must name
// them, and a folder that can't be opened gives an empty set, which matches none of them.
std::set<std::string> listing(const std::filesystem::path& path)
{
    std::set<std::string> names;
    DIR* directory = ::opendir(path.c_str());
    if (!directory)
        return names;
    while (dirent* entry = ::readdir(directory))
        names.insert(entry->d_name);
    ::closedir(directory);
    return names;
}

TEST_F(LoopbackMountTest, ListsStatsAndReadsRanges)
{
    std::filesystem::create_directories(root / "dir");
    std::string contents;
    // The pattern repeats every 26 bytes, so data returned from a wrong offset shows unless the
    // shift is a multiple of 26. A shift of 131072 bytes moves it by 6 letters.
    for (int i = 0; i < 300000; ++i)
        contents.push_back(static_cast<char>('a' + i % 26));
    // The temporary stream closes at the end of this statement, so all bytes are in the file
    // before the mount reads it.
    std::ofstream(root / "dir" / "file", std::ios::binary) << contents;

    EXPECT_EQ(listing(mount->path()), (std::set<std::string>{".", "..", "dir"}));
    EXPECT_EQ(listing(at("dir")), (std::set<std::string>{".", "..", "file"}));

    struct stat st{};
    ASSERT_EQ(::stat(at("dir/file").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, static_cast<off_t>(contents.size()));
    ASSERT_EQ(::stat(at("dir").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    int fd = ::open(at("dir/file").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The second range straddles offset 131072, the fourth asks for 100 bytes where 10 remain, and
    // the last starts past the end and must give 0 bytes.
    struct Range {
        off_t offset;
        std::size_t size;
    } ranges[] = {{0, 10}, {131071, 2}, {200000, 70000}, {299990, 100}, {400000, 10}};
    // Several threads read the same open at different offsets at once.
    std::vector<std::thread> readers;
    std::atomic<int> mismatches{0};
    for (int round = 0; round < 4; ++round) {
        readers.emplace_back([&] {
            for (const auto& range : ranges) {
                std::string buffer(range.size, '\0');
                // pread carries its own offset, so the threads can share one descriptor without
                // moving each other's position.
                ssize_t count = ::pread(fd, buffer.data(), range.size, range.offset);
                // substr clips a length that runs past the end but throws when the offset itself
                // lies beyond it, so 400000 is handled apart.
                std::string expected = static_cast<std::size_t>(range.offset) < contents.size()
                                           ? contents.substr(static_cast<std::size_t>(range.offset), range.size)
                                           : std::string();
                if (count != static_cast<ssize_t>(expected.size()) || buffer.substr(0, expected.size()) != expected)
                    ++mismatches;
            }
        });
    }
    // The threads hold references to locals and use fd, so they must end before the count is read
    // and the descriptor closed.
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(mismatches, 0);
    // Cleared first, so that a value left by an earlier call can't satisfy the check below.
    errno = 0;
    EXPECT_LT(::write(fd, "x", 1), 0);
    EXPECT_EQ(errno, EBADF);
    ::close(fd);

    struct statvfs volume{};
    ASSERT_EQ(::statvfs(mount->path().c_str(), &volume), 0);
    EXPECT_EQ(volume.f_namemax, 255u);
}

TEST_F(LoopbackMountTest, CreatesWritesTruncatesAndDeletes)
{
    int fd = ::open(at("new.txt").c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, "hello world", 11, 0), 11);
    // Byte 6 is the "w" of "world"; the other ten bytes must survive the overwrite.
    EXPECT_EQ(::pwrite(fd, "W", 1, 6), 1);
    ::close(fd);
    EXPECT_EQ(readAll(root / "new.txt"), "hello World");
    struct stat st{};
    ASSERT_EQ(::stat((root / "new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    errno = 0;
    EXPECT_LT(::open(at("new.txt").c_str(), O_CREAT | O_EXCL | O_RDWR, 0600), 0);
    EXPECT_EQ(errno, EEXIST);

    fd = ::open(at("new.txt").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    // A new open starts at position 0, so without O_APPEND being honoured this would overwrite the
    // "h".
    EXPECT_EQ(::write(fd, "!", 1), 1);
    ::close(fd);
    EXPECT_EQ(readAll(root / "new.txt"), "hello World!");

    ASSERT_EQ(::truncate(at("new.txt").c_str(), 5), 0);
    // Read through the mount this time, so a stale size or stale data on the kernel's side would
    // show as well.
    EXPECT_EQ(readAll(at("new.txt")), "hello");
    fd = ::open(at("new.txt").c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(std::filesystem::file_size(root / "new.txt"), 0u);

    ASSERT_EQ(::mkdir(at("folder").c_str(), 0700), 0);
    ASSERT_EQ(::stat((root / "folder").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Gives the folder an entry, so the first rmdir must fail; the second succeeds once the file
    // is unlinked.
    std::ofstream(at("folder/inside")) << "x";
    errno = 0;
    EXPECT_NE(::rmdir(at("folder").c_str()), 0);
    EXPECT_EQ(errno, ENOTEMPTY);
    EXPECT_EQ(::unlink(at("folder/inside").c_str()), 0);
    EXPECT_EQ(::rmdir(at("folder").c_str()), 0);
    EXPECT_EQ(::unlink(at("new.txt").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(root / "new.txt"));
    errno = 0;
    EXPECT_NE(::unlink(at("new.txt").c_str()), 0);
    EXPECT_EQ(errno, ENOENT);

    // An open file whose name was removed stays readable through its open.
    std::ofstream(root / "held") << "kept";
    fd = ::open(at("held").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::unlink(at("held").c_str()), 0);
    char buffer[8] = {};
    EXPECT_EQ(::pread(fd, buffer, sizeof buffer, 0), 4);
    ::close(fd);
}

TEST_F(LoopbackMountTest, RenamesIncludingCaseOnlyExclusiveAndSwap)
{
    std::ofstream(root / "a.txt") << "A";
    std::ofstream(root / "b.txt") << "B";
    // The names differ in case alone. The exact listing and the failed stat of the old name show
    // that they are treated as two distinct names.
    ASSERT_EQ(::rename(at("a.txt").c_str(), at("A.txt").c_str()), 0);
    EXPECT_EQ(listing(mount->path()), (std::set<std::string>{".", "..", "A.txt", "b.txt"}));
    EXPECT_EQ(readAll(at("A.txt")), "A");
    struct stat st{};
    errno = 0;
    EXPECT_NE(::stat(at("a.txt").c_str(), &st), 0);
    EXPECT_EQ(errno, ENOENT);

    errno = 0;
    EXPECT_NE(::renameat2(AT_FDCWD, at("A.txt").c_str(), AT_FDCWD, at("b.txt").c_str(), RENAME_NOREPLACE), 0);
    EXPECT_EQ(errno, EEXIST);
    // The refused rename above left both files as they were, so the swap starts from "A" in A.txt
    // and "B" in b.txt.
    ASSERT_EQ(::renameat2(AT_FDCWD, at("A.txt").c_str(), AT_FDCWD, at("b.txt").c_str(), RENAME_EXCHANGE), 0);
    EXPECT_EQ(readAll(root / "A.txt"), "B");
    EXPECT_EQ(readAll(root / "b.txt"), "A");

    // A plain rename replaces the destination in one step.
    ASSERT_EQ(::rename(at("A.txt").c_str(), at("b.txt").c_str()), 0);
    EXPECT_EQ(readAll(at("b.txt")), "B");
    EXPECT_FALSE(std::filesystem::exists(root / "A.txt"));

    ASSERT_EQ(::mkdir(at("d").c_str(), 0700), 0);
    ASSERT_EQ(::rename(at("b.txt").c_str(), at("d/c.txt").c_str()), 0);
    ASSERT_EQ(::rename(at("d").c_str(), at("D").c_str()), 0);
    EXPECT_EQ(readAll(root / "D" / "c.txt"), "B");

    // An open follows its file across a rename of the file and of its folder.
    int fd = ::open(at("D/c.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::rename(at("D/c.txt").c_str(), at("D/e.txt").c_str()), 0);
    ASSERT_EQ(::rename(at("D").c_str(), at("E").c_str()), 0);
    // Both the file's name and its folder's name have changed since the open; the size of 1 is the
    // single byte "B".
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_size, 1);
    ::close(fd);
}

TEST_F(LoopbackMountTest, PassesUserExtendedAttributesThrough)
{
    std::ofstream(root / "f") << "x";
    auto path = at("f");
    char buffer[64] = {};
    errno = 0;
    EXPECT_LT(::getxattr(path.c_str(), "user.missing", buffer, sizeof buffer), 0);
    EXPECT_EQ(errno, ENODATA);
    ASSERT_EQ(::setxattr(path.c_str(), "user.color", "blue", 4, XATTR_CREATE), 0);
    errno = 0;
    EXPECT_NE(::setxattr(path.c_str(), "user.color", "red", 3, XATTR_CREATE), 0);
    EXPECT_EQ(errno, EEXIST);
    // A size of zero asks for the value's length without copying anything.
    EXPECT_EQ(::getxattr(path.c_str(), "user.color", nullptr, 0), 4);
    EXPECT_EQ(::getxattr(path.c_str(), "user.color", buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "blue");
    errno = 0;
    // Two bytes can't hold "blue", and the call must fail rather than return a shortened value.
    EXPECT_LT(::getxattr(path.c_str(), "user.color", buffer, 2), 0);
    EXPECT_EQ(errno, ERANGE);
    // Set through the volume, seen on the local file, unchanged.
    EXPECT_EQ(::getxattr((root / "f").c_str(), "user.color", buffer, sizeof buffer), 4);

    ssize_t size = ::listxattr(path.c_str(), buffer, sizeof buffer);
    ASSERT_GT(size, 0);
    // The list holds null-separated names and may include attributes the system added, so the test
    // searches it instead of comparing it whole.
    EXPECT_NE(std::string(buffer, static_cast<std::size_t>(size)).find("user.color"), std::string::npos);
    ASSERT_EQ(::removexattr(path.c_str(), "user.color"), 0);
    errno = 0;
    EXPECT_NE(::removexattr(path.c_str(), "user.color"), 0);
    EXPECT_EQ(errno, ENODATA);
}

TEST_F(LoopbackMountTest, AnswersTheErrorNumbersOfTheLocalSystemAndTheNameLimit)
{
    std::ofstream(root / "file") << "x";
    struct Case {
        const char* what;
        std::function<int()> call;
        int expected;
    } cases[] = {
        {"open missing", [&] { return ::open(at("missing").c_str(), O_RDONLY); }, ENOENT},
        {"name of 256 bytes", [&] { return ::open(at(std::string(256, 'n')).c_str(), O_CREAT | O_RDWR, 0600); },
         ENAMETOOLONG},
        {"mkdir over a file", [&] { return ::mkdir(at("file").c_str(), 0700); }, EEXIST},
        {"rmdir of a file", [&] { return ::rmdir(at("file").c_str()); }, ENOTDIR},
        {"file as a folder", [&] { return ::open(at("file/x").c_str(), O_RDONLY); }, ENOTDIR},
        {"rename missing", [&] { return ::rename(at("missing").c_str(), at("other").c_str()); }, ENOENT},
    };
    // Each call is expected to fail and so leaves the folder unchanged for the next row.
    for (const auto& c : cases) {
        errno = 0;
        int result = c.call();
        if (result >= 0)
            ::close(result);
        EXPECT_LT(result, 0) << c.what;
        EXPECT_EQ(errno, c.expected) << c.what;
    }
    // With the 256-byte row above, this pins the limit from both sides: 255 is accepted, 256
    // refused.
    std::string longest(255, 'n');
    int fd = ::open(at(longest).c_str(), O_CREAT | O_RDWR, 0600);
    EXPECT_GE(fd, 0);
    ::close(fd);
}

TEST_F(LoopbackMountTest, LinksAndSymbolicLinks)
{
    std::ofstream(root / "target") << "T";
    // The stored text is relative, so reading through the link resolves inside the mount.
    ASSERT_EQ(::symlink("target", at("link").c_str()), 0);
    // readlink adds no terminator; the zeroed buffer ends the string after its 6 bytes.
    char buffer[32] = {};
    EXPECT_EQ(::readlink(at("link").c_str(), buffer, sizeof buffer), 6);
    EXPECT_EQ(std::string(buffer), "target");
    struct stat st{};
    ASSERT_EQ(::lstat(at("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readAll(at("link")), "T");
    ASSERT_EQ(::link(at("target").c_str(), at("hard").c_str()), 0);
    ASSERT_EQ(::stat((root / "hard").c_str(), &st), 0);
    // The two names are target and hard; a symbolic link doesn't add to the count.
    EXPECT_EQ(st.st_nlink, 2u);
}

}  // namespace
