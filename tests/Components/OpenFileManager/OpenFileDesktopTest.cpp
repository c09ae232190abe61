// The manager and the Office handler against the desktop's real MIME database (GIO) in a private XDG
// home with the stand-in office program: taking the Office types over and handing them back, looking
// past our own entry, and a double-clicked document that a plain lock keeps from co-editing: the
// notification is posted and the stand-in holds the document.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "Components/OpenFileManager/Handlers/OfficeFileHandler.h"
#include "Components/OpenFileManager/OpenFileManager.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Platform/FileSystem/MimeAppsListCleaner.h"
#include "UI/Collaboration/CollaborationNotificationCenter.h"
#include "tests/Components/OpenFileManager/OpenFileFakes.h"
#include "tests/support/RecordingLogBackend.h"
#include "tests/support/StandInOffice/StandInDesktopEntries.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kOwnEntry = "com.orvane.OrvaneConnect.desktop";

// One private home for the whole binary: GIO reads the XDG variables once per process.
class DesktopHome : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        s_home = new TemporaryFolder;
        standin::usePrivateDesktop(s_home->path(), ORVANE_STANDIN_OFFICE);
        const auto data = s_home->path() / "data";
        std::ofstream(data / "applications" / kOwnEntry) << "[Desktop Entry]\nType=Application\nName=OrvaneConnect\nExec=/bin/true %U\n"
                                                            "NoDisplay=true\nMimeType=" << standin::kOfficeTypes << "\n";
    }
    static void TearDownTestSuite()
    {
        std::ofstream(s_home->path() / "control" / "release");
        delete s_home;
    }

protected:
    static std::filesystem::path mimeApps() { return s_home->path() / "config" / "mimeapps.list"; }
    static std::filesystem::path control() { return s_home->path() / "control"; }
    static std::string defaultOf(const std::string& type)
    {
        auto list = readWholeFile(mimeApps()).value_or("");
        auto at = list.find("[Default Applications]");
        if (at == std::string::npos)
            return {};
        auto line = list.find("\n" + type + "=", at);
        if (line == std::string::npos)
            return {};
        auto start = line + type.size() + 2;
        auto value = list.substr(start, list.find('\n', start) - start);
        return value.substr(0, value.find(';'));
    }

    static TemporaryFolder* s_home;
};

TemporaryFolder* DesktopHome::s_home = nullptr;

}  // namespace

TEST_F(DesktopHome, TakesTheOfficeTypesOverAndHandsThemBackToTheOfficeProgram)
{
    auto settings = std::make_shared<MemorySettings>();
    auto applications = std::make_shared<ApplicationsProvider>(kOwnEntry);
    auto log = std::make_shared<RecordingLogBackend>();
    auto logger = std::make_shared<Logger>(Logger::Backends{log});
    OpenFileManager manager(settings, applications, logger);

    settings->doubleClick = false;
    manager.registerApplicationsIfEnabled();
    for (const char* type : standin::kOfficeTypeList)
        EXPECT_EQ(defaultOf(type), standin::kOfficeEntry) << type;

    settings->doubleClick = true;
    manager.registerApplicationsIfEnabled();
    for (const char* type : standin::kOfficeTypeList)
        EXPECT_EQ(defaultOf(type), kOwnEntry) << type;
    // While ours is the default, the provider looks past it to the office program.
    auto office = applications->defaultApplication(FileExtension::wordProcessing);
    ASSERT_TRUE(office);
    EXPECT_EQ(office->desktopId, standin::kOfficeEntry);
    EXPECT_FALSE(applications->defaultApplication(FileExtension::gdoc));

    manager.unregisterApplications();
    for (const char* type : standin::kOfficeTypeList)
        EXPECT_EQ(defaultOf(type), standin::kOfficeEntry) << type;
    EXPECT_NE(readWholeFile(mimeApps()).value_or("").find("x-scheme-handler/https=standin-browser.desktop"), std::string::npos);
}

TEST_F(DesktopHome, APlainLockOfAnotherUserPostsTheNotificationAndTheOfficeProgramOpensTheDocument)
{
    TemporaryFolder mount;
    std::filesystem::create_directories(mount.path() / "Shared");
    auto document = (mount.path() / "Shared" / "Plan.docx").string();
    std::ofstream(document) << "plan";

    auto drives = std::make_shared<FixedDrives>();
    drives->drives = {makeDrive("d1", mount.path().string())};
    auto locks = std::make_shared<FixedLocks>();
    locks->lock = *OVRemoteFileLock::fromJson({{"owner", {{"id", "1"}, {"firstName", "Ann"}, {"lastName", "Lee"}}}});
    auto applications = std::make_shared<ApplicationsProvider>(kOwnEntry);
    auto interactor = std::make_shared<FileSystemInteractor>(applications, DispatchQueue::global(), DispatchQueue::main());
    std::vector<std::pair<std::string, std::string>> posted;
    CollaborationNotificationCenter::Collaborators centerParts;
    centerParts.postNotification = [&](const std::string& title, const std::string& body) { posted.emplace_back(title, body); };
    centerParts.fileSystemInteractor = interactor;
    auto center = CollaborationNotificationCenter::create(centerParts);

    OfficeFileHandler::Collaborators parts;
    parts.integrationsProvider = std::make_shared<FixedIntegrations>();
    parts.drivesProvider = drives;
    parts.lockStatusFetcher = locks;
    parts.fileSystemInteractor = interactor;
    parts.applicationsProvider = applications;
    parts.preferencesUpdater = std::make_shared<MemorySettings>();
    parts.notificationCenter = center;
    parts.connectionMonitor = std::make_shared<SwitchedConnection>();
    auto handler = OfficeFileHandler::create(parts);

    handler->handle(document, FileExtension::wordProcessing);
    ASSERT_TRUE(MainQueue::runUntil([&] { return !posted.empty(); }, 10s));
    EXPECT_EQ(posted.front().first, "Cannot co-edit file Plan.docx");
    EXPECT_EQ(posted.front().second.rfind("File is locked by Ann Lee. ", 0), 0u) << posted.front().second;
    EXPECT_EQ(locks->asked, std::vector<std::string>{"/Shared/Plan.docx"});
    ASSERT_TRUE(waitFor([&] { return readWholeFile(control() / "holding").value_or("").find(document) != std::string::npos; }, 10s));

    // Outside every drive the document opens at once, with nothing posted.
    TemporaryFolder elsewhere;
    auto loose = (elsewhere.path() / "Loose.docx").string();
    std::ofstream(loose) << "x";
    handler->handle(loose, FileExtension::wordProcessing);
    ASSERT_TRUE(waitFor([&] {
        MainQueue::drain();
        return readWholeFile(control() / "holding").value_or("").find(loose) != std::string::npos;
    }, 10s));
    EXPECT_EQ(posted.size(), 1u);
}

namespace {

// The associations a mimeapps.list holds: section, type and the entries in order (the file's spacing and
// trailing separators aside).
std::map<std::pair<std::string, std::string>, std::vector<std::string>> associations(const std::string& list)
{
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> result;
    std::string section;
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with('[')) {
            section = line;
            continue;
        }
        auto equals = line.find('=');
        if (line.empty() || line.starts_with('#') || equals == std::string::npos)
            continue;
        std::vector<std::string> entries;
        std::istringstream values(line.substr(equals + 1));
        for (std::string entry; std::getline(values, entry, ';');)
            if (!entry.empty())
                entries.push_back(entry);
        result[{section, line.substr(0, equals)}] = entries;
    }
    return result;
}

}  // namespace

// Taking the Office types over and handing them back, or taking them over and being uninstalled (the
// application ended without its hand-back), leaves the user's defaults as they were: the office program
// the user's list named, the other programs' lines, and with no line of the user's none at all (not one
// written for whichever program the desktop names next).
TEST_F(DesktopHome, HandingBackOrUninstallingLeavesTheUsersDefaultsAsTheyWere)
{
    const std::string withDefaults = "# the user's own\n[Default Applications]\n" + std::string(standin::kOfficeTypeList[0]) + "=" +
                                     standin::kOfficeEntry + "\nx-scheme-handler/https=" + standin::kBrowserEntry +
                                     "\n\n[Added Associations]\n" + standin::kOfficeTypeList[1] + "=" + standin::kOfficeEntry + ";\n";
    struct Case {
        const char* name;
        std::optional<std::string> list;  // none: the home has no mimeapps.list
        bool uninstalled;                 // the uninstaller's clean-up instead of the hand-back
    };
    const Case cases[] = {
        {"the user's defaults, handed back", withDefaults, false},
        {"the user's defaults, uninstalled", withDefaults, true},
        {"no list, handed back", std::nullopt, false},
        {"no list, uninstalled", std::nullopt, true},
    };
    auto settings = std::make_shared<MemorySettings>();
    settings->doubleClick = true;
    auto applications = std::make_shared<ApplicationsProvider>(kOwnEntry);
    OpenFileManager manager(settings, applications, nullptr);
    const auto original = readWholeFile(mimeApps()).value_or("");
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::filesystem::remove(mimeApps());
        if (testCase.list) {
            ASSERT_TRUE(writeFileAtomically(mimeApps(), *testCase.list));
        }
        manager.registerApplicationsIfEnabled();
        for (const char* type : standin::kOfficeTypeList)
            EXPECT_EQ(defaultOf(type), kOwnEntry) << type;
        if (testCase.uninstalled) {
            auto text = readWholeFile(mimeApps()).value_or("");
            ASSERT_TRUE(writeFileAtomically(mimeApps(), MimeAppsListCleaner::withoutEntry(text, kOwnEntry)));
        } else {
            manager.unregisterApplications();
        }
        auto after = readWholeFile(mimeApps()).value_or("");
        EXPECT_EQ(associations(after), associations(testCase.list.value_or(""))) << after;
        EXPECT_EQ(after.find(kOwnEntry), std::string::npos) << after;
    }
    ASSERT_TRUE(writeFileAtomically(mimeApps(), original));
}
