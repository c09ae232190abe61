// The name rules of the cloud file system: which names the service refuses, and which items are
// unwanted (temporary and system files of applications, kept in the local cache and never uploaded).
#pragma once

#include <memory>
#include <string>

class DKFilesystemUnwantedItemValidator;

// Thread-safe: all methods (the built-in list's chain is read-only after construction and guards its own
// cache of answers).
class OrvaneFuseValidation {
public:
    OrvaneFuseValidation();
    virtual ~OrvaneFuseValidation() = default;

    // Whether the service accepts the name (one path component): DKFilenameValidation's rule (not blank,
    // none of * ? / \\ : < > " | and U+0008, no leading white space before other text, no trailing white
    // space or dot, no control, separator, tab-symbol, non-character or pictograph character).
    virtual bool isValidName(const std::string& name) const;
    // Whether the item at the path is a temporary or system file: one of the built-in list of unwanted
    // items (DKFilesystemUnwantedItemValidator: ".hidden*", names holding ".tmp" or ".crdownload", "*.part",
    // the path patterns, ...), which is also the rule the desktop-sync side serves such items by, or
    // ".fuse_hidden*", "~$*", ".~lock.*", "*.swp", "*.tmp", ".DS_Store", "._*", names ending in "~".
    virtual bool isUnwantedItem(const std::string& path) const;

private:
    // Set once in the constructor.
    std::shared_ptr<DKFilesystemUnwantedItemValidator> m_unwantedItems;
};
