// The cloud file system through the kernel: the volume is mounted over the fake cloud with the routing
// delegate and the cloud virtual file system, and every check is an ordinary system call.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <functional>
#include <thread>
#include <vector>

#include "tests/FileSystem/Volume/OrvaneFuse/CloudMountFixture.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/WaitFor.h"

#include "Common/Logger/DKLogger.h"

namespace {

class CloudMountTest : public CloudMountFixture {
protected:
    void SetUp() override
    {
        CloudMountFixture::SetUp();
        if (HasFatalFailure())
            return;
        mountCloudVFS();
    }
    std::set<std::string> list(const std::string& relative) const
    {
        auto names = listMounted(relative).second;
        return {names.begin(), names.end()};
    }
    std::string readRange(const std::string& relative, size_t size, off_t offset) const
    {
        int fd = ::open(at(relative).c_str(), O_RDONLY);
        if (fd < 0)
            return "<open failed: " + std::to_string(errno) + ">";
        std::string buffer(size, '\0');
        auto count = ::pread(fd, buffer.data(), size, offset);
        ::close(fd);
        buffer.resize(count < 0 ? 0 : static_cast<size_t>(count));
        return buffer;
    }
    static int errorOf(int result) { return result < 0 ? errno : 0; }
    // The kernel releases a closed file after close(2) returned: wait for the hand-over it makes.
    bool waitForUploads(size_t count) const
    {
        return waitFor([&] { return m_uploading->uploads().size() >= count; }, std::chrono::seconds(20));
    }

};

}  // namespace

TEST_F(CloudMountTest, ListsStatsAndReadsRangesThroughTheKernel)
{
    EXPECT_TRUE(list("").contains("Docs"));
    EXPECT_EQ(list("Docs"), (std::set<std::string>{"a.txt", "b.txt", "Sub"}));
    struct stat status {};
    ASSERT_EQ(::stat(at("Docs/a.txt").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_size, 11);
    ASSERT_EQ(::stat(at("Docs/Sub").c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(readRange("Docs/a.txt", 5, 6), "world");
    EXPECT_EQ(readRange("Docs/Sub/deep.txt", 100, 0), "deep");
    EXPECT_EQ(errorOf(::stat(at("Docs/missing").c_str(), &status)), ENOENT);
    EXPECT_EQ(errorOf(::stat(at("Docs/" + std::string(300, 'n')).c_str(), &status)), ENAMETOOLONG);
}

TEST_F(CloudMountTest, WritesCreatesAndTruncationsAreUploadedAtClose)
{
    int fd = ::open(at("Docs/a.txt").c_str(), O_RDWR);
    ASSERT_GE(fd, 0) << errno;
    ASSERT_EQ(::pwrite(fd, "HELLO", 5, 0), 5);
    ASSERT_EQ(::close(fd), 0);
    EXPECT_EQ(readRange("Docs/a.txt", 100, 0), "HELLO world");
    ASSERT_TRUE(waitForUploads(1));
    EXPECT_EQ(m_uploading->uploads().back().contents, "HELLO world");

    fd = ::open(at("Docs/made.txt").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << errno;
    ASSERT_EQ(::write(fd, "made here", 9), 9);
    ASSERT_EQ(::close(fd), 0);
    EXPECT_TRUE(list("Docs").contains("made.txt"));
    ASSERT_TRUE(waitForUploads(2));
    EXPECT_EQ(m_uploading->uploads().back().path, "/Docs/made.txt");
    EXPECT_EQ(m_uploading->uploads().back().contents, "made here");
    EXPECT_EQ(readRange("Docs/made.txt", 4, 5), "here");
    EXPECT_EQ(errorOf(::open(at("Docs/made.txt").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644)), EEXIST);
    EXPECT_EQ(errorOf(::open(at("Docs/" + std::string(256, 'x')).c_str(), O_CREAT | O_WRONLY, 0644)), ENAMETOOLONG);
    EXPECT_EQ(errorOf(::open(at("top.txt").c_str(), O_CREAT | O_WRONLY, 0644)), EACCES);

    // Truncating a file that was never downloaded keeps what remains of it.
    ASSERT_EQ(::truncate(at("Docs/Sub/deep.txt").c_str(), 2), 0) << errno;
    EXPECT_EQ(readRange("Docs/Sub/deep.txt", 100, 0), "de");
    ASSERT_TRUE(waitForUploads(3));
    EXPECT_EQ(m_uploading->uploads().back().contents, "de");

    ASSERT_EQ(::mkdir(at("Docs/Folder").c_str(), 0755), 0) << errno;
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "root/Docs/Folder"));
    EXPECT_EQ(errorOf(::mkdir(at("Docs/Folder").c_str(), 0755)), EEXIST);
}

// Renames: the case table (CloudFSCaseTableTest) runs them directly and through the mount.

TEST_F(CloudMountTest, DeletesAndExtendedAttributes)
{
    ASSERT_EQ(::unlink(at("Docs/a.txt").c_str()), 0) << errno;
    EXPECT_FALSE(std::filesystem::exists(m_dir / "root/Docs/a.txt"));
    EXPECT_FALSE(list("Docs").contains("a.txt"));
    EXPECT_EQ(errorOf(::rmdir(at("Docs/Sub").c_str())), ENOTEMPTY);
    m_cloud->addFault({.method = "DELETE", .path = "/api/v1/fs/Docs/b.txt", .status = 403});
    EXPECT_EQ(errorOf(::unlink(at("Docs/b.txt").c_str())), EACCES);

    const auto file = at("Docs/b.txt");
    char value[16];
    EXPECT_EQ(errorOf(static_cast<int>(::getxattr(file.c_str(), "user.tag", value, sizeof value))), ENODATA);
    ASSERT_EQ(::setxattr(file.c_str(), "user.tag", "blue", 4, 0), 0) << errno;
    auto size = ::getxattr(file.c_str(), "user.tag", value, sizeof value);
    ASSERT_EQ(size, 4);
    EXPECT_EQ(std::string(value, 4), "blue");
    char names[64];
    size = ::listxattr(file.c_str(), names, sizeof names);
    EXPECT_EQ(std::string(names, size > 0 ? static_cast<size_t>(size) : 0), std::string("user.tag\0", 9));
    ASSERT_EQ(::removexattr(file.c_str(), "user.tag"), 0);
    EXPECT_EQ(errorOf(::removexattr(file.c_str(), "user.tag")), ENODATA);
}

// A file never read answers for its attributes with the sample of its type, and nothing of it is fetched
// for that; a file with a local copy answers with its own attributes, a type without a sample with none.
TEST_F(CloudMountTest, AFileNeverReadShowsTheAttributesOfItsTypesSample)
{
    writeCloudFile("Docs/art.psd", "not fetched");
    writeCloudFile("Docs/mine.psd", "fetched for its tag");
    writeCloudFile("Docs/ART2.PSD", "no sample for this spelling");
    m_cloud->rescan();
    ASSERT_TRUE(list("Docs").contains("art.psd"));
    m_cloud->clearRequests();
    auto names = [&](const std::string& relative) {
        const auto file = at(relative);
        const auto size = ::listxattr(file.c_str(), nullptr, 0);
        if (size < 0)
            return "<failed: " + std::to_string(errno) + ">";
        std::string list(static_cast<size_t>(size), '\0');
        const auto count = ::listxattr(file.c_str(), list.data(), list.size());
        return count < 0 ? "<failed: " + std::to_string(errno) + ">" : list.substr(0, static_cast<size_t>(count));
    };
    auto value = [&](const std::string& relative, const char* name) {
        char buffer[256];
        const auto size = ::getxattr(at(relative).c_str(), name, buffer, sizeof buffer);
        return size < 0 ? "<failed: " + std::to_string(errno) + ">" : std::string(buffer, static_cast<size_t>(size));
    };
    const std::string sampleNames("user.mime_type\0", 15);

    EXPECT_EQ(names("Docs/art.psd"), sampleNames);
    EXPECT_EQ(value("Docs/art.psd", "user.mime_type"), "image/vnd.adobe.photoshop");
    EXPECT_EQ(::getxattr(at("Docs/art.psd").c_str(), "user.mime_type", nullptr, 0), 25);
    EXPECT_EQ(value("Docs/art.psd", "user.tag"), "<failed: " + std::to_string(ENODATA) + ">");
    EXPECT_EQ(names("Docs/ART2.PSD"), "");
    EXPECT_EQ(value("Docs/ART2.PSD", "user.mime_type"), "<failed: " + std::to_string(ENODATA) + ">");
    EXPECT_EQ(names("Docs/b.txt"), "");
    EXPECT_EQ(value("Docs/missing.psd", "user.mime_type"), "<failed: " + std::to_string(ENOENT) + ">");
    for (const char* file : {"art.psd", "ART2.PSD"}) {
        EXPECT_TRUE(m_cloud->requestsTo(std::string("/api/v1/fs-content/Docs/") + file).empty()) << file << " was fetched";
        EXPECT_FALSE(std::filesystem::exists(m_cachePath / "Docs" / file)) << file << " has a local copy";
    }

    // Storing an attribute makes the local copy; from then on the file answers with what it has.
    ASSERT_EQ(::setxattr(at("Docs/mine.psd").c_str(), "user.tag", "blue", 4, 0), 0) << errno;
    ASSERT_TRUE(std::filesystem::exists(m_cachePath / "Docs/mine.psd"));
    EXPECT_EQ(names("Docs/mine.psd"), std::string("user.tag\0", 9));
    EXPECT_EQ(value("Docs/mine.psd", "user.tag"), "blue");
    EXPECT_EQ(value("Docs/mine.psd", "user.mime_type"), "<failed: " + std::to_string(ENODATA) + ">");
    // The sample is nobody's copy: the other file still shows it alone.
    EXPECT_EQ(names("Docs/art.psd"), sampleNames);
    EXPECT_TRUE(m_cloud->requestsTo("/api/v1/fs-content/Docs/art.psd").empty());
}

// What a checksum program does: one sequential pass over a 3 MB file through the kernel, then an open for
// writing. The file crosses the network whole once; joining the running download is no failure, so
// nothing is logged as an error.
TEST_F(CloudMountTest, AStreamedReadAndAWriteOpenFetchTheFileOnceAndLogNoError)
{
    std::string contents(3 * 1024 * 1024, '\0');
    for (size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<char>('A' + (i * 7 + i / 8192) % 26);
    writeCloudFile("Docs/stream.bin", contents);
    m_cloud->rescan();
    ASSERT_TRUE(list("Docs").contains("stream.bin"));
    auto log = std::make_shared<RecordingLogBackend>();
    DKLogger::sharedInstance()->addBackend(log);
    m_cloud->clearRequests();

    int fd = ::open(at("Docs/stream.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string read;
    std::string buffer(64 * 1024, '\0');
    for (ssize_t count; (count = ::read(fd, buffer.data(), buffer.size())) > 0;)
        read.append(buffer.data(), static_cast<size_t>(count));
    ::close(fd);
    EXPECT_TRUE(read == contents) << read.size();
    ASSERT_TRUE(waitFor([&] { return m_downloaded.downloadedFileAtPath("/Docs/stream.bin").has_value(); },
                        std::chrono::seconds(20)));
    fd = ::open(at("Docs/stream.bin").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ::close(fd);

    int whole = 0;
    std::vector<std::string> ranges;
    for (const auto& request : m_cloud->requestsTo("/api/v1/fs-content/Docs/stream.bin", "GET")) {
        whole += request.header("Range") ? 0 : 1;
        if (auto range = request.header("Range"))
            ranges.push_back(*range);
    }
    EXPECT_EQ(whole, 1);
    // The kernel's sequential reads (and its read-ahead, several at once) follow the full download: each
    // is served from the download's file, or from the cache copy when it meets the moment the engine hands
    // that file over to the cache. None asks for its range.
    EXPECT_TRUE(ranges.empty()) << ::testing::PrintToString(ranges);
    // Nothing is logged as an error (a range read of a file the engine no longer downloads whole would log
    // "Missing download info.").
    DKLogger::sharedInstance()->flush();
    for (const auto& record : log->records())
        EXPECT_GT(record.level, DKLoggerLevelError) << record.message << " " << record.params.dump();
}

// A name looked up and found nowhere is answered from memory for the exclusive open's second look-up and
// the create that follow it: whatever makes the name through the volume in between is seen at once, by
// the exclusive open (the kernel looks the name up again for it) and by the next stat. The memory lasts a
// minute here, so that an operation the cloud answers slowly still falls within it.
namespace {

class MissingNameMountTest : public CloudMountTest {
protected:
    void SetUp() override
    {
        m_missingNameLifetime = std::chrono::minutes(1);
        CloudMountTest::SetUp();
    }
};

}  // namespace

TEST_F(MissingNameMountTest, ANameFoundMissingIsSeenAtOnceWhenMadeThroughTheVolume)
{
    struct Case {
        const char* name;
        std::function<int(const std::string&)> make;  // makes the name; the system call's result
        mode_t type;
    };
    const std::vector<Case> cases = {
        {"Docs/made-by-create.txt",
         [](const std::string& path) {
             int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
             if (fd < 0)
                 return -1;
             const bool written = ::write(fd, "abc", 3) == 3;
             return ::close(fd) == 0 && written ? 0 : -1;
         },
         S_IFREG},
        {"Docs/made-by-mkdir", [](const std::string& path) { return ::mkdir(path.c_str(), 0755); }, S_IFDIR},
        {"Docs/made-by-rename.txt", [this](const std::string& path) { return ::rename(at("Docs/b.txt").c_str(), path.c_str()); },
         S_IFREG},
        {"Docs/made-by-symlink", [](const std::string& path) { return ::symlink("a.txt", path.c_str()); }, S_IFLNK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = at(c.name);
        struct stat status {};
        ASSERT_EQ(errorOf(::lstat(path.c_str(), &status)), ENOENT);
        ASSERT_EQ(c.make(path), 0) << errno;
        EXPECT_EQ(errorOf(::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW, 0644)), EEXIST);
        ASSERT_EQ(::lstat(path.c_str(), &status), 0) << errno;
        EXPECT_EQ(status.st_mode & S_IFMT, c.type);
    }
    // Removed, the name is missing again, and an exclusive create makes it anew.
    const std::string again = at("Docs/made-by-create.txt");
    ASSERT_EQ(::unlink(again.c_str()), 0) << errno;
    struct stat status {};
    EXPECT_EQ(errorOf(::lstat(again.c_str(), &status)), ENOENT);
    int fd = ::open(again.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << errno;
    ASSERT_EQ(::close(fd), 0);
    ASSERT_EQ(::lstat(again.c_str(), &status), 0) << errno;
    EXPECT_EQ(status.st_size, 0);
    // A name renamed away is missing at once.
    ASSERT_EQ(::rename(again.c_str(), at("Docs/renamed-away.txt").c_str()), 0) << errno;
    EXPECT_EQ(errorOf(::lstat(again.c_str(), &status)), ENOENT);
    EXPECT_EQ(::lstat(at("Docs/renamed-away.txt").c_str(), &status), 0) << errno;
}
