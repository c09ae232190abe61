// What reads the metadata database: one folder's children (by path or by the folder's entry id) and one
// item by path, all without regard to letter case. Implemented by the SQL reader and its cache decorator.
#pragma once

#include <optional>
#include <string>
#include <unordered_set>

#include "Common/Models/FileSystemItem.h"
#include "Platform/Error.h"

using MetadataItemSet = std::unordered_set<FileSystemItem>;

// Thread-safe: no; one borrower at a time (the pools and the storage's lock decide who).
class MetadataReader {
public:
    virtual ~MetadataReader() = default;
    // The children of the folder at `path`; empty when the folder has no row or no children.
    virtual Expected<MetadataItemSet> contentsOfDirectoryAtPath(const std::string& path) = 0;
    virtual Expected<MetadataItemSet> contentsOfDirectoryWithEntryId(const std::string& entryId) = 0;
    // None when no row has this path (letter case ignored).
    virtual Expected<std::optional<FileSystemItem>> itemAtPath(const std::string& path) = 0;
};
