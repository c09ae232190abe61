#include "FileSystem/Volume/Validation/DKMoveItemHandler.h"

#include <algorithm>
#include <cctype>

#include "Common/CloudPath/CloudPath.h"
#include "FileSystem/Volume/Validation/DKFilenameValidation.h"
#include "Platform/FUSE/FuseTypes.h"
#include "Platform/FileSystem/PosixError.h"

namespace {

std::string nameOf(const std::string& path)
{
    return CloudPath::lastComponent(path);
}

std::string parentOf(const std::string& path)
{
    return CloudPath::parent(path);
}

bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

void fill(Error* error)
{
    if (error)
        *error = DKMoveItemHandler::refusal();
}

class InvalidDestinationValidator final : public DKItemValidator {
public:
    InvalidDestinationValidator(DKMoveValidationContext& context, DKMoveAlerts& alerts, std::shared_ptr<Logger> logger)
        : m_context(context), m_alerts(alerts), m_logger(std::move(logger))
    {
    }
    static bool invalidMove(const std::string& destination)
    {
        auto parent = parentOf(destination);
        return parent == "/" || parent == "/Shared" || parent == "/Private";
    }
    bool validate(const std::string& source, const std::string& destination, Error* error,
                  const DKApplicationInformation&) override
    {
        if (!invalidMove(destination))
            return true;
        auto name = nameOf(source);
        if (name == ".DS_Store" || name == "._.DS_Store")
            return true;
        if (m_context.itemType(source))
            return true;
        m_alerts.invalidMove(destination);
        if (m_logger)
            m_logger->error("Moving item at path failed (save file failed,, permission error)",
                            {{"sourcePath", source}, {"destinationPath", destination}});
        fill(error);
        return false;
    }

private:
    DKMoveValidationContext& m_context;
    DKMoveAlerts& m_alerts;
    const std::shared_ptr<Logger> m_logger;
};

class InvalidNameValidator final : public DKItemValidator {
public:
    explicit InvalidNameValidator(DKMoveAlerts& alerts) : m_alerts(alerts) {}
    bool validate(const std::string& source, const std::string& destination, Error* error,
                  const DKApplicationInformation&) override
    {
        if (DKFilenameValidation::fileNameValid(nameOf(destination)))
            return true;
        m_alerts.itemNameCannotContain(source, equalIgnoringCase(parentOf(source), parentOf(destination)));
        fill(error);
        return false;
    }

private:
    DKMoveAlerts& m_alerts;
};

class PermissionValidator final : public DKItemValidator {
public:
    PermissionValidator(DKMoveValidationContext& context, DKMoveAlerts& alerts,
                        std::shared_ptr<DKFileSystemItemValidator> itemValidator, std::shared_ptr<Logger> logger)
        : m_context(context), m_alerts(alerts), m_itemValidator(std::move(itemValidator)), m_logger(std::move(logger))
    {
    }
    bool validate(const std::string& source, const std::string& destination, Error* error,
                  const DKApplicationInformation& application) override
    {
        auto sourceType = m_context.itemType(source);
        bool sourceWanted = m_itemValidator->validatePath(source, application.bundleId);
        bool destinationWanted = m_itemValidator->validatePath(destination, application.bundleId);
        if (!sourceWanted && !destinationWanted)
            return true;
        std::string folder = sourceType == 1 ? source : parentOf(source);
        std::string message;
        bool rename = DKMoveOperationType{source, destination}.isRename();
        bool allowed = false;
        if (rename) {
            allowed = m_context.hasPermission(folder, 2, message);
        } else if (sourceWanted && destinationWanted) {
            allowed = (m_context.hasPermission(folder, 7, message) || m_context.isUploadInProgress(source)) &&
                      m_context.hasPermission(parentOf(destination), 3, message);
        } else if (sourceWanted) {
            allowed = m_context.hasPermission(folder, 7, message) || m_context.isUploadInProgress(source);
        } else {
            allowed = m_context.hasPermission(parentOf(destination), 3, message);
        }
        if (allowed)
            return true;
        m_context.withdrawPendingDeletion(destination);
        m_context.withdrawPendingDeletion(source);
        fill(error);
        if (m_logger)
            m_logger->info("Moving item at path with permission error",
                           {{"sourcePath", source}, {"destinationPath", destination}, {"error", message}});
        bool officeSave = m_context.isMSApplication(application.bundleId) && nameOf(destination).starts_with(kFuseHiddenPrefix) &&
                          nameOf(source).starts_with(".DS_Store");
        if (!officeSave) {
            if (sourceType)
                m_alerts.lackOfPermission(source, rename);
            else
                m_alerts.lackOfPermission(destination, std::nullopt);
        }
        return false;
    }

private:
    DKMoveValidationContext& m_context;
    DKMoveAlerts& m_alerts;
    const std::shared_ptr<DKFileSystemItemValidator> m_itemValidator;
    const std::shared_ptr<Logger> m_logger;
};

class ModifyAccessValidator final : public DKItemValidator {
public:
    ModifyAccessValidator(DKMoveValidationContext& context, DKMoveAlerts& alerts, DKMoveLockQueries& locks,
                          std::shared_ptr<DKFileSystemItemValidator> itemValidator)
        : m_context(context), m_alerts(alerts), m_locks(locks), m_itemValidator(std::move(itemValidator))
    {
    }
    bool validate(const std::string& source, const std::string& destination, Error* error,
                  const DKApplicationInformation& application) override
    {
        const auto& bundleId = application.bundleId;
        struct Check {
            const std::string& path;
            bool collaboration;
        };
        for (const Check& check : {Check{source, true}, Check{destination, true}, Check{source, false}, Check{destination, false}}) {
            if (!isLockableFile(check.path, bundleId))
                continue;
            bool refuses = check.collaboration ? m_locks.isCollaborationActive(check.path)
                                               : m_context.isLockingEnabled(check.path) && m_locks.isLockedByOtherUser(check.path);
            if (!refuses)
                continue;
            if (!check.collaboration) {
                m_context.withdrawPendingDeletion(destination);
                m_context.withdrawPendingDeletion(source);
            }
            m_alerts.fileLocked(check.path, DKMoveOperationType{source, destination}.isRename(),
                                m_locks.remoteLockOwner(check.path), check.collaboration);
            fill(error);
            return false;
        }
        return true;
    }

private:
    bool isLockableFile(const std::string& path, const std::optional<std::string>& bundleId)
    {
        return m_context.itemType(path) == 0 && m_itemValidator->validatePath(path, bundleId);
    }

    DKMoveValidationContext& m_context;
    DKMoveAlerts& m_alerts;
    DKMoveLockQueries& m_locks;
    const std::shared_ptr<DKFileSystemItemValidator> m_itemValidator;
};

}  // namespace

bool DKMoveOperationType::isRename() const
{
    return nameOf(source) != nameOf(destination) && equalIgnoringCase(parentOf(source), parentOf(destination));
}

Error DKMoveItemHandler::refusal()
{
    return Error{kPOSIXErrorDomain, -1, "The operation is not permitted."};
}

std::unique_ptr<DKMoveItemHandler> DKMoveItemHandler::makeDefault(DKMoveValidationContext& context, DKMoveAlerts& alerts,
                                                                  DKMoveLockQueries& locks,
                                                                  std::shared_ptr<DKFileSystemItemValidator> itemValidator,
                                                                  std::shared_ptr<Logger> logger)
{
    std::vector<std::unique_ptr<DKItemValidator>> validators;
    validators.push_back(std::make_unique<InvalidDestinationValidator>(context, alerts, logger));
    validators.push_back(std::make_unique<InvalidNameValidator>(alerts));
    validators.push_back(std::make_unique<PermissionValidator>(context, alerts, itemValidator, logger));
    validators.push_back(std::make_unique<ModifyAccessValidator>(context, alerts, locks, itemValidator));
    return std::make_unique<DKMoveItemHandler>(std::move(validators));
}

bool DKMoveItemHandler::canMoveItem(const std::string& source, const std::string& destination, Error* error,
                                    const DKApplicationInformation& application)
{
    for (const auto& validator : m_validators)
        if (!validator->validate(source, destination, error, application))
            return false;
    return true;
}

bool DKMoveOriginValidator::validate(const std::string& source, const std::string& destination) const
{
    auto sourceParent = parentOf(source);
    auto destinationParent = parentOf(destination);
    if (equalIgnoringCase(sourceParent, destinationParent))
        return true;
    return m_isPathInSubscribedPath(sourceParent) == m_isPathInSubscribedPath(destinationParent);
}
