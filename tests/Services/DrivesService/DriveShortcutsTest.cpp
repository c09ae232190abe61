// Sidebar shortcuts of mounted drives in a real bookmarks file under a temporary home, with the id store
// as the real favourite-items file of a data folder (every check reads the file afresh): one line per
// mounted drive at the top, other lines never touched, the delayed re-creation, and the drives service
// calling the manager on mount, unmount and "drives_observedPathsUpdated".
#include <gtest/gtest.h>

#include <future>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "Components/SettingsStorage/OVUserDefaults.h"
#include "Platform/FileSystem/AtomicFile.h"
#include "Services/DrivesService/DKDriveShortcutsManager.h"
#include "Services/DrivesService/DKDrivesService.h"
#include "Services/DrivesService/DrivesServiceHandlers.h"
#include "tests/Services/DrivesService/DrivesTestSupport.h"
#include "tests/support/TemporaryFolder.h"

namespace {

struct ShortcutsWorld {
    TemporaryFolder home{"orvane-shortcuts"};
    std::filesystem::path mountDirectory = home / "Orvane";
    std::filesystem::path bookmarks = DKDriveShortcutsManager::bookmarksFileFor(home.path().string(), std::nullopt);
    std::filesystem::path data = home / "data";
    std::shared_ptr<OVUserDefaults> ids = OVFavouriteItemsIds::userDefaults(data);
    std::shared_ptr<DKDriveShortcutsManager> manager =
        std::make_shared<DKDriveShortcutsManager>(mountDirectory.string(), ids, bookmarks);

    std::string mountPoint(const std::string& label) const { return (mountDirectory / label).string(); }
    std::string line(const std::string& label) const { return DKDriveShortcutsManager::bookmarkLineForMountPoint(mountPoint(label)); }
    std::string contents() const { return readWholeFile(bookmarks).value_or("<unreadable>"); }
    void write(const std::string& text) const
    {
        std::filesystem::create_directories(bookmarks.parent_path());
        ASSERT_TRUE(writeFileAtomically(bookmarks, text, 0644));
    }
    std::optional<std::string> storedId(const std::string& label) const
    {
        return OVFavouriteItemsIds::userDefaults(data)->objectForKey(mountPoint(label));
    }
};

mode_t modeOf(const std::filesystem::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

}  // namespace

TEST(DriveShortcuts, BookmarksFileFollowsTheConfigFolder)
{
    struct Case {
        std::optional<std::string> home;
        std::optional<std::string> xdgConfigHome;
        std::string expected;
    };
    for (const auto& c : {Case{"/home/ann", std::nullopt, "/home/ann/.config/gtk-3.0/bookmarks"},
                          Case{"/home/ann", "/etc/xdg-ann", "/etc/xdg-ann/gtk-3.0/bookmarks"},
                          Case{"/home/ann", "relative", "/home/ann/.config/gtk-3.0/bookmarks"},
                          Case{"/home/ann", "", "/home/ann/.config/gtk-3.0/bookmarks"}})
        EXPECT_EQ(DKDriveShortcutsManager::bookmarksFileFor(c.home, c.xdgConfigHome).string(), c.expected);
    EXPECT_EQ(DKDriveShortcutsManager::bookmarkLineForMountPoint("/home/ann/Orvane/My Work #1"),
              "file:///home/ann/Orvane/My%20Work%20%231");
}

TEST(DriveShortcuts, MountAddsOneLineAtTheTopAndUnmountTakesOnlyItAway)
{
    ShortcutsWorld world;
    // No list yet: it is created 0600 in a 0700 folder.
    world.manager->addDriveShortcutForMountPoint(world.mountPoint("Work"));
    EXPECT_EQ(world.contents(), world.line("Work") + "\n");
    EXPECT_EQ(modeOf(world.bookmarks), 0600u);
    EXPECT_EQ(modeOf(world.bookmarks.parent_path()), 0700u);
    EXPECT_EQ(world.storedId("Work"), DKDriveShortcutsManager::itemIdForLine(world.line("Work")));
    world.manager->removeDriveShortcutForMountPoint(world.mountPoint("Work"));
    EXPECT_EQ(world.contents(), "");
    EXPECT_FALSE(world.storedId("Work"));

    // The user's lines (a label, a last line without its line feed) stay byte for byte, and the mode too.
    const std::string users = "file:///home/ann/Music Music\nsftp://host/share\nfile:///tmp";
    world.write(users);
    world.manager->addDriveShortcutForMountPoint(world.mountPoint("Work"));
    world.manager->addDriveShortcutForMountPoint(world.mountPoint("Team"));
    EXPECT_EQ(world.contents(), world.line("Team") + "\n" + world.line("Work") + "\n" + users);
    EXPECT_EQ(modeOf(world.bookmarks), 0644u);

    // Mounting again leaves one line for the drive, the newest, at the top.
    world.manager->addDriveShortcutForMountPoint(world.mountPoint("Work"));
    EXPECT_EQ(world.contents(), world.line("Work") + "\n" + world.line("Team") + "\n" + users);

    world.manager->removeDriveShortcutForMountPoint(world.mountPoint("Work"));
    world.manager->removeDriveShortcutForMountPoint(world.mountPoint("Team"));
    EXPECT_EQ(world.contents(), users);
    // Unmounting a drive without a stored shortcut changes nothing.
    world.manager->removeDriveShortcutForMountPoint(world.mountPoint("Never"));
    EXPECT_EQ(world.contents(), users);
}

TEST(DriveShortcuts, PathsOutsideTheMountDirectoryAreIgnoredByTheTextPrefixTest)
{
    ShortcutsWorld world;
    world.manager->addDriveShortcutForMountPoint((world.home / "Elsewhere" / "Work").string());
    EXPECT_FALSE(std::filesystem::exists(world.bookmarks));
    // A sibling whose name merely begins with the mount directory's text passes, as the plain test says.
    auto sibling = world.mountDirectory.string() + "Other/Work";
    world.manager->addDriveShortcutForMountPoint(sibling);
    EXPECT_EQ(world.contents(), DKDriveShortcutsManager::bookmarkLineForMountPoint(sibling) + "\n");
}

TEST(DriveShortcuts, LinesOfOthersAreNeverRemovedOrDuplicated)
{
    ShortcutsWorld world;
    // The user already keeps a shortcut to the mount point (with a label): no second line, nothing stored,
    // and the unmount leaves it.
    const std::string users = world.line("Work") + " My drive\n";
    world.write(users);
    world.manager->addDriveShortcutForMountPoint(world.mountPoint("Work"));
    EXPECT_EQ(world.contents(), users);
    EXPECT_FALSE(world.storedId("Work"));
    world.manager->removeDriveShortcutForMountPoint(world.mountPoint("Work"));
    EXPECT_EQ(world.contents(), users);

    // The user removed our shortcut by hand: the unmount keeps the stored id; the next mount adds a new line.
    world.write("");
    world.manager->addDriveShortcutForMountPoint(world.mountPoint("Team"));
    auto id = world.storedId("Team");
    ASSERT_TRUE(id);
    world.write("file:///home/ann/Music\n");
    world.manager->removeDriveShortcutForMountPoint(world.mountPoint("Team"));
    EXPECT_EQ(world.storedId("Team"), id);
    EXPECT_EQ(world.contents(), "file:///home/ann/Music\n");
    world.manager->addDriveShortcutForMountPoint(world.mountPoint("Team"));
    EXPECT_EQ(world.contents(), world.line("Team") + "\nfile:///home/ann/Music\n");
    EXPECT_EQ(world.storedId("Team"), id);

    // A list that cannot be read is left alone and nothing is stored.
    auto unreadable = std::make_shared<DKDriveShortcutsManager>(world.mountDirectory.string(), world.ids, world.home.path());
    unreadable->addDriveShortcutForMountPoint(world.mountPoint("Solo"));
    EXPECT_FALSE(world.storedId("Solo"));
}

TEST(DriveShortcuts, DrivesServiceAddsOnMountRecreatesOnObservedPathsAndRemovesOnUnmount)
{
    ShortcutsWorld world;
    TestFolder folder;
    DKDrivesService::Collaborators collaborators;
    collaborators.driveSettingsStorage = openTestStore(folder.path());
    collaborators.pendingDrivesFile = folder.path() / "PendingDrives.json";
    collaborators.shortcutsManager = world.manager;
    auto service = DKDrivesService::create(collaborators);
    service->start();
    auto save = [&](const std::string& label, const std::string& uuid) {
        auto drive = Drive::make(label, uuid, world.mountPoint(label), "/o/" + label, "jo", "acme.orvane.test",
                                 "acme.orvane.test", "dev", "", 7);
        std::promise<void> saved;
        service->saveDrive(drive, std::make_shared<Token>(Token{uuid, "a", "acme.orvane.test", "r", 7, "wg"}),
                           [&] { saved.set_value(); }, [&](const Error&) { saved.set_value(); });
        saved.get_future().get();
        return drive;
    };
    auto work = save("Work", "UUID-1");
    auto team = save("Team", "UUID-2");
    service->mountDrive(work, nullptr, nullptr);
    service->mountDrive(team, nullptr, nullptr);
    service->waitForOperations();
    EXPECT_EQ(world.contents(), world.line("Team") + "\n" + world.line("Work") + "\n");
    EXPECT_EQ(nlohmann::json::parse(readWholeFile(world.data / "com.orvane.favourite.items.id.json").value_or("null")),
              (nlohmann::json{{world.mountPoint("Work"), DKDriveShortcutsManager::itemIdForLine(world.line("Work"))},
                              {world.mountPoint("Team"), DKDriveShortcutsManager::itemIdForLine(world.line("Team"))}}));

    // The user puts a line on top; the extension's report brings both shortcuts back to the top, once.
    world.write("file:///home/ann/Music\n" + world.contents());
    DKDrivesServiceObservedPathsUpdatedHandler handler(service);
    std::optional<Error> error;
    EXPECT_EQ(handler.handleEventWithName("drives_observedPathsUpdated", nullptr, &error), (nlohmann::json{{"status", true}}));
    auto recreated = world.contents();
    EXPECT_TRUE(recreated.starts_with(world.line("Team") + "\n") || recreated.starts_with(world.line("Work") + "\n")) << recreated;
    EXPECT_NE(recreated.find("\nfile:///home/ann/Music\n"), std::string::npos);
    EXPECT_EQ(recreated.size(), world.line("Team").size() + world.line("Work").size() + 2 + std::string("file:///home/ann/Music\n").size());
    world.write("file:///home/ann/Music\n" + recreated);
    EXPECT_EQ(handler.handleEventWithName("drives_observedPathsUpdated", nullptr, &error), (nlohmann::json{{"status", true}}));
    EXPECT_EQ(world.contents(), "file:///home/ann/Music\n" + recreated);

    // A drive unmounted before the extension reports does not come back with the delayed update.
    service->mountDrive(work, nullptr, nullptr);
    service->unmountDrive(work, nullptr, nullptr);
    service->unmountDrive(team, nullptr, nullptr);
    service->waitForOperations();
    EXPECT_EQ(world.contents(), "file:///home/ann/Music\nfile:///home/ann/Music\n");
    EXPECT_EQ(handler.handleEventWithName("drives_observedPathsUpdated", nullptr, &error), (nlohmann::json{{"status", true}}));
    EXPECT_EQ(world.contents(), "file:///home/ann/Music\nfile:///home/ann/Music\n");
    EXPECT_FALSE(world.storedId("Work"));
    EXPECT_FALSE(world.storedId("Team"));
}
