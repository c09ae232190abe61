// An unmount that the daemon refuses because the volume is busy: the connector logs the processes that
// hold files under the drive's mount point, as the opened-files lister finds them in the process table.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "Common/Logger/Logger.h"
#include "tests/Components/DriveOperationCoordinators/ConnectorTestSupport.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/WaitFor.h"

using namespace connectortest;

namespace {

// Records the shared logger's lines for one test and gives the backends back at its end.
struct RecordedLog {
    std::shared_ptr<RecordingLogBackend> backend = std::make_shared<RecordingLogBackend>();
    // The logger is shared by the whole process, so this must be set up before the code whose
    // lines are wanted.
    RecordedLog()
    {
        Logger::sharedLogger()->updateBackends({backend});
        Logger::sharedLogger()->flush();
    }
    ~RecordedLog()
    {
        Logger::sharedLogger()->flush();
        Logger::sharedLogger()->updateBackends({});
    }
    // Gives the parameter of the first record with exactly this message, or nothing if it hasn't
    // been logged yet, so it can be polled.
    std::optional<nlohmann::json> runningProcesses() const
    {
        Logger::sharedLogger()->flush();
        for (const auto& record : backend->records()) {
            if (record.message == "Unmount did fail: You have current process(es) using drive")
                return record.params["running_process"];
        }
        return std::nullopt;
    }
};

struct OpenDescriptor {
    int descriptor = -1;
    // O_CLOEXEC keeps the descriptor out of programs started while it is open, which would
    // otherwise hold the file too. A failed open leaves -1, which the destructor skips.
    explicit OpenDescriptor(const std::filesystem::path& path) : descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenDescriptor()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
};

}  // namespace

TEST(DriveConnector, RefusedUnmountLogsTheProcessesHoldingFilesUnderTheMountPoint)
{
    // Declared before the world, so it is destroyed after it and still records while the connector
    // shuts down.
    RecordedLog log;
    ConnectorWorld world("busy");
    ASSERT_TRUE(world.started);
    Answer connected;
    world.connector->connect(world.drive, connected.completion());
    ASSERT_TRUE(connected.wait());
    ASSERT_TRUE(connected.outcomes.front().success);

    std::filesystem::path mountPoint = world.drive->mountPoint;
    std::filesystem::create_directories(mountPoint / "Docs");
    std::ofstream(mountPoint / "Docs" / "open.txt") << "text";
    // Has to be a named object: a temporary would close the file before the unmount is tried.
    OpenDescriptor open(mountPoint / "Docs" / "open.txt");
    ASSERT_GE(open.descriptor, 0);

    Answer refused;
    world.connector->disconnect(world.drive, false, true, refused.completion());
    auto outcome = refused.wait();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->success);
    std::optional<nlohmann::json> processes;
    // Polled, since the answer to the disconnect doesn't promise that the log line is already
    // there.
    ASSERT_TRUE(waitFor([&] { return (processes = log.runningProcesses()).has_value(); }, 15s));
    ASSERT_TRUE(processes->is_array()) << *processes;
    // The spaces make it match a whole number: " 412 " isn't found in " 1412 ".
    auto expected = " " + std::to_string(::getpid()) + " ";
    auto file = " " + std::to_string(open.descriptor) + " " + (mountPoint / "Docs" / "open.txt").string();
    bool found = false;
    // Both parts must be in the same line, so another process's entry for the file can't combine
    // with this process's entry for something else.
    for (const auto& line : *processes)
        found = found || (line.get<std::string>().find(expected) != std::string::npos &&
                          line.get<std::string>().find(file) != std::string::npos);
    EXPECT_TRUE(found) << *processes;
}
