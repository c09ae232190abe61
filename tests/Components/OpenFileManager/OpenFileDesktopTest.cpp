// The manager and the Office handler against the desktop's real MIME database (GIO) in a private XDG
// home with the stand-in office program: taking the Office types over and handing them back, looking
// past our own entry, and a double-clicked document that a plain lock keeps from co-editing: the
// notification is posted and the stand-in holds the document.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Components/OpenFileManager/Handlers/OfficeFileHandler.h"
#include "Components/OpenFileManager/OpenFileManager.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/FileSystem/AtomicFile.h"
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
