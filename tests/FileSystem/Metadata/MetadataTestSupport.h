// A temporary folder with a migrated metadata database, and item builders, for the metadata tests.
#pragma once

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "FileSystem/Metadata/MetadataStorageMigrator.h"
#include "FileSystem/Metadata/SQLitePureMetadataStorage.h"

inline FileSystemItem folderItem(const std::string& path, const std::string& entryId, const std::string& parentId)
{
    return FileSystemItem(path, std::nullopt, entryId, parentId, FileSystemItemType::folder, "");
}

// The second constructor argument is derived from the entry id ("E1" gives "g-E1") and the date is
// fixed, so equal arguments build equal items.
inline FileSystemItem fileItem(const std::string& path, const std::string& entryId, const std::string& parentId,
                               std::uint64_t size = 0)
{
    FileSystemItem item(path, std::string("g-") + entryId, entryId, parentId, FileSystemItemType::file, "owner");
    item.setSize(size);
    item.setModificationDate(1000.0);
    return item;
}

// Gives each test a folder of its own. The storage is not opened in SetUp, because the migrator
// tests need a file that has not been migrated yet.
class MetadataFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A parameterised test's name holds a "/": one folder of its own, not one inside a folder left behind.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id and the test name together keep test processes running side by side out
        // of each other's folder.
        m_root = std::filesystem::temp_directory_path() / ("orvane-metadata-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
    }
    void TearDown() override
    {
        // The storage is released before its folder is removed, so the database is closed while
        // its file still exists.
        m_storage.reset();
        std::filesystem::remove_all(m_root);
    }
    std::filesystem::path databasePath() const { return m_root / SQLitePureMetadataStorage::kDatabaseFileName; }
    // Creates the storage first and then migrates the file through a second connection, which the
    // migrator takes over. A failing ASSERT leaves only this function: the calling test goes on
    // unless it checks for the failure.
    void openMigratedStorage()
    {
        auto storage = SQLitePureMetadataStorage::create(databasePath());
        ASSERT_TRUE(storage) << storage.error().message;
        m_storage = std::move(*storage);
        auto connection = SQLiteDatabase::open(databasePath().string());
        ASSERT_TRUE(connection);
        MetadataStorageMigrator migrator(std::move(*connection));
        auto migrated = migrator.run();
        ASSERT_TRUE(migrated) << migrated.error().message;
    }

    std::filesystem::path m_root;
    std::unique_ptr<SQLitePureMetadataStorage> m_storage;
};
