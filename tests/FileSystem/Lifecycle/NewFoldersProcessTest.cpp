// Folders made through a real mount of the daemon over the fake cloud, as an unpacking program makes
// them (a folder, then folders in it, each used at once): each mkdir sends the cloud only the creation,
// and the new folder lists, stats and takes files at once, with the dates and rights a later fresh
// listing of the cloud gives it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"

namespace {

using namespace daemonprocess;

class NewFoldersProcessTest : public DaemonProcessFixture {
protected:
    // The requests the cloud received since the last clearRequests(), one "METHOD target" a line.
    std::string requestLines() const
    {
        std::string lines;
        for (const auto& request : m_cloud->requests())
            lines += request.method + " " + request.target + "\n";
        return lines;
    }
    struct Shown {
        std::uint32_t mode = 0;
        long modified = 0;
        uid_t owner = 0;
        gid_t group = 0;
        bool operator==(const Shown&) const = default;
    };
    static std::optional<Shown> shown(const fs::path& path)
    {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            return std::nullopt;
        return Shown{status.st_mode & 07777, status.st_mtim.tv_sec, status.st_uid, status.st_gid};
    }
    static std::string describe(const std::optional<Shown>& value)
    {
        if (!value)
            return "<no folder>";
        char text[96];
        std::snprintf(text, sizeof text, "mode %o modified %ld owner %u:%u", value->mode, value->modified,
                      static_cast<unsigned>(value->owner), static_cast<unsigned>(value->group));
        return text;
    }
};

}  // namespace

// The user's case: tar and unzip make a folder and at once folders and files in it, several levels deep.
TEST_F(NewFoldersProcessTest, EachNewFolderCostsOnlyItsCreationAndIsUsableAtOnce)
{
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        const char* folder;  // under Docs; each case's parent exists by then
    };
    const std::vector<Case> cases{
        {"Unpacked"},              // in a folder the drive has listed
        {"Unpacked/src"},          // in a folder just made
        {"Unpacked/src/lib"},      // two levels below one just made
        {"Unpacked/src/lib/deep"},
        {"Unpacked/docs"},         // a second folder in a new one
    };
    // The user is in the folder: the drive has listed it.
    ASSERT_TRUE(list(mountPath() / "Docs").contains("a.txt"));
    std::map<std::string, std::optional<Shown>> before;
    for (const auto& test : cases) {
        const fs::path folder = mountPath() / "Docs" / test.folder;
        m_cloud->clearRequests();
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0) << test.folder << ": " << errno;
        const auto sent = m_cloud->requests();
        ASSERT_EQ(sent.size(), 1u) << test.folder << " sent:\n" << requestLines();
        EXPECT_EQ(sent[0].method, "POST");
        EXPECT_EQ(sent[0].path, "/rest/public/1.0/fsi/contents");
        EXPECT_TRUE(fs::is_directory(m_base / "cloud/Docs" / test.folder)) << test.folder;
        // Usable at once: it stats as a folder, lists empty and takes a file.
        before[test.folder] = shown(folder);
        ASSERT_TRUE(before[test.folder]) << test.folder << ": " << statError(folder);
        EXPECT_TRUE(list(folder).empty()) << test.folder;
        const fs::path file = folder / "first.txt";
        auto written = writeFileChecked(file, std::string("in ") + test.folder);
        ASSERT_TRUE(written) << file << ": " << written.error() << "\n" << lastLines(allLogs(), 30);
        EXPECT_EQ(list(folder), (std::set<std::string>{"first.txt"})) << test.folder;
        EXPECT_EQ(readFile(file), std::string("in ") + test.folder);
        // Nothing of it was asked for: neither its listing nor its rights.
        for (const auto& request : m_cloud->requests())
            EXPECT_FALSE(request.path == "/api/v1/fs/Docs/" + std::string(test.folder) ||
                         request.path == "/rest/public/FsMeta/1.0/Docs/" + std::string(test.folder))
                << test.folder << " sent:\n" << requestLines();
    }
    ASSERT_TRUE(eventually([&] {
        for (const auto& test : cases)
            if (readFile(m_base / "cloud/Docs" / test.folder / "first.txt") != std::string("in ") + test.folder)
                return false;
        return handOffJournal().empty();
    })) << lastLines(allLogs(), 40);
    // Uploaded, the files stay listed in the folders the drive has not asked the cloud about.
    for (const auto& test : cases)
        EXPECT_TRUE(list(mountPath() / "Docs" / test.folder).contains("first.txt")) << test.folder;

    // A fresh start lists every folder from the cloud: each shows as it did when it was made.
    endDaemon();
    startAndWaitForMount();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& test : cases) {
        const fs::path folder = mountPath() / "Docs" / test.folder;
        EXPECT_EQ(describe(shown(folder)), describe(before[test.folder])) << test.folder;
        EXPECT_TRUE(list(folder).contains("first.txt")) << test.folder;
    }
    endDaemon();
}
