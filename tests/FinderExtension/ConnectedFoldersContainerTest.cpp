// The connected folders the file-manager extension knows: where a local item lies on its drive's volume,
// and whether a folder is a connected folder's top, inside one or above one, however the folder or the
// item was spelt (a trailing or doubled slash), and never by a name that only begins like a folder's.
#include <gtest/gtest.h>

#include "FinderExtension/Badges/DKConnectedFoldersContainer.h"

namespace {

struct Case {
    const char* name;
    const char* given;                         // the connected folder's local path as the application gave it
    const char* asked;                         // the local path the file manager asks about
    std::optional<std::string> cloudUrl;       // cloudUrlForPath
    bool parent;                               // isConnectedFolderParent
    bool child;                                // isConnectedFolderChild
};

const Case kCases[] = {
    {"Plain", "/home/u/Projects", "/home/u/Projects/a/b.txt", "/Shared/Projects/a/b.txt", false, true},
    {"FolderWithASlash", "/home/u/Projects/", "/home/u/Projects/a/b.txt", "/Shared/Projects/a/b.txt", false, true},
    {"FolderWithTwoSlashes", "/home/u/Projects//", "/home/u/Projects", "/Shared/Projects", false, false},
    {"TopAskedWithASlash", "/home/u/Projects", "/home/u/Projects/", "/Shared/Projects", false, false},
    {"ParentAskedWithASlash", "/home/u/Projects/", "/home/u/", std::nullopt, true, false},
    {"DoubledSlashesInside", "/home/u/Projects", "/home/u//Projects//a", "/Shared/Projects/a", false, true},
    {"ANameThatOnlyBeginsLikeIt", "/home/u/Projects/", "/home/u/ProjectsOld/a", std::nullopt, false, false},
    {"AShorterName", "/home/u/Projects/", "/home/u/Proj", std::nullopt, false, false},
    {"NothingAsked", "/home/u/Projects", "", std::nullopt, false, false},
};

class ConnectedFoldersContainer : public testing::TestWithParam<Case> {};

TEST_P(ConnectedFoldersContainer, AnswersWhateverTheSlashesOfEitherPath)
{
    const auto& row = GetParam();
    DKConnectedFoldersContainer container;
    container.addConnectedFolder("d1", {row.given, "/Shared/Projects"});
    EXPECT_EQ(container.cloudUrlForPath(row.asked), row.cloudUrl);
    EXPECT_EQ(container.connectedFolderForPath(row.asked).has_value(), row.cloudUrl.has_value());
    EXPECT_EQ(container.isConnectedFolderParent(row.asked), row.parent);
    EXPECT_EQ(container.isConnectedFolderChild(row.asked), row.child);
}

INSTANTIATE_TEST_SUITE_P(Folders, ConnectedFoldersContainer, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder given with a slash and taken away without one (or the other way round) is gone, and of two
// nested connected folders the deeper one answers.
TEST(ConnectedFoldersContainerChanges, RemovesAndNestsByThePlainPath)
{
    DKConnectedFoldersContainer container;
    container.setConnectedFolders("d1", {{"/home/u/Projects/", "/Shared/Projects"}, {"/home/u/Projects/Deep", "/Other/Deep/"}});
    EXPECT_EQ(container.connectedFolderForPath("/home/u/Projects/Deep/x"), "/home/u/Projects/Deep");
    EXPECT_EQ(container.cloudUrlForPath("/home/u/Projects/Deep/x"), "/Other/Deep/x");
    container.removeConnectedFolder("d1", "/home/u/Projects");
    container.removeConnectedFolder("d1", "/home/u/Projects/Deep/");
    EXPECT_EQ(container.cloudUrlForPath("/home/u/Projects/a"), std::nullopt);
    EXPECT_FALSE(container.isConnectedFolderParent("/home/u"));
}

}  // namespace
