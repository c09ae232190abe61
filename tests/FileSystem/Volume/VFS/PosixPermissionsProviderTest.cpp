// The modes the cloud's POSIX permissions provider gives items on Linux, from the user's rights, locks,
// co-editing and the unwanted-item rules: folders 0741 or 0541 by the right in the folder itself, files
// 0640 or 0440 by the right in their folder and whether someone else holds them.
#include <gtest/gtest.h>

#include "FileSystem/Volume/VFS/DKPosixPermissionsProviderFactory.h"

namespace {

struct Situation {
    const char* name;
    FuseItemType type;
    bool wanted = true;
    std::optional<DKCloudPermissionQueries::MetadataItem> item = std::nullopt;
    bool lockingEnabled = false;
    bool lockedByOther = false;
    bool coEditing = false;
    bool canWrite = true;
    std::uint32_t mode = 0;
    std::string folderAsked = {};  // where the write right is asked; empty: nowhere
};

class SituationQueries final : public DKCloudPermissionQueries {
public:
    explicit SituationQueries(const Situation& situation) : m_situation(situation) {}
    bool isWantedPath(const std::string&) override { return m_situation.wanted; }
    std::optional<MetadataItem> itemAtPath(const std::string&) override { return m_situation.item; }
    bool isLockingEnabledForPath(const std::string&) override { return m_situation.lockingEnabled; }
    bool isFileLockedByOtherUserWithPath(const std::string&, int, bool) override { return m_situation.lockedByOther; }
    bool isFileCollaborationActiveWithPath(const std::string&, int) override { return m_situation.coEditing; }
    bool hasWritePermissionInFolder(const std::string& folderPath) override
    {
        m_folderAsked = folderPath;
        return m_situation.canWrite;
    }
    std::string m_folderAsked;

private:
    const Situation& m_situation;
};

class CloudModes : public ::testing::TestWithParam<Situation> {};

const DKCloudPermissionQueries::MetadataItem kUploadedFile{0, "e1"};

}  // namespace

TEST_P(CloudModes, FollowTheRightsLocksAndRules)
{
    const auto& situation = GetParam();
    auto queries = std::make_shared<SituationQueries>(situation);
    auto provider = DKPosixPermissionsProviderFactory::providerWithCloudQueries(queries);
    FuseItemAttributes attributes;
    attributes.type = situation.type;
    attributes.permissions = 0755;
    EXPECT_EQ(provider->attributesWithPosixPermissions(attributes, "/Docs/Item").permissions, situation.mode);
    EXPECT_EQ(queries->m_folderAsked, situation.folderAsked);
}

INSTANTIATE_TEST_SUITE_P(
    Situations, CloudModes,
    ::testing::Values(
        Situation{.name = "WritableFolder", .type = FuseItemType::directory, .item = {{1, "f1"}}, .mode = 0741, .folderAsked = "/Docs/Item"},
        Situation{.name = "ReadOnlyFolder", .type = FuseItemType::directory, .canWrite = false, .mode = 0541, .folderAsked = "/Docs/Item"},
        Situation{.name = "WritableFile", .type = FuseItemType::regular, .item = kUploadedFile, .mode = 0640, .folderAsked = "/Docs"},
        Situation{.name = "FileInReadOnlyFolder", .type = FuseItemType::regular, .item = kUploadedFile, .canWrite = false,
                  .mode = 0440, .folderAsked = "/Docs"},
        Situation{.name = "FileLockedByAnother", .type = FuseItemType::regular, .item = kUploadedFile, .lockingEnabled = true,
                  .lockedByOther = true, .mode = 0440, .folderAsked = "/Docs"},
        Situation{.name = "CoEditedFile", .type = FuseItemType::regular, .item = kUploadedFile, .coEditing = true, .mode = 0440,
                  .folderAsked = "/Docs"},
        Situation{.name = "FileNeverUploadedIsNeverLocked", .type = FuseItemType::regular, .item = {{0, ""}},
                  .lockingEnabled = true, .lockedByOther = true, .coEditing = true, .mode = 0640, .folderAsked = "/Docs"},
        Situation{.name = "UnwantedFileInReadOnlyFolder", .type = FuseItemType::regular, .wanted = false, .canWrite = false,
                  .mode = 0640},
        Situation{.name = "UnwantedFolderInReadOnlyFolder", .type = FuseItemType::directory, .wanted = false,
                  .canWrite = false, .mode = 0741}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// The desktop-sync side's local items: the given bits are the local copy's own mode.
struct LocalSituation {
    const char* name;
    FuseItemType type;
    std::uint32_t localMode;
    bool heldByOther = false;  // locked by another user or co-edited
    std::uint32_t mode = 0;
};

class HeldQueries final : public DKDesktopSyncLockingQueries {
public:
    explicit HeldQueries(bool held) : m_held(held) {}
    bool isFileLockedByOtherUserAtPath(const std::string&, int, bool) override { return m_held; }
    bool isFileCollaborationActiveAtPath(const std::string&, int) override { return false; }

private:
    const bool m_held;
};

class DesktopSyncModes : public ::testing::TestWithParam<LocalSituation> {};

}  // namespace

TEST_P(DesktopSyncModes, FilesShowNoExecuteBitTheyWereNotGiven)
{
    const auto& situation = GetParam();
    auto provider = DKPosixPermissionsProviderFactory::providerWithDesktopSyncVFSLocking(std::make_shared<HeldQueries>(situation.heldByOther));
    FuseItemAttributes attributes;
    attributes.type = situation.type;
    attributes.permissions = situation.localMode;
    EXPECT_EQ(provider->attributesWithPosixPermissions(attributes, "/Shared/Offline/Item").permissions, situation.mode);
}

INSTANTIATE_TEST_SUITE_P(
    Situations, DesktopSyncModes,
    ::testing::Values(LocalSituation{"Folder", FuseItemType::directory, 0700, false, 0741},
                      LocalSituation{"HeldFolder", FuseItemType::directory, 0700, true, 0541},
                      LocalSituation{"File", FuseItemType::regular, 0644, false, 0640},
                      LocalSituation{"HeldFile", FuseItemType::regular, 0600, true, 0440},
                      LocalSituation{"Program", FuseItemType::regular, 0755, false, 0740},
                      LocalSituation{"HeldProgram", FuseItemType::regular, 0700, true, 0540}),
    [](const auto& info) { return std::string(info.param.name); });

// A chmod's group and other bits are shown for the item (a file's without execute) in place of the fixed
// ones, the owner's stay what the rights and locks give, and they follow a rename of the item or of a
// folder above it.
TEST(ChosenModes, ShowTheGroupAndOtherBitsAChmodGaveAndFollowRenames)
{
    Situation situation{"writable", FuseItemType::regular, true, kUploadedFile, true};
    auto queries = std::make_shared<SituationQueries>(situation);
    auto provider = DKPosixPermissionsProviderFactory::providerWithCloudQueries(queries);
    auto modeOf = [&](const std::string& path, FuseItemType type) {
        FuseItemAttributes attributes;
        attributes.type = type;
        return provider->attributesWithPosixPermissions(attributes, path).permissions;
    };
    const auto file = FuseItemType::regular;
    const auto folder = FuseItemType::directory;
    EXPECT_EQ(modeOf("/Docs/Tree/a.txt", file), 0640u);
    EXPECT_EQ(modeOf("/Docs/Tree", folder), 0741u);

    provider->keepChosenMode("/Docs/Tree/.a.txt.Xy12", 0644, file);
    provider->keepChosenMode("/Docs/Tree/run.sh", 0755, file);
    provider->keepChosenMode("/Docs/Tree/key", 0600, file);
    provider->keepChosenMode("/Docs/Tree", 0755, folder);
    EXPECT_EQ(modeOf("/Docs/Tree/.A.TXT.xy12", file), 0644u);
    EXPECT_EQ(modeOf("/Docs/Tree/run.sh", file), 0644u) << "no file on the drive is a program";
    EXPECT_EQ(modeOf("/Docs/Tree/key", file), 0600u);
    EXPECT_EQ(modeOf("/Docs/Tree", folder), 0755u);

    // The owner's bits stay the cloud's: another user's lock takes the write bit.
    situation.lockedByOther = true;
    EXPECT_EQ(modeOf("/Docs/Tree/key", file), 0400u);
    situation.lockedByOther = false;

    // rsync's rename of its temporary file; a rename onto a name with bits of its own replaces them.
    provider->moveChosenModes("/Docs/Tree/.a.txt.Xy12", "/Docs/Tree/a.txt");
    EXPECT_EQ(modeOf("/Docs/Tree/a.txt", file), 0644u);
    EXPECT_EQ(modeOf("/Docs/Tree/.a.txt.Xy12", file), 0640u);
    provider->moveChosenModes("/Docs/Tree/a.txt", "/Docs/Tree/key");
    EXPECT_EQ(modeOf("/Docs/Tree/key", file), 0644u);

    // A folder's rename takes its items' bits along; a removal forgets them.
    provider->moveChosenModes("/Docs/Tree", "/Docs/Moved");
    EXPECT_EQ(modeOf("/Docs/Moved", folder), 0755u);
    EXPECT_EQ(modeOf("/Docs/Moved/key", file), 0644u);
    EXPECT_EQ(modeOf("/Docs/Tree/key", file), 0640u);
    EXPECT_EQ(modeOf("/Docs/Tree", folder), 0741u);
    provider->forgetChosenModes("/Docs/Moved/key");
    EXPECT_EQ(modeOf("/Docs/Moved/key", file), 0640u);
    EXPECT_EQ(modeOf("/Docs/Moved/run.sh", file), 0644u);
}
