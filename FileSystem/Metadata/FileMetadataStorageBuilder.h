// Opens the drive's metadata database: the storage (write connection and reader pool) and, over a
// connection of its own, the migrator that start-up runs once before handing the storage out.
#pragma once

#include <filesystem>
#include <memory>

#include "FileSystem/Metadata/MetadataStorageMigrator.h"
#include "FileSystem/Metadata/SQLitePureMetadataStorage.h"

// Thread-safe: all methods (keeps only the path; each call opens new connections).
class FileMetadataStorageBuilder {
public:
    // The database file: "OrvaneLocalBackup.db" in the drive's database folder.
    explicit FileMetadataStorageBuilder(std::filesystem::path databasePath) : m_databasePath(std::move(databasePath)) {}
    static std::filesystem::path databasePathInFolder(const std::filesystem::path& folder)
    {
        return folder / SQLitePureMetadataStorage::kDatabaseFileName;
    }

    Expected<std::unique_ptr<MetadataStorage>> storage() const
    {
        auto storage = SQLitePureMetadataStorage::create(m_databasePath);
        if (!storage)
            return std::unexpected(storage.error());
        return std::unique_ptr<MetadataStorage>(std::move(*storage));
    }
    Expected<std::unique_ptr<MetadataStorageMigrator>> migrator() const
    {
        auto connection = SQLiteDatabase::open(m_databasePath.string(), SQLiteDatabase::kMetadataFlags);
        if (!connection)
            return std::unexpected(connection.error().toError());
        return std::make_unique<MetadataStorageMigrator>(std::move(*connection));
    }

private:
    const std::filesystem::path m_databasePath;
};
