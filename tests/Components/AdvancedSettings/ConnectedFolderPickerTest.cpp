// The connected-folder picker's rules: where it opens, which folders it greys out, that confirming checks
// every rule again (a typed path cannot reach a folder the list greys out), mount points compared letter
// for letter and cloud paths ignoring case, and the path a choice maps to.
#include <gtest/gtest.h>

#include "Components/AdvancedSettings/ConnectedFolderPicker.h"
#include "tests/Components/DrivesSettings/DrivesSettingsFakes.h"

using namespace drivessettings_test;

namespace {

std::shared_ptr<const Drive> drive(const std::string& name, const std::string& startPath)
{
    return Drive::make(name, "UUID-" + name, "/home/ann/Orvane/" + name, "", "ann.lee", "acme.orvane.test", "acme.orvane.test",
                       "dev", startPath, 7);
}

class ConnectedFolderPickerTest : public testing::Test {
protected:
    ConnectedFolderPicker::Drives drives{drive("Work", "")};
    std::vector<std::string> connectedCloudFolders{"/Projects/Site"};
    bool enabled = true;
    ConnectedFolderPicker picker{{[this] { return drives; },
                                  [this](const std::string& cloudPath, const Drive&) {
                                      for (const auto& folder : connectedCloudFolders)
                                          if (ConnectedFolderPicker::liesIn(cloudPath, folder, true) &&
                                              ConnectedFolderPicker::liesIn(folder, cloudPath, true))
                                              return true;
                                      return false;
                                  },
                                  [this](const Drive&) { return enabled; }}};
};

}  // namespace

TEST_F(ConnectedFolderPickerTest, OpensInThePrivateHomeOfTheOnlyDriveElseAtItsMountPointElseTheDefault)
{
    EXPECT_EQ(picker.initialDirectory(), "/home/ann/Orvane/Work/Private/ann.lee");
    drives = {drive("Work", "/Projects")};
    EXPECT_EQ(picker.initialDirectory(), "/home/ann/Orvane/Work");
    drives = {};
    EXPECT_EQ(picker.initialDirectory(), "/Volumes");
    drives = {drive("Work", ""), drive("Team", "")};
    EXPECT_EQ(picker.initialDirectory(), "/Volumes");
}

TEST_F(ConnectedFolderPickerTest, FoldersAreEnabledOnlyInsideADriveOutsideSharedAndNotConnectedYet)
{
    struct Case {
        const char* path;
        bool enabled;
    };
    const Case cases[] = {
        {"/home/ann/Orvane/Work/Projects", true},
        {"/home/ann/Orvane/Work", true},
        {"/home/ann/Orvane/Work/Shared", false},
        {"/home/ann/Orvane/Work/Shared/Team", false},
        {"/home/ann/Orvane/Work/SHARED/Team", false},      // the cloud ignores case
        {"/home/ann/Orvane/Work/Sharedfolder", true},      // component, not prefix
        {"/home/ann/Orvane/Work/Projects/Site", false},    // already connected
        {"/home/ann/Orvane/Work/projects/SITE", false},    // connected, in other letter case
        {"/home/ann/Orvane/Work/Projects/Site/Sub", true},
        {"/home/ann/Orvane/work/Projects", false},         // a local path: the mount point's case counts
        {"/home/ann/Orvane/WorkOther/Projects", false},
        {"/home/ann/Documents", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.path);
        EXPECT_EQ(picker.shouldEnable(test.path), test.enabled);
        // Confirming checks the same rules: a typed path of a greyed-out folder is refused as well.
        EXPECT_EQ(!picker.validate(test.path), test.enabled);
    }
    EXPECT_EQ(picker.validate("/home/ann/Orvane/Work/Shared"), "You can only connect to the folder that is on your Orvane drive");
}

TEST_F(ConnectedFolderPickerTest, ADriveUnderSharedOrWithoutConnectedFoldersRefusesEverything)
{
    drives = {drive("Work", "/Shared/Team")};
    EXPECT_FALSE(picker.shouldEnable("/home/ann/Orvane/Work/Docs"));
    drives = {drive("Work", "")};
    enabled = false;
    EXPECT_FALSE(picker.shouldEnable("/home/ann/Orvane/Work/Docs"));
    EXPECT_TRUE(picker.validate("/home/ann/Orvane/Work/Docs"));
}

TEST_F(ConnectedFolderPickerTest, DecomposedAccentsMatchAfterPrecomposition)
{
    connectedCloudFolders = {"/Caf\u00e9"};
    drives = {Drive::make("Caf\u00e9", "UUID-C", "/home/ann/Orvane/Caf\u00e9", "", "ann.lee", "a", "a", "dev", "", 7)};
    EXPECT_TRUE(picker.shouldEnable("/home/ann/Orvane/Cafe\u0301/Docs"));
    EXPECT_FALSE(picker.shouldEnable("/home/ann/Orvane/Cafe\u0301/Cafe\u0301"));
}

TEST_F(ConnectedFolderPickerTest, AChoiceMapsToThePathInsideTheVolumeAndTheRootsToThePrivateFolder)
{
    using Choice = std::optional<std::string>;
    auto mapped = [&](const std::string& path) -> Choice {
        auto choice = picker.choice(path);
        return choice ? Choice(choice->second) : std::nullopt;
    };
    EXPECT_EQ(mapped("/home/ann/Orvane/Work/Projects/Site"), "/Projects/Site");
    EXPECT_EQ(mapped("/home/ann/Orvane/Work"), "/Private/ann.lee");
    EXPECT_EQ(mapped("/home/ann/Orvane/Work/"), "/Private/ann.lee");
    EXPECT_EQ(mapped("/home/ann/Orvane/Work/Private"), "/Private/ann.lee");
    EXPECT_EQ(mapped("/home/ann/Documents"), std::nullopt);
    drives = {drive("Work", "/Private")};
    EXPECT_EQ(mapped("/home/ann/Orvane/Work"), "/ann.lee");
    EXPECT_EQ(mapped("/home/ann/Orvane/Work/Docs"), "/Docs");
    EXPECT_EQ(picker.choice("/home/ann/Orvane/Work/Docs")->first->driveName, "Work");
}

TEST(ConnectedFolderPickerPaths, LiesInComparesWholeComponents)
{
    EXPECT_TRUE(ConnectedFolderPicker::liesIn("/a/b", "/a", false));
    EXPECT_TRUE(ConnectedFolderPicker::liesIn("/a", "/a", false));
    EXPECT_TRUE(ConnectedFolderPicker::liesIn("/a", "", false));
    EXPECT_FALSE(ConnectedFolderPicker::liesIn("/ab", "/a", false));
    EXPECT_FALSE(ConnectedFolderPicker::liesIn("/A/b", "/a", false));
    EXPECT_TRUE(ConnectedFolderPicker::liesIn("/A/b", "/a", true));
}
