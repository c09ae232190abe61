// What the move validators read; implemented over the metadata database, the permission and upload data
// providers, the deleted-path container and the drive's settings.
#pragma once

#include <optional>
#include <string>

// Called on the rename's thread.
class DKMoveValidationContext {
public:
    virtual ~DKMoveValidationContext() = default;
    // 0 file, 1 folder; none when the metadata database has no item (usage context "validating move").
    virtual std::optional<int> itemType(const std::string& path) = 0;
    // Whether the drive user has all `bits` on the folder (2 write, 3 read and write, 7 with delete);
    // errorMessage: the lookup's error message, empty when none.
    virtual bool hasPermission(const std::string& folder, int bits, std::string& errorMessage) = 0;
    virtual bool isUploadInProgress(const std::string& path) = 0;
    virtual void withdrawPendingDeletion(const std::string& path) = 0;
    virtual bool isLockingEnabled(const std::string& path) = 0;
    virtual bool isMSApplication(const std::optional<std::string>& bundleId) = 0;
};
