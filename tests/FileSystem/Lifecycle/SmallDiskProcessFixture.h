// The daemon program as a real child process with its application-support folder (databases, logs, cache
// copies, upload cache) on a small disk of its own that a test fills and frees. TearDown ends the daemon
// and repairs its mount before the disk goes, also when a test fails.
#pragma once

#include <cstdint>
#include <memory>

#include "tests/FileSystem/Lifecycle/DaemonProcessFixture.h"
#include "tests/support/SmallDisk.h"

namespace daemonprocess {

class SmallDiskProcessFixture : public DaemonProcessFixture {
protected:
    // The daemon's data folder on a disk of `bytes` where every folder and file takes blocks, as on the
    // user's disk; the test is skipped where no loop mount can be made. Called last in a SetUp.
    void mountSmallDisk(std::uint64_t bytes)
    {
        m_disk = SmallDisk::mountOn(m_base / "data", bytes, SmallDisk::Kind::blocks);
        if (!m_disk)
            GTEST_SKIP() << "needs a loop mount (root)";
    }
    void TearDown() override
    {
        stopChild();
        (void)StaleMountRepair::repair(mountPath());
        m_disk.reset();
        DaemonProcessFixture::TearDown();
    }

    std::unique_ptr<SmallDisk> m_disk;
};

}  // namespace daemonprocess
