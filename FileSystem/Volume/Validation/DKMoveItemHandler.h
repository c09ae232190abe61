// Whether the virtual file system may rename or move an item: four validators in a fixed order (invalid
// destination, invalid name, permission, modify access); the first that refuses tells the user through one
// alert, withdraws pending-deletion marks where a save sequence was under way, and the operation fails
// with a POSIX-domain error of code -1. The origin validator keeps items on their side of the offline
// folders' boundary.
//
// Wiring for the cloud file system: for each rename build DKMoveItemHandler::makeDefault(context, alerts,
// locks, itemValidator) and call canMoveItem(source, destination, &error, application); when it allows,
// ask DKMoveOriginValidator::validate(source, destination) and show the origin alert on no.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Logger/Logger.h"
#include "FileSystem/Volume/VFS/DKApplicationProviderProtocol.h"
#include "FileSystem/Volume/Validation/DKFileSystemItemValidator.h"
#include "Platform/Error.h"

// The operating application.
struct DKMoveOperationType {
    std::string source;
    std::string destination;
    // The names differ (exactly) and the parents are the same (ignoring letter case).
    bool isRename() const;
};

// A lock owner as the alerts name it.
struct DKMoveLockOwner {
    std::string id;
    std::string firstName;
    std::string lastName;
};

// What the validators read; implemented over the metadata database, the permission and upload data
// providers, the deleted-path container and the drive's settings. Called on the rename's thread.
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

// Lock queries of the modify-access check; the daemon's adapter asks the locking gateway with fallback
// "refresh and fetch" (blocking the rename's thread).
class DKMoveLockQueries {
public:
    virtual ~DKMoveLockQueries() = default;
    virtual bool isCollaborationActive(const std::string& path) = 0;
    virtual bool isLockedByOtherUser(const std::string& path) = 0;
    // Cache validation skipped.
    virtual std::optional<DKMoveLockOwner> remoteLockOwner(const std::string& path) = 0;
};

// The alerts of refused moves, handed to the presentation handler.
class DKMoveAlerts {
public:
    virtual ~DKMoveAlerts() = default;
    virtual void invalidMove(const std::string& destination) = 0;
    virtual void itemNameCannotContain(const std::string& source, bool rename) = 0;
    // rename: none for the destination form (the source item does not exist).
    virtual void lackOfPermission(const std::string& path, std::optional<bool> rename) = 0;
    virtual void fileLocked(const std::string& path, bool rename, const std::optional<DKMoveLockOwner>& owner,
                            bool collaborationActive) = 0;
};

class DKItemValidator {
public:
    virtual ~DKItemValidator() = default;
    // True to allow; on refusal fills `error` (when given) with the POSIX-domain error -1.
    virtual bool validate(const std::string& source, const std::string& destination, Error* error,
                          const DKApplicationInformation& application) = 0;
};

// Holds its validators; collaborators passed to makeDefault() must outlive it. Built per rename.
class DKMoveItemHandler {
public:
    explicit DKMoveItemHandler(std::vector<std::unique_ptr<DKItemValidator>> validators)
        : m_validators(std::move(validators))
    {
    }
    static std::unique_ptr<DKMoveItemHandler> makeDefault(DKMoveValidationContext& context, DKMoveAlerts& alerts,
                                                          DKMoveLockQueries& locks,
                                                          std::shared_ptr<DKFileSystemItemValidator> itemValidator,
                                                          std::shared_ptr<Logger> logger);

    bool canMoveItem(const std::string& source, const std::string& destination, Error* error,
                     const DKApplicationInformation& application);

    // The refusal every validator hands back: POSIX domain, code -1.
    static Error refusal();

private:
    // Set once in the constructor.
    const std::vector<std::unique_ptr<DKItemValidator>> m_validators;
};

// Keeps items on their side of the offline folders' boundary.
class DKMoveOriginValidator {
public:
    // Whether a folder lies in a subscribed (offline) folder.
    using IsPathInSubscribedPath = std::function<bool(const std::string& path)>;
    explicit DKMoveOriginValidator(IsPathInSubscribedPath isPathInSubscribedPath)
        : m_isPathInSubscribedPath(std::move(isPathInSubscribedPath))
    {
    }
    bool validate(const std::string& source, const std::string& destination) const;

private:
    // Set once in the constructor.
    const IsPathInSubscribedPath m_isPathInSubscribedPath;
};
