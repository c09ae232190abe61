// The cancelled-uploads folder: the XDG desktop it lies on, read from "user-dirs.dirs" the way the file is
// written, and the rename of an older installation's folder, which never merges nor replaces.
#include <gtest/gtest.h>

#include <fstream>

#include "Services/SyncStatusService/IgnoredSkippedPath.h"
#include "Services/SyncStatusService/IgnoredSkippedPathMigrator.h"
#include "tests/support/TemporaryFolder.h"

TEST(IgnoredSkippedPath, TheDesktopIsTheXdgOneElseDesktopInTheHome)
{
    struct Case {
        const char* name;
        std::optional<std::string> userDirs;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"no file", std::nullopt, "/home/jo/Desktop"},
        {"home-relative", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "/home/jo/Schreibtisch"},
        {"absolute", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"/data/jo/desk/\"\n", "/data/jo/desk"},
        {"the last assignment counts", "XDG_DESKTOP_DIR=\"$HOME/A\"\nXDG_DESKTOP_DIR=\"$HOME/B\"\n", "/home/jo/B"},
        {"other folders only", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/jo/Desktop"},
        {"the home itself means none", "XDG_DESKTOP_DIR=\"$HOME/\"\n", "/home/jo/Desktop"},
        {"not quoted", "XDG_DESKTOP_DIR=$HOME/Elsewhere\n", "/home/jo/Desktop"},
        {"relative", "XDG_DESKTOP_DIR=\"Desk\"\n", "/home/jo/Desktop"},
        {"$HOMEX is not the home", "XDG_DESKTOP_DIR=\"$HOMEX/Desk\"\n", "/home/jo/Desktop"},
        {"commented out", "#XDG_DESKTOP_DIR=\"$HOME/Old\"\n", "/home/jo/Desktop"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(IgnoredSkippedPath::desktopFolderFor("/home/jo", entry.userDirs), entry.expected) << entry.name;
}

TEST(IgnoredSkippedPath, ThePathIsTheFolderOnTheDesktop)
{
    EXPECT_EQ(IgnoredSkippedPath::path(), IgnoredSkippedPath::desktopFolder() / "Orvane Cancelled Uploads");
}

TEST(IgnoredSkippedPathMigrator, RenamesOnlyAnOlderFolderWhenTheCurrentOneIsMissing)
{
    TemporaryFolder desktop{"desktop"};
    auto older = desktop.path() / "OrvaneConnect Cancelled Uploads";
    auto current = desktop.path() / "Orvane Cancelled Uploads";
    IgnoredSkippedPathMigrator migrator(desktop.path());

    // Neither: nothing is made.
    ASSERT_TRUE(migrator.migrate());
    EXPECT_FALSE(std::filesystem::exists(current));

    // Only the older one: it takes the current name with what it holds.
    std::filesystem::create_directories(older / "Work");
    std::ofstream(older / "Work" / "report.txt") << "kept";
    ASSERT_TRUE(migrator.migrate());
    EXPECT_FALSE(std::filesystem::exists(older));
    EXPECT_TRUE(std::filesystem::exists(current / "Work" / "report.txt"));

    // Both: neither changes.
    std::filesystem::create_directories(older / "Other");
    ASSERT_TRUE(migrator.migrate());
    EXPECT_TRUE(std::filesystem::exists(older / "Other"));
    EXPECT_FALSE(std::filesystem::exists(current / "Other"));
    EXPECT_TRUE(std::filesystem::exists(current / "Work" / "report.txt"));
}
