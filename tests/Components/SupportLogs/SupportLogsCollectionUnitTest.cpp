// Collecting and packing support logs on real folders: the layouts of the contact-support and log-pull
// sets, the name patterns, excluded files, per-source failures and the clean-up of the work folder.
#include "Common/FileManager/DKFileManager.h"
#include "Common/Logger/DKDiagnosticLoggingConfiguration.h"
#include "Components/SupportLogs/Collection/PrepareLogsStep.h"
#include "Components/SupportLogs/Collection/SupportLogDescriptorSets.h"
#include "tests/Components/SupportLogs/SupportLogsTestSupport.h"

using namespace supportlogs_test;
namespace fs = std::filesystem;

namespace {
class SupportLogsCollection : public testing::Test {
protected:
    SupportLogsCollection()
    {
        m_locations.supportFolder = m_temporary.path() / "support";
        m_locations.reportsFolder = m_temporary.path() / "reports";
        m_locations.finderExtensionLogsFolder = m_temporary.path() / "extension" / "logs";
    }

    fs::path logs() const { return m_locations.logsFolder(); }
    fs::path data() const { return m_locations.dataFolder(); }

    // Runs the packing step; answers the archive's entries relative to the work folder's name.
    Expected<std::set<std::string>> pack(std::vector<SupportLogDescriptor> descriptors)
    {
        auto fileManager = std::make_shared<DKFileManager>();
        auto preparator = std::make_shared<SupportLogsPreparator>(std::move(descriptors),
                                                                  std::vector<std::string>{".DS_Store"}, fileManager);
        auto step = std::make_shared<PrepareLogsStep>(preparator, std::make_shared<ZipArchiver>(), fileManager,
                                                      std::make_shared<Logger>(Logger::Backends{}));
        fs::path workFolder = logs() / "1712345678.5";
        fs::path archive = logs() / "orvane_drive_logs_1712345678.5.zip";
        std::optional<std::string> output;
        std::optional<Error> error;
        int calls = 0;
        step->perform()(SupportLogsArchivePaths{workFolder.string(), archive.string()},
                        [&](std::optional<std::string> result, std::optional<Error> failure) {
                            ++calls;
                            output = result;
                            error = failure;
                        });
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(fs::exists(workFolder)) << "the work folder is deleted in every case";
        if (error)
            return makeUnexpected(*error);
        EXPECT_EQ(output, archive.string());
        std::set<std::string> entries;
        for (const auto& name : zipEntries(archive)) {
            EXPECT_TRUE(name.starts_with("1712345678.5/")) << name;
            if (name != "1712345678.5/" && !name.ends_with("/"))
                entries.insert(name.substr(std::string("1712345678.5/").size()));
        }
        return entries;
    }

    TemporaryFolder m_temporary;
    SupportLogsLocations m_locations;
};
}

TEST_F(SupportLogsCollection, ContactSupportArchiveHoldsEveryDrivesLogsAndTheMatchingReports)
{
    writeFile(data() / "uuid-1" / "OrvaneDB.db");
    writeFile(data() / "uuid-1" / ".DS_Store");
    writeFile(data() / "uuid-2" / "OrvaneDB.db");
    writeFile(logs() / "OrvaneFS" / "uuid-1" / "fs.log");
    writeFile(logs() / DKDiagnosticLoggingConfiguration::kDiagnosticFolderName / "uuid-1" / "diag.log");
    writeFile(logs() / DKDiagnosticLoggingConfiguration::kDiagnosticFolderName / "generic" / "diag.log");
    writeFile(logs() / "sync" / "sync.log");
    writeFile(logs() / "sync" / "deep" / ".DS_Store");
    writeFile(logs() / "OrvaneDriveUILogs" / "orvane_connect_ui.log");
    writeFile(logs() / "general_actions.log");
    writeFile(logs() / "general_actions_1.zip");
    writeFile(logs() / "install_2024.log");
    writeFile(logs() / "unrelated.txt");
    writeFile(logs() / ".DS_Store");
    writeFile(m_locations.reportsFolder / "orvane-Helper.CRASH");
    writeFile(m_locations.reportsFolder / "Orvane\xCC\x81 report.crash");    // combining accent
    writeFile(m_locations.reportsFolder / "Orvane\xF0\x9F\x98\x80.ips");      // outside the BMP
    writeFile(m_locations.reportsFolder / "Other.crash");
    writeFile(m_locations.reportsFolder / "Finder_2024.spin");
    writeFile(m_locations.reportsFolder / "Finder_2024.spin.old");
    writeFile(m_locations.reportsFolder / "OrvaneConnect.diag");
    writeFile(m_locations.finderExtensionLogsFolder / "extension.log");
    writeFile(m_locations.finderExtensionLogsFolder / ".DS_Store");

    auto entries = pack(SupportLogDescriptorSets::contactSupportSet(m_locations));
    ASSERT_TRUE(entries) << entries.error().message;
    std::set<std::string> expected = {"orvane_drive_db/uuid-1/OrvaneDB.db",
                                      "orvane_drive_db/uuid-2/OrvaneDB.db",
                                      "OrvaneFS/uuid-1/fs.log",
                                      "diagnostics/uuid-1/diag.log",
                                      "diagnostics/generic/diag.log",
                                      "sync/sync.log",
                                      "OrvaneDriveUILogs/orvane_connect_ui.log",
                                      "general_actions.log",
                                      "general_actions_1.zip",
                                      "install_2024.log",
                                      "Crashes/orvane-Helper.CRASH",
                                      "Crashes/Orvane\xCC\x81 report.crash",
                                      "Crashes/Orvane\xF0\x9F\x98\x80.ips",
                                      "Spin/Finder_2024.spin",
                                      "SystemDiagnosticFiles/OrvaneConnect.diag",
                                      "FinderExtension/extension.log"};
    EXPECT_EQ(*entries, expected);
}

TEST_F(SupportLogsCollection, LogPullArchiveHoldsOneDriveUnderItsNameAndTheGenericDiagnostics)
{
    auto drive = Drive::make("Team/Work", "uuid-1", "/m", "/o", "ann", "acme.example.invalid", "", "dev", "/", 1);
    writeFile(data() / "uuid-1" / "OrvaneDB.db");
    writeFile(data() / "uuid-2" / "OrvaneDB.db");
    writeFile(logs() / "OrvaneFS" / "uuid-1" / "fs.log");
    writeFile(logs() / "OrvaneFS" / "uuid-2" / "fs.log");
    writeFile(logs() / DKDiagnosticLoggingConfiguration::kDiagnosticFolderName / "uuid-1" / "diag.log");
    writeFile(logs() / DKDiagnosticLoggingConfiguration::kDiagnosticFolderName / "generic" / "diag.log");

    auto entries = pack(SupportLogDescriptorSets::logPullSet(m_locations, *drive));
    ASSERT_TRUE(entries) << entries.error().message;
    // The drive name becomes one file name: its "/" cannot place the copy elsewhere.
    std::set<std::string> expected = {"Team_Work_db/OrvaneDB.db", "OrvaneFS/fs.log", "diagnostics/diag.log",
                                      "diagnostics/generic/diag.log"};
    EXPECT_EQ(*entries, expected);
}

TEST_F(SupportLogsCollection, LogPullOfADriveWithoutAnyFoldersStillPacksTheRest)
{
    auto drive = Drive::make("Empty", "uuid-9", "/m", "/o", "ann", "acme", "", "dev", "/", 1);
    writeFile(logs() / "general_actions.log");
    auto entries = pack(SupportLogDescriptorSets::logPullSet(m_locations, *drive));
    ASSERT_TRUE(entries) << entries.error().message;
    EXPECT_EQ(*entries, (std::set<std::string>{"general_actions.log"}));
    EXPECT_TRUE(fs::is_directory(data())) << "building a set makes the data folder";
}

TEST_F(SupportLogsCollection, LinksReachingOutsideTheCollectedFoldersAreNotFollowed)
{
    fs::path outside = m_temporary.path() / "outside";
    writeFile(outside / "private.key", "not a log");
    writeFile(logs() / "sync" / "sync.log");
    fs::create_symlink(outside / "private.key", logs() / "sync" / "escape.log");
    fs::create_symlink("../../../outside/private.key", logs() / "sync" / "relative-escape.log");
    fs::create_symlink(outside, logs() / "sync" / "escaped-folder");
    fs::create_symlink("sync.log", logs() / "sync" / "alias.log");  // stays inside: archived as the file
    writeFile(m_locations.reportsFolder / "Orvane-real.crash");
    fs::create_symlink(outside / "private.key", m_locations.reportsFolder / "Orvane-link.crash");

    auto entries = pack(SupportLogDescriptorSets::contactSupportSet(m_locations));
    ASSERT_TRUE(entries) << entries.error().message;
    EXPECT_EQ(*entries, (std::set<std::string>{"sync/sync.log", "sync/alias.log", "Crashes/Orvane-real.crash"}));
}

TEST_F(SupportLogsCollection, EmptyWorkFolderIsPackedLikeAnyOther)
{
    auto entries = pack({});
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->empty());
}

TEST_F(SupportLogsCollection, UnreadableReportsFolderFailsOnceNamingItAndLeavesNoWorkFolder)
{
    writeFile(m_locations.reportsFolder, "a file where the reports folder should be");
    writeFile(logs() / "general_actions.log");
    auto entries = pack(SupportLogDescriptorSets::contactSupportSet(m_locations));
    ASSERT_FALSE(entries);
    EXPECT_EQ(entries.error().domain, PreparationError::kDomain);
    const std::string& text = entries.error().message;
    std::string source = m_locations.reportsFolder.string() + " - ";
    ASSERT_TRUE(text.starts_with(source)) << text;
    EXPECT_EQ(text.find(source, 1), std::string::npos) << "named once for three descriptors: " << text;
    EXPECT_TRUE(text.ends_with(" \n"));
    EXPECT_FALSE(fs::exists(logs() / "orvane_drive_logs_1712345678.5.zip")) << "no archive after a failed preparation";
}

TEST_F(SupportLogsCollection, ExistingTargetIsAFailureButOtherDescriptorsAreStillCollected)
{
    writeFile(logs() / "a" / "one.log");
    writeFile(logs() / "b" / "two.log");
    std::vector<SupportLogDescriptor> descriptors = {{(logs() / "a").string(), "same", std::nullopt},
                                                     {(logs() / "b").string(), "same", std::nullopt},
                                                     {(logs() / "missing").string(), "missing", std::nullopt}};
    SupportLogsPreparator preparator(descriptors, {}, std::make_shared<DKFileManager>());
    fs::path workFolder = m_temporary.path() / "work";
    auto result = preparator.prepareLogs(workFolder);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().message.starts_with((logs() / "b").string() + " - ")) << result.error().message;
    EXPECT_EQ(result.error().message.find("missing"), std::string::npos) << "a missing source is no failure";
    EXPECT_TRUE(fs::exists(workFolder / "same" / "one.log")) << "what was copied stays";
}

struct PatternCase {
    const char* pattern;
    const char* name;
    bool matches;
};

class SupportLogPatterns : public testing::TestWithParam<PatternCase> {};

TEST_P(SupportLogPatterns, MatchIgnoringCaseAnywhereUnlessAnchored)
{
    std::regex regex(GetParam().pattern, std::regex::ECMAScript | std::regex::icase);
    EXPECT_EQ(std::regex_search(std::string(GetParam().name), regex), GetParam().matches)
        << GetParam().pattern << " on " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SupportLogPatterns,
    testing::Values(PatternCase{SupportLogDescriptorSets::kCrashPattern, "ORVANE-x.Crash", true},
                    PatternCase{SupportLogDescriptorSets::kCrashPattern, "old-Orvane.ips.bak", true},
                    PatternCase{SupportLogDescriptorSets::kCrashPattern, "Finder.crash", false},
                    PatternCase{SupportLogDescriptorSets::kSpinPattern, "Orvane_1.spin", true},
                    PatternCase{SupportLogDescriptorSets::kSpinPattern, "Orvane_1.spin.old", false},
                    PatternCase{SupportLogDescriptorSets::kDiagnosticsPattern, "orvane.DPSUB", true},
                    PatternCase{SupportLogDescriptorSets::kActionsPattern, "general_actions_3.zip", true},
                    PatternCase{SupportLogDescriptorSets::kActionsPattern, "orvane_drive_logs_1.5.zip", false},
                    PatternCase{SupportLogDescriptorSets::kInstallPattern, "Install-2024.LOG", true}));
