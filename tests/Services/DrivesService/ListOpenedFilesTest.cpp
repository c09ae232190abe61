// The opened-files lister against the real process table: a descriptor this test holds open and a child
// process working inside a folder that stands in for a drive's mount point, drive names with shell
// characters, a mount directory behind a symbolic link, nothing listed (and nothing logged) when the folder
// is free, and a process table that cannot be read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <future>
#include <thread>

#include "Common/Logger/Logger.h"
#include "Services/DrivesService/DKListOpenedFilesManager.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/TemporaryFolder.h"

using namespace std::chrono_literals;

namespace {

struct Result {
    std::optional<std::vector<std::string>> lines;
    std::thread::id thread;
};

Result list(const DKListOpenedFilesManager& lister, const std::filesystem::path& directory, const std::string& driveName)
{
    std::promise<Result> done;
    lister.openedFilesInMountingDirectory(directory, driveName, [&](std::optional<std::vector<std::string>> lines) {
        done.set_value({std::move(lines), std::this_thread::get_id()});
    });
    auto future = done.get_future();
    EXPECT_EQ(future.wait_for(30s), std::future_status::ready);
    return future.get();
}

bool anyLineHas(const std::optional<std::vector<std::string>>& lines, const std::string& part)
{
    if (!lines)
        return false;
    for (const auto& line : *lines) {
        if (line.find(part) != std::string::npos)
            return true;
    }
    return false;
}

// A child process whose working directory is `folder`, until the guard ends (also when the test fails).
class ChildInFolder {
public:
    explicit ChildInFolder(const std::filesystem::path& folder)
        : m_process("/bin/sh", {"-c", "cd \"$1\" && echo ready && { read line; exit 0; }", "sh", folder.string()})
    {
        m_ready = m_process.waitForLineStartingWith("ready", 10s).has_value();
    }
    ~ChildInFolder()
    {
        m_process.closeInput();  // it ends; if not within 2 s, the process's end kills it
        (void)m_process.waitForExit(2s);
    }
    bool ready() const { return m_ready; }
    pid_t pid() const { return m_process.pid(); }

private:
    ChildProcess m_process;
    bool m_ready = false;
};

struct ListerWorld {
    TemporaryFolder root{"orvane-lsof"};
    std::shared_ptr<RecordingLogBackend> log = std::make_shared<RecordingLogBackend>();
    std::shared_ptr<DKListOpenedFilesManager> lister = DKListOpenedFilesManager::listOpenedFilesManager();

    ListerWorld()
    {
        Logger::sharedLogger()->updateBackends({log});
        Logger::sharedLogger()->flush();
    }
    ~ListerWorld()
    {
        Logger::sharedLogger()->flush();
        Logger::sharedLogger()->updateBackends({});
    }
    std::string logged()
    {
        Logger::sharedLogger()->flush();
        return log->text();
    }
};

}  // namespace

TEST(ListOpenedFiles, ListsOpenDescriptorsAndWorkingDirectoriesUnderTheMountPoint)
{
    ListerWorld world;
    for (const std::string name : {"Work", "it's a \"drive\" $(touch x); `id` & *"}) {
        auto mountPoint = world.root / name;
        std::filesystem::create_directories(mountPoint / "Docs");
        auto file = mountPoint / "Docs" / "report.txt";
        std::ofstream(file) << "text";
        int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        ChildInFolder child(mountPoint / "Docs");
        ASSERT_TRUE(child.ready());

        auto result = list(*world.lister, world.root.path(), name);
        ::close(descriptor);
        ASSERT_TRUE(result.lines) << name;
        EXPECT_NE(result.thread, std::this_thread::get_id());
        auto self = std::to_string(::getpid()) + " ";
        EXPECT_TRUE(anyLineHas(result.lines, " " + self)) << name;
        EXPECT_TRUE(anyLineHas(result.lines, " " + std::to_string(descriptor) + " " + file.string())) << name;
        EXPECT_TRUE(anyLineHas(result.lines, " " + std::to_string(child.pid()) + " ")) << name;
        EXPECT_TRUE(anyLineHas(result.lines, " cwd " + (mountPoint / "Docs").string())) << name;
        EXPECT_FALSE(std::filesystem::exists(world.root / name / "x"));
    }
    // A sibling whose name begins with the drive's name is another folder.
    std::filesystem::create_directories(world.root / "Work2");
    auto file = world.root / "Work2" / "other.txt";
    std::ofstream(file) << "text";
    int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    auto result = list(*world.lister, world.root.path(), "Work");
    ::close(descriptor);
    EXPECT_FALSE(result.lines);
    EXPECT_EQ(world.logged().find("lsof command exited with error"), std::string::npos);
}

TEST(ListOpenedFiles, NamesThatAreNotOneComponentAndUnreadableTablesListNothing)
{
    ListerWorld world;
    std::filesystem::create_directories(world.root / "Work");
    int descriptor = ::open((world.root / "Work").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    // The descriptor lies under root/Work, but a drive name of "..", "" or one with "/" never reaches it.
    for (const std::string& name : std::vector<std::string>{"..", ".", "", "Work/..", "../" + world.root.path().filename().string()})
        EXPECT_FALSE(list(*world.lister, world.root / "Work", name).lines) << name;
    EXPECT_TRUE(list(*world.lister, world.root.path(), "Work").lines);
    // A mount directory reached through a symbolic link is compared as the process table shows it.
    std::filesystem::create_directory_symlink(world.root.path(), world.root / "link");
    EXPECT_TRUE(anyLineHas(list(*world.lister, world.root / "link", "Work").lines, " " + (world.root / "Work").string()));

    auto broken = DKListOpenedFilesManager::listOpenedFilesManager(world.root / "no-proc");
    EXPECT_FALSE(list(*broken, world.root.path(), "Work").lines);
    ::close(descriptor);
    EXPECT_NE(world.logged().find("lsof command exited with error"), std::string::npos);
}
