// Renames the cancelled-uploads folder of an older installation ("OrvaneConnect Cancelled Uploads" on the
// desktop) to the current name, once at start-up. The two are never merged: when the current folder
// exists, or the older one does not, nothing is done.
#pragma once

#include <filesystem>

#include "Platform/Error.h"

// Stateless beyond its desktop folder; thread-safe.
class IgnoredSkippedPathMigrator {
public:
    explicit IgnoredSkippedPathMigrator(std::filesystem::path desktopFolder) : m_desktopFolder(std::move(desktopFolder)) {}

    // Success when nothing had to be done or the rename succeeded; the rename's error otherwise.
    Status migrate() const;

private:
    // Set once in the constructor.
    const std::filesystem::path m_desktopFolder;
};

// The migrator over this process's desktop folder.
class IgnoredSkippedPathMigratorFactory {
public:
    static IgnoredSkippedPathMigrator makePathMigrator();
};
