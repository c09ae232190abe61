// The local cache folder manager on real folders: cloud paths map into the cache folder or, for unwanted
// items, the unwanted-items folder (a path that would leave them maps nowhere); moves follow the mapping
// across the two folders; the cache folder itself is never removed; and mapped paths are remembered only
// while the connection monitor reports an internet connection.
#include <atomic>
#include <fstream>

#include <gtest/gtest.h>

#include "Common/FileManager/DKFileManager.h"
#include "FileSystem/ReadPath/Cache/DKLocalCacheFolderManager.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WaitFor.h"

namespace {

// Temporary files (".tmp") are unwanted; counts how often it is asked.
class CountingValidator final : public OVFileSystemUnwantedItemValidator {
public:
    // An empty result marks the path as unwanted. The count shows whether a path was mapped anew
    // or taken from memory, since a remembered path does not reach the validator.
    std::optional<std::string> validatePath(const std::string& path, const std::string& key) override
    {
        // The manager is expected to pass the cloud path for both arguments.
        EXPECT_EQ(path, key);
        ++asked;
        if (path.ends_with(".tmp"))
            return std::nullopt;
        return path;
    }
    std::atomic<int> asked{0};
};

class LocalCacheFolderManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<DKLocalCacheFolderManager> make(std::shared_ptr<DaemonConnectionMonitor> monitor = nullptr)
    {
        auto manager = DKLocalCacheFolderManager::localCacheFolderManager(m_cache, m_unwanted, std::make_shared<DKFileManager>(),
                                                                          m_validator, monitor);
        // The two folders do not exist beforehand; this call creates them.
        manager->buildCache();
        return manager;
    }

    TemporaryFolder m_folder{"orvane-localcache"};
    // Both paths are built from m_folder, so they must stay declared after it.
    std::filesystem::path m_cache = m_folder / "drive/.Cache";
    std::filesystem::path m_unwanted = m_folder / "drive/.Unwanted";
    std::shared_ptr<CountingValidator> m_validator = std::make_shared<CountingValidator>();
};

}  // namespace

TEST_F(LocalCacheFolderManagerTest, CloudPathsMapIntoTheFolderOfTheirKind)
{
    auto manager = make();
    EXPECT_TRUE(std::filesystem::is_directory(m_cache));
    EXPECT_TRUE(std::filesystem::is_directory(m_unwanted));
    struct Case {
        std::string cloudPath;
        std::optional<std::filesystem::path> local;
    };
    // An unwanted item keeps its relative path and only changes the folder above it. A "." or ".."
    // part makes a path map nowhere, even where "." alone would not leave the folder.
    const Case cases[] = {
        {"/", m_cache},
        {"/Docs", m_cache / "Docs"},
        {"/Docs/Report.txt", m_cache / "Docs/Report.txt"},
        {"/Docs/.Report.txt.tmp", m_unwanted / "Docs/.Report.txt.tmp"},
        {"/Docs/../../escape.txt", std::nullopt},
        {"/Docs/./a.txt", std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.cloudPath);
        EXPECT_EQ(manager->localCacheFolderPathFor(test.cloudPath), test.local);
        EXPECT_EQ(manager->localCacheFolderPathFor(test.cloudPath), test.local) << "the same from the memo";
    }
    EXPECT_EQ(manager->localFolderDirectoryFor("/Docs/.Report.txt.tmp"), m_unwanted);
    EXPECT_EQ(manager->localFolderDirectoryFor("/Docs/Report.txt"), m_cache);
    // A path that maps nowhere makes the operation fail instead of falling back to some other
    // place.
    EXPECT_FALSE(manager->createFileAtPath("/Docs/../../escape.txt", "x", std::nullopt));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "escape.txt"));
}

TEST_F(LocalCacheFolderManagerTest, OperationsRunOnMappedPathsAndAMoveToAnUnwantedNameChangesFolders)
{
    auto manager = make();
    ASSERT_TRUE(manager->createDirectoryAtPath("/Docs", true, std::nullopt));
    ASSERT_TRUE(manager->createFileAtPath("/Docs/a.txt", std::string("text"), std::nullopt));
    // Starts as true, so the false expected below must have been written by the call.
    bool folder = true;
    EXPECT_TRUE(manager->fileExistsAtPath("/Docs/a.txt", &folder));
    EXPECT_FALSE(folder);
    EXPECT_EQ(manager->attributesOfItemAtPath("/Docs/a.txt")->size.value_or(0), 4u);

    // Docs was created in the cache folder only, so the move also has to provide the parent folder
    // on the unwanted side.
    ASSERT_TRUE(manager->moveItemAtPath("/Docs/a.txt", "/Docs/a.txt.tmp"));
    EXPECT_FALSE(std::filesystem::exists(m_cache / "Docs/a.txt"));
    EXPECT_TRUE(std::filesystem::exists(m_unwanted / "Docs/a.txt.tmp"));
    // An exclusive move; b.txt does not exist yet, so it goes through, and the wanted name brings
    // the file back to the cache folder.
    ASSERT_TRUE(manager->moveItemAtPath("/Docs/a.txt.tmp", "/Docs/b.txt", DKFileManagerMoveOptions::exclusive));
    EXPECT_TRUE(std::filesystem::exists(m_cache / "Docs/b.txt"));

    ASSERT_TRUE(manager->createSymbolicLinkAtPath("/Docs/link", "/Docs/b.txt"));
    // The link's target is mapped as well: it holds the local path of b.txt, not the cloud path
    // that was passed.
    EXPECT_EQ(manager->destinationOfSymbolicLinkAtPath("/Docs/link"), (m_cache / "Docs/b.txt").string());

    // "/" maps to the cache folder itself, so its removal is refused with EPERM and the content
    // stays.
    auto root = manager->removeItemAtPath("/");
    ASSERT_FALSE(root);
    EXPECT_EQ(root.error().code, EPERM);
    EXPECT_TRUE(std::filesystem::exists(m_cache / "Docs/b.txt"));
    ASSERT_TRUE(manager->removeItemAtPath("/Docs"));
    EXPECT_FALSE(manager->fileExistsAtPath("/Docs"));
    EXPECT_TRUE(std::filesystem::is_directory(m_cache));
}

TEST_F(LocalCacheFolderManagerTest, MappedPathsAreRememberedOnlineAndMappedAnewOffline)
{
    auto monitor = DaemonConnectionMonitor::create(DispatchQueue::createSerial("test.local-cache.monitor"));
    auto manager = make(monitor);
    // Maps one path twice and returns how often the validator was asked: 1 when the first call
    // fills the memo, 0 when the path was already remembered, 2 when nothing is remembered.
    auto mapTwice = [&] {
        int before = m_validator->asked.load();
        (void)manager->localCacheFolderPathFor("/Docs/a.txt");
        EXPECT_EQ(manager->localCacheFolderPathFor("/Docs/a.txt"), m_cache / "Docs/a.txt");
        return m_validator->asked.load() - before;
    };
    EXPECT_EQ(mapTwice(), 1);
    EXPECT_EQ(mapTwice(), 0);

    monitor->setInterfaceAvailability(false);
    // The change may reach the manager later than the call returns. Counting before it has arrived
    // could still see the remembered path.
    ASSERT_TRUE(waitFor([&] { return !manager->remembersPaths(); }));
    EXPECT_EQ(mapTwice(), 2);

    monitor->setInterfaceAvailability(true);
    ASSERT_TRUE(waitFor([&] { return manager->remembersPaths(); }));
    // An entry kept from before the disconnection would give 0, and a memo still switched off
    // would give 2.
    EXPECT_EQ(mapTwice(), 1) << "a reconnection starts from an empty memo";

    // The observation ends with the manager; a later change reaches nobody.
    manager.reset();
    monitor->setInterfaceAvailability(false);
    monitor->setInterfaceAvailability(true);
    (void)monitor->connectionStatus();
}
