/*
 * Feeds fixed text and a fake module tree to the kernel extension wrappers and checks the records
 * they build and what the dump logs from them. The plain tests mostly hand literal command output
 * to static parsing functions, while the fixture tests write files under a temporary root and pass
 * their paths in through KernelModuleSources. The dump tests log through a real DKLogger on a
 * serial queue into a recording backend, so they must flush the logger before they read the
 * records. One test reads the modules of the running system and therefore asserts just what holds
 * on any machine.
 */
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include <gtest/gtest.h>

#include "Common/KernelExtensionUtilities/DKKernelExtensionsDump.h"
#include "Common/KernelExtensionUtilities/DKKextstatWrapper.h"
#include "Common/KernelExtensionUtilities/DKKmutilWrapper.h"
#include "Common/Logger/DKLogger.h"
#include "Platform/FileSystem/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

// Turns each log call into one JSON object with message, level and params, so that a test can
// compare them by value; the source location is dropped. The mutex is there because the logger's
// queue may deliver on another thread than the one that reads.
class RecordingBackend : public DKLoggerBackendProtocol {
public:
    void logMessage(const std::string& message, int level, const nlohmann::json& params, const char*, const char*,
                    int) override
    {
        std::lock_guard guard(m_mutex);
        m_records.push_back({{"message", message}, {"level", level}, {"params", params}});
    }
    // Hands out a copy made under the lock, so the caller can index it without holding the mutex.
    std::vector<nlohmann::json> records()
    {
        std::lock_guard guard(m_mutex);
        return m_records;
    }

private:
    std::mutex m_mutex;
    std::vector<nlohmann::json> m_records;
};

// A fake /proc/modules and /sys/module in a temporary folder.
class KernelModulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer;
        // afterwards the string holds the name of the folder that was created.
        std::string pattern = (fs::temp_directory_path() / "kmods.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // Only the path is set here and no file is made. MissingModuleListGivesEmptyLists relies
        // on that; the other fixture test creates the file with writeModules.
        m_sources.procModules = m_root / "modules";
        m_sources.sysModule = m_root / "sys";
        fs::create_directories(m_sources.sysModule / "vboxdrv");
        // The value ends in a newline, as sysfs files do, and the test expects it back without
        // that newline.
        ASSERT_TRUE(writeFileAtomically(m_sources.sysModule / "vboxdrv" / "version", "7.0.10 r158379\n"));
        ASSERT_TRUE(writeFileAtomically(m_sources.sysModule / "vboxdrv" / "srcversion", "ABCDEF0123\n"));
    }
    void TearDown() override { fs::remove_all(m_root); }

    void writeModules(const std::string& text) { ASSERT_TRUE(writeFileAtomically(m_sources.procModules, text)); }

    fs::path m_root;
    KernelModuleSources m_sources;
};

}  // namespace

TEST(DKKextstatWrapper, ParsesTheLoadedExtensionTable)
{
    // Two of the four rows below the header survive. Row 43 has neither a UUID nor a linked list,
    // and "x44" is not a number, so both are left out without disturbing their neighbours.
    const std::string output =
        "Index Refs Address            Size       Wired      Name (Version) UUID <Linked Against>\n"
        "    1  142 0xffffff7f80a00000 0x5000     0x5000     com.apple.driver.AppleHDA (2.1.7) 1A2B-3C <5 4 3>\n"
        "   42    0 0xffffff7f80b00000 0x9000     0x9000     org.virtualbox.kext.VBoxDrv (6.1) 9F-00 <8 6 5 3 2 1>\n"
        "   43    0 0xffffff7f80c00000 0x1000     0x1000     short.line (1.0)\n"
        "  x44    0 0xffffff7f80c00000 0x1000     0x1000     bad.index (1.0) 00-11 <1>\n";
    auto list = DKKextstatWrapper::processRawCommandOutput(output);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->kextIndex(), 1);
    EXPECT_EQ(list[0]->refs(), 142);
    EXPECT_EQ(list[0]->address(), "0xffffff7f80a00000");
    EXPECT_EQ(list[0]->size(), "0x5000");
    EXPECT_EQ(list[0]->name(), "com.apple.driver.AppleHDA");
    EXPECT_EQ(list[0]->version(), "2.1.7");
    EXPECT_EQ(list[0]->uuid(), "1A2B-3C");
    EXPECT_FALSE(list[0]->isThirdParty());
    EXPECT_TRUE(list[1]->isThirdParty());
    // The row ends in <8 6 5 3 2 1>, but those numbers are not carried into this list.
    EXPECT_TRUE(list[1]->linkedAgainstIndexes().empty());

    auto description = list[0]->description();
    // The digits after "[0x" are not predictable, so the text is checked in two halves around
    // them.
    EXPECT_TRUE(description.starts_with("<DKKextInfo: [0x")) << description;
    EXPECT_TRUE(description.ends_with(
        "]self.kextIndex=1, self.refs=142, self.address=0xffffff7f80a00000, self.size=0x5000, self.wired=0x5000, "
        "self.name=com.apple.driver.AppleHDA, self.version=2.1.7, self.uuid=1A2B-3C, self.thirdParty=NO>"))
        << description;
}

TEST_F(KernelModulesTest, ReadsLoadedModulesAndMarksOutOfTreeOnesThirdParty)
{
    // Three of the five lines give a record: "garbage line" has too few fields, and the ext4 line
    // has "x" where the reference count belongs. The letter O in the closing flags, as in (OE) and
    // (POE), is how the kernel marks an out-of-tree module.
    writeModules("fuse 176128 3 - Live 0xffffffffc0800000\n"
                 "vboxdrv 696320 2 vboxnetadp,vboxnetflt, Live 0xffffffffc0a00000 (OE)\n"
                 "garbage line\n"
                 "ext4 1032192 x - Live 0x0000000000000000\n"
                 "nvidia 56291328 10 - Live 0x0000000000000000 (POE)\n");
    DKKextstatWrapper wrapper(nullptr, m_sources);
    const auto& loaded = wrapper.loadedExtensions();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0]->name(), "fuse");
    EXPECT_EQ(loaded[0]->kextIndex(), 1);
    EXPECT_EQ(loaded[0]->refs(), 3);
    EXPECT_EQ(loaded[0]->size(), "176128");
    EXPECT_EQ(loaded[0]->address(), "0xffffffffc0800000");
    // The fake sys tree has no folder for fuse, so its version is empty. The version and UUID of
    // vboxdrv come from its version and srcversion files.
    EXPECT_EQ(loaded[0]->version(), "");
    EXPECT_FALSE(loaded[0]->isThirdParty());
    EXPECT_EQ(loaded[1]->version(), "7.0.10 r158379");
    EXPECT_EQ(loaded[1]->uuid(), "ABCDEF0123");

    const auto& thirdParty = wrapper.loadedThirdPartyExtensions();
    ASSERT_EQ(thirdParty.size(), 2u);
    EXPECT_EQ(thirdParty[0]->name(), "vboxdrv");
    EXPECT_EQ(thirdParty[1]->name(), "nvidia");

    auto logger = std::make_shared<DKLogger>(DispatchQueue::createSerial("com.orvane.test.kext"));
    auto backend = std::make_shared<RecordingBackend>();
    logger->addBackend(backend);
    DKKernelExtensionsDump::dumpKernelExtensionsInfo(wrapper, logger, DKLoggerLevelInfo);
    DKKernelExtensionsDump::dumpKernelExtensionsInfo(wrapper, logger, DKLoggerLevelDebug);
    // Waits until the logger has handed its queued records to the backend; read earlier, the list
    // could still be short.
    logger->flush();
    auto records = backend->records();
    ASSERT_EQ(records.size(), 3u);  // info only, then info and debug
    EXPECT_EQ(records[0]["message"], "Kernel extensions info.");
    EXPECT_EQ(records[0]["level"], 400);
    EXPECT_EQ(records[0]["params"],
              (nlohmann::json{{"loadedTotal", 3}, {"loadedThirdParty", 2}, {"containsVirtualBox", "yes"}}));
    EXPECT_EQ(records[2]["message"], "Kernel thirdparty extensions.");
    EXPECT_EQ(records[2]["level"], 500);
    EXPECT_EQ(records[2]["params"], (nlohmann::json{{"extensions", "vboxdrv, nvidia"}}));
}

// SetUp leaves the module list file absent, so the wrapper is asked to read a path that does not
// exist and must answer with empty lists.
TEST_F(KernelModulesTest, MissingModuleListGivesEmptyLists)
{
    DKKextstatWrapper wrapper(nullptr, m_sources);
    EXPECT_TRUE(wrapper.loadedExtensions().empty());
    EXPECT_TRUE(wrapper.loadedThirdPartyExtensions().empty());

    auto logger = std::make_shared<DKLogger>(DispatchQueue::createSerial("com.orvane.test.kext"));
    auto backend = std::make_shared<RecordingBackend>();
    logger->addBackend(backend);
    // The dump writes at info and debug level, and a warning limit admits neither, so no record
    // may arrive.
    DKKernelExtensionsDump::dumpKernelExtensionsInfo(wrapper, logger, DKLoggerLevelWarning);
    logger->flush();
    EXPECT_TRUE(backend->records().empty());
}

TEST(DKKextstatWrapper, ReadsTheRunningSystemsModules)
{
    // Whatever this machine has loaded: every record has a name and a positive index.
    DKKextstatWrapper wrapper(nullptr);
    for (const auto& info : wrapper.loadedExtensions()) {
        EXPECT_FALSE(info->name().empty());
        EXPECT_GT(info->kextIndex(), 0);
    }
}

TEST(DKKmutilWrapper, ReadsTheJsonListing)
{
    // An empty array, text that is not JSON and a JSON object in place of an array all end in an
    // empty list.
    EXPECT_TRUE(DKKmutilWrapper::processRawCommandOutput("[]").empty());
    EXPECT_TRUE(DKKmutilWrapper::processRawCommandOutput("not json").empty());
    EXPECT_TRUE(DKKmutilWrapper::processRawCommandOutput("{\"name\":\"x\"}").empty());
    auto list = DKKmutilWrapper::processRawCommandOutput(
        R"([{"name":"com.orvane.OrvaneFS.filesystems.orvanefs","version":"4.2","path":"/Library/x.kext"},
            {"name":"com.apple.nopath","version":"1"},
            {"name":"com.apple.iokit","version":"2","path":"/System/y.kext"}])");
    // The middle entry has no path and is dropped, so index 1 is the third entry of the input.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name(), "com.orvane.OrvaneFS.filesystems.orvanefs");
    EXPECT_EQ(list[0].version(), "4.2");
    EXPECT_EQ(list[0].location(), "/Library/x.kext");
    EXPECT_TRUE(list[0].isThirdParty());
    EXPECT_FALSE(list[1].isThirdParty());
}

TEST(DKKmutilWrapper, ReadsInstalledModuleFiles)
{
    // Each line reads "file: dependencies". The name is the file name without .ko and a
    // compression suffix, so fuse.ko.xz gives fuse, and the location is the file joined to the
    // module folder. The blank line and the line with nothing before its colon give no record.
    auto list = DKKmutilWrapper::processModulesDep(
        "kernel/fs/fuse/fuse.ko.xz:\nupdates/dkms/vboxdrv.ko: kernel/x.ko\n\n:broken\n", "/lib/modules/6.1.0", "6.1.0");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name(), "fuse");
    EXPECT_EQ(list[0].location(), "/lib/modules/6.1.0/kernel/fs/fuse/fuse.ko.xz");
    EXPECT_EQ(list[1].name(), "vboxdrv");
    EXPECT_EQ(list[1].version(), "6.1.0");
}
