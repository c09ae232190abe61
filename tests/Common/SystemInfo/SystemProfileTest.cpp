/*
 * Checks the system profile: values read from proc, sys and etc trees, their formatting, the list
 * of installed applications, and the "Hardware information" record logged from all of these. The
 * tests write a made-up machine below a temporary root and pass that root to the readers, so the
 * results do not depend on the host. The record can arrive from another thread, so
 * RecordingBackend lets a test wait for it, and RecordingLoggers hands out a logger on top of that
 * backend. The last test uses the real logger factory instead and reads the log file.
 */
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "Common/Logger/DKDiagnosticLoggingConfiguration.h"
#include "Common/Logger/ZDLoggerFactory.h"
#include "Common/SystemInfo/OVDInstalledApplicationFinder.h"
#include "Common/SystemInfo/OVDSystemProfileLogger.h"
#include "Common/SystemInfo/OVHardwareInformationReader.h"
#include "Common/SystemInfo/OVSystemInformationProviderFactory.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "tests/support/WaitFor.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Keeps message, level and params of each record as one JSON object; the source location is
// dropped. The mutex is needed because the logger may write from another thread while a test
// reads.
class RecordingBackend : public DKLoggerBackendProtocol {
public:
    void logMessage(const std::string& message, int level, const nlohmann::json& params, const char*, const char*,
                    int) override
    {
        std::lock_guard guard(m_mutex);
        m_records.push_back({{"message", message}, {"level", level}, {"params", params}});
        m_changed.notify_all();
    }
    // Waits (bounded) for `count` records.
    std::vector<nlohmann::json> waitForRecords(size_t count)
    {
        std::unique_lock lock(m_mutex);
        // The predicate is tested before sleeping, so records that arrived earlier count. After
        // ten seconds the call returns what is there, perhaps fewer than asked for; callers
        // therefore check the size before they index the result.
        m_changed.wait_for(lock, 10s, [&] { return m_records.size() >= count; });
        return m_records;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<nlohmann::json> m_records;
};

// Gives the same logger for every file name and notes each request in order, repeats included, so
// a test can see which files were asked for and how often.
class RecordingLoggers : public OVLogFileLoggerProviding {
public:
    std::shared_ptr<Logger> loggerWithLogFileName(const std::string& fileName) override
    {
        std::lock_guard guard(m_mutex);
        m_requested.push_back(fileName);
        return m_logger;
    }
    // Has to stay above m_logger: members are initialized in order of declaration, and m_logger's
    // initializer uses this pointer.
    std::shared_ptr<RecordingBackend> backend = std::make_shared<RecordingBackend>();
    std::vector<std::string> requested()
    {
        std::lock_guard guard(m_mutex);
        return m_requested;
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<Logger> m_logger = std::make_shared<Logger>(Logger::Backends{backend},
                                                                DispatchQueue::createSerial("com.orvane.test.hw"));
    std::vector<std::string> m_requested;
};

// A machine in a temporary folder: proc/, sys/, etc/ and application folders.
class SystemProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp() replaces the X's in the buffer itself, so the pattern must be a writable
        // string and holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "sysprofile.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override { fs::remove_all(m_root); }

    void put(const std::string& relative, const std::string& contents)
    {
        fs::create_directories((m_root / relative).parent_path());
        ASSERT_TRUE(writeFileAtomically(m_root / relative, contents));
    }
    void makeFullMachine()
    {
        std::string cpuinfo;
        // Four logical processors with core ids 0, 0, 1, 1 on one physical id make two physical
        // cores. The 1800 MHz given here differs from the frequency file below, so the expected
        // 2.6 GHz shows that the file wins.
        for (int processor = 0; processor < 4; ++processor)
            cpuinfo += "processor\t: " + std::to_string(processor) +
                       "\nmodel name\t: Intel(R) Core(TM) i7-8850H CPU @ 2.60GHz\nphysical id\t: 0\ncore id\t\t: " +
                       std::to_string(processor / 2) + "\ncpu MHz\t\t: 1800.000\n\n";
        put("proc/cpuinfo", cpuinfo);
        // 16777216 kB x 1024 = 17,179,869,184 bytes, which the details show as "16 GB".
        put("proc/meminfo", "MemTotal:       16777216 kB\nMemFree:         1000 kB\n");
        put("proc/sys/kernel/ostype", "Linux\n");
        put("proc/sys/kernel/osrelease", "6.1.0-13-amd64\n");
        put("proc/sys/kernel/hostname", "workstation\n");
        // The file counts in kHz: 2600000 x 1000 = 2,600,000,000 Hz.
        put("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "2600000\n");
        // The first-level cache is not part of the expected details, which have keys for levels 2
        // and 3 only.
        put("sys/devices/system/cpu/cpu0/cache/index0/level", "1\n");
        put("sys/devices/system/cpu/cpu0/cache/index0/type", "Data\n");
        put("sys/devices/system/cpu/cpu0/cache/index0/size", "32K\n");
        put("sys/devices/system/cpu/cpu0/cache/index2/level", "2\n");
        put("sys/devices/system/cpu/cpu0/cache/index2/type", "Unified\n");
        put("sys/devices/system/cpu/cpu0/cache/index2/size", "256K\n");
        put("sys/devices/system/cpu/cpu0/cache/index3/level", "3\n");
        put("sys/devices/system/cpu/cpu0/cache/index3/type", "Unified\n");
        put("sys/devices/system/cpu/cpu0/cache/index3/size", "9216K\n");
        // There is no serial number file beside these two, so the reader has no serial and the
        // details hold an empty text for it.
        put("sys/class/dmi/id/product_name", "ThinkPad X1\n");
        put("sys/class/dmi/id/product_uuid", "4C4C4544-0042\n");
        put("etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
        // This name wins over "workstation" from the kernel's hostname file, just as PRETTY_NAME
        // above wins over NAME.
        put("etc/machine-info", "PRETTY_HOSTNAME=\"Ada's laptop\"\n");
    }

    fs::path m_root;
};

}  // namespace

TEST(OVHardwareInformationReader, ParseBrandName)
{
    // The marks (R) and (TM), the model number after "i7" and everything from "CPU" on disappear.
    // In the AMD name below, "7", "5800X" and the "8-" of "8-Core" go too, while "i7" and "M1"
    // stay.
    EXPECT_EQ(OVHardwareInformationReader::parseBrandName(std::string("Intel(R) Core(TM) i7-8850H CPU @ 2.60GHz")),
              "Intel Core i7");
    EXPECT_EQ(OVHardwareInformationReader::parseBrandName(std::string("Apple M1")), "Apple M1");
    // Nothing stands before "CPU", so the result is an empty string; a name that is absent stays
    // nullopt.
    EXPECT_EQ(OVHardwareInformationReader::parseBrandName(std::string("CPU Intel")), "");
    EXPECT_EQ(OVHardwareInformationReader::parseBrandName(std::string("AMD Ryzen 7 5800X 8-Core Processor")),
              "AMD Ryzen Core Processor");
    EXPECT_EQ(OVHardwareInformationReader::parseBrandName(std::nullopt), std::nullopt);
}

TEST_F(SystemProfileTest, ReadsAndFormatsTheMachine)
{
    makeFullMachine();
    OVHardwareInformationProvider hardware(m_root);
    EXPECT_EQ(hardware.systemProcessorSpeed(), 2'600'000'000u);
    EXPECT_EQ(hardware.systemProcessorPhysicalCores(), 2u);
    EXPECT_EQ(hardware.systemProcessorLogicalCores(), 4u);
    EXPECT_EQ(hardware.systemMemorySize(), 17'179'869'184u);
    EXPECT_FALSE(hardware.systemSerialNumber());

    auto provider = OVSystemInformationProviderFactory::systemInformationProvider(hardware, m_root);
    // Compares the whole object, so a key that is added, renamed or lost fails here. The values
    // are texts, the core counts included.
    EXPECT_EQ(provider->details(), (nlohmann::json{
                                       {"System Name", "Ada's laptop"},
                                       {"OS Name", "Debian GNU/Linux 12 (bookworm)"},
                                       {"System Memory", "16 GB"},
                                       {"System Serial", ""},
                                       {"System UUID", "4C4C4544-0042"},
                                       {"System Model", "ThinkPad X1"},
                                       {"System Processor Name", "Intel Core i7"},
                                       {"System Processor Speed", "2.6 Ghz"},
                                       {"System Processor Physical Cores", "2"},
                                       {"System Processor Logical Cores", "4"},
                                       {"System Processor L2 Cache Size", "256 KB"},
                                       {"System Processor L3 Cache Size", "9 MB"},
                                       {"System Kernel Name", "Linux"},
                                       {"System Kernel Version", "6.1.0-13-amd64"},
                                   }));
}

TEST_F(SystemProfileTest, MissingValuesGiveZeroTextsAndEmptyDetails)
{
    put("proc/sys/kernel/hostname", "box\n");
    OVHardwareInformationProvider hardware(m_root);
    auto provider = OVSystemInformationProviderFactory::systemInformationProvider(hardware, m_root);
    // The formatted getters show a missing number as zero, while the details below hold an empty
    // text for the core count. Without etc/machine-info the system name falls back to the
    // hostname.
    EXPECT_EQ(provider->systemProcessorSpeed(), "0 Ghz");
    EXPECT_EQ(provider->systemProcessorL3CacheSize(), "0 bytes");
    EXPECT_EQ(provider->systemName(), "box");
    auto details = provider->details();
    // The 14 keys stay present even without values. The check comes before the lookups because
    // operator[] on a non-const JSON object adds a missing key.
    EXPECT_EQ(details.size(), 14u);
    EXPECT_EQ(details["System Serial"], "");
    EXPECT_EQ(details["OS Name"], "");
    EXPECT_EQ(details["System Processor Physical Cores"], "");

    // cpu MHz stands in when there is no frequency file.
    put("proc/cpuinfo", "processor : 0\ncpu MHz : 2400.5\n");
    // 2400.5 x 1,000,000 = 2,400,500,000 Hz, so the fraction of the MHz value is kept.
    EXPECT_EQ(OVHardwareInformationReader::systemProcessorControlByKey("hw.cpufrequency", m_root), 2'400'500'000u);
}

TEST_F(SystemProfileTest, FindsDesktopApplicationsWithUserEntriesFirst)
{
    put("user/applications/editor.desktop", "[Desktop Entry]\nType=Application\nName=My Editor\n");
    // The file name identifies an entry across folders, and the first folder in the list decides.
    // "Hidden=true" here therefore also suppresses the system's removed.desktop, so neither "Gone"
    // nor "Removed App" is listed.
    put("user/applications/removed.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
    put("system/applications/editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\n");
    put("system/applications/removed.desktop", "[Desktop Entry]\nType=Application\nName=Removed App\n");
    // Found although it lies in a subfolder. The Name in the [Desktop Entry] group counts; "New
    // Window" belongs to an action.
    put("system/applications/kde/viewer.desktop",
        "[Desktop Entry]\nName=Viewer\nType=Application\n[Desktop Action New]\nName=New Window\n");
    put("system/applications/link.desktop", "[Desktop Entry]\nType=Link\nName=A Link\n");
    put("system/applications/readme.txt", "Name=Not an entry\n");
    // The second folder does not exist and is passed over without ending the search.
    auto names = OVDInstalledApplicationFinder::installedApplications(
        {m_root / "user/applications", m_root / "missing", m_root / "system/applications"});
    EXPECT_EQ(names, (std::vector<std::string>{"My Editor", "Viewer"}));
}

TEST_F(SystemProfileTest, ProfileIsWrittenToHardwareLogOnce)
{
    makeFullMachine();
    put("user/applications/editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\n");
    put("proc/modules", "fuse 176128 3 - Live 0x0\nvboxdrv 696320 2 - Live 0x0 (OE)\n");
    KernelModuleSources modules;
    // Both sources point into the temporary folder, so the host's own modules stay out of the
    // result. The expected names are the first word of each line in proc/modules.
    modules.procModules = m_root / "proc/modules";
    modules.sysModule = m_root / "sys/module";

    auto loggers = std::make_shared<RecordingLoggers>();
    auto profiler = std::make_shared<OVDSystemProfiler>(modules);
    auto profileLogger = std::make_shared<OVDSystemProfileLogger>(profiler, loggers);
    auto finder = std::make_shared<OVDInstalledApplicationFinder>(std::vector<fs::path>{m_root / "user/applications"});
    OVHardwareInformationProvider hardware(m_root);
    auto provider = OVSystemInformationProviderFactory::systemInformationProvider(hardware, m_root);

    EXPECT_FALSE(profileLogger->didInfoLogged());
    profileLogger->logSystemInformation(nullptr, finder, provider);
    // Checked without waiting, so the module list has to be ready when logSystemInformation()
    // returns; the record may come later and is waited for.
    EXPECT_EQ(profiler->systemLoadedKernelExtensions(), (std::vector<std::string>{"fuse", "vboxdrv"}));

    auto records = loggers->backend->waitForRecords(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(profileLogger->didInfoLogged());
    EXPECT_EQ(loggers->requested(), (std::vector<std::string>{"hardware.log"}));
    EXPECT_EQ(records[0]["message"], "Hardware information");
    EXPECT_EQ(records[0]["level"], 400);
    const auto& params = records[0]["params"];
    EXPECT_EQ(params["Loaded Kexts:"], (nlohmann::json{"fuse", "vboxdrv"}));
    EXPECT_EQ(params["Installed Applications:"], (nlohmann::json{"Editor"}));
    EXPECT_EQ(params["System Information"]["System Model"], "ThinkPad X1");
}

TEST_F(SystemProfileTest, ProfileWithoutApplicationsIsStillWritten)
{
    auto loggers = std::make_shared<RecordingLoggers>();
    KernelModuleSources modules;
    modules.procModules = m_root / "none";
    auto profiler = std::make_shared<OVDSystemProfiler>(modules);
    auto profileLogger = std::make_shared<OVDSystemProfileLogger>(profiler, loggers);
    auto finder = std::make_shared<OVDInstalledApplicationFinder>(std::vector<fs::path>{m_root / "nothing"});
    OVHardwareInformationProvider hardware(m_root);
    profileLogger->logSystemInformation(nullptr, finder,
                                        OVSystemInformationProviderFactory::systemInformationProvider(hardware, m_root));
    auto records = loggers->backend->waitForRecords(1);
    ASSERT_EQ(records.size(), 1u);
    // Empty lists are written as empty arrays, neither null nor left out.
    EXPECT_EQ(records[0]["params"]["Installed Applications:"], nlohmann::json::array());
    EXPECT_EQ(records[0]["params"]["Loaded Kexts:"], nlohmann::json::array());
    EXPECT_EQ(records[0]["params"]["System Information"]["System Serial"], "");
}

TEST_F(SystemProfileTest, RealLogFactoryWritesHardwareLog)
{
    makeFullMachine();
    KernelModuleSources modules;
    modules.procModules = m_root / "none";
    auto loggers = std::make_shared<ZDLoggerFactory>(
        std::make_shared<DKDiagnosticLoggingConfiguration>(m_root / "Logs", std::nullopt));
    auto profiler = std::make_shared<OVDSystemProfiler>(modules);
    auto profileLogger = std::make_shared<OVDSystemProfileLogger>(profiler, loggers);
    auto finder = std::make_shared<OVDInstalledApplicationFinder>(std::vector<fs::path>{m_root / "nothing"});
    OVHardwareInformationProvider hardware(m_root);
    profileLogger->logSystemInformation(nullptr, finder,
                                        OVSystemInformationProviderFactory::systemInformationProvider(hardware, m_root));

    // The factory's logger for the file writes it below the diagnostic folder, in lower case.
    fs::path log = m_root / "Logs" / "diagnostic" / "generic" / "hardware.log";
    // Kept outside the lambda so that a failed expectation can print what was last read.
    std::string text;
    // The profile is written on the finder's queue.
    waitFor([&] {
        // Flushed on every try, since the record may be logged only after an earlier flush.
        loggers->loggerWithLogFileName("Hardware.log")->flush();  // the same logger, any case
        auto read = readWholeFile(log);
        text = read ? *read : std::string();
        return text.find("Hardware information") != std::string::npos;
    });
    EXPECT_NE(text.find("[Info] Hardware information"), std::string::npos) << text;
    EXPECT_NE(text.find("ThinkPad X1"), std::string::npos);
    EXPECT_TRUE(profileLogger->didInfoLogged());
}
