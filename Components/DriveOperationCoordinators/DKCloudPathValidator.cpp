// Cloud-path validation with one metadata request.
#include "Components/DriveOperationCoordinators/DKCloudPathValidator.h"

#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendService/Requests/FileSystemRequests.h"

namespace {
// Turns a path question into one metadata request and sorts the reply into three outcomes: a path
// when the item exists and is of the right kind, neither path nor error when the reply is unusable
// or names no item, and an error otherwise. The two member overloads only pick a backend, with or
// without a token, and pass it to the static core, so a missing maker function and a maker that
// returns null end in the same error.
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }
}  // namespace

DKCloudPathValidator::DKCloudPathValidator(BackendMaker backendForDriveWithToken, DriveBackend backendForDrive)
    : m_backendForDriveWithToken(std::move(backendForDriveWithToken)), m_backendForDrive(std::move(backendForDrive))
{
}

void DKCloudPathValidator::validateCloudPath(const std::string& path, const Drive& drive, const Token& token,
                                             ItemType itemType, Completion completion) const
{
    validateCloudPath(path, m_backendForDriveWithToken ? m_backendForDriveWithToken(drive, token) : nullptr, itemType,
                      std::move(completion));
}

void DKCloudPathValidator::validateCloudPath(const std::string& path, const Drive& drive, Completion completion) const
{
    validateCloudPath(path, m_backendForDrive ? m_backendForDrive(drive) : nullptr, ItemType::folder, std::move(completion));
}

void DKCloudPathValidator::validateCloudPath(const std::string& path, const std::shared_ptr<OVBackendService>& backend,
                                             ItemType itemType, Completion completion)
{
    // This failure is answered before the call returns, on the caller's own thread, so a
    // completion must not rely on running later.
    if (!backend) {
        auto error = Error::make(kErrorDomain, -1, "No backend for the drive");
        logger()->error("Validate drive for path failed", {{"path", path}, {"error", error.message}});
        completion(std::nullopt, error);
        return;
    }
    auto request = std::make_shared<FileMetadataRequest>(path, itemType);
    backend->jsonMetadata(
        request,
        [completion, itemType](nlohmann::json body, ResponsePtr response) {
            // A reply other than 200 is no error for the caller: both values stay empty, which
            // reads as "no such item".
            if (!response || response->statusCode != 200 || !body.is_object()) {
                completion(std::nullopt, std::nullopt);
                return;
            }
            auto type = body.find("type");
            if (type == body.end() || !type->is_string()) {
                completion(std::nullopt, std::nullopt);
                return;
            }
            std::optional<std::string> returnedPath;
            if (auto found = body.find("path"); found != body.end() && found->is_string())
                returnedPath = found->get<std::string>();
            bool isFolder = type->get<std::string>() == "folder";
            // Any type other than "folder" counts as a file. Asked for a file, a reply of "folder"
            // gives true against false and is refused with an error.
            if (isFolder != (itemType == ItemType::folder)) {
                completion(std::nullopt,
                           Error::make(kErrorDomain, -1,
                                       "Validation of path failed as it doesn't match request type: " + returnedPath.value_or("")));
                return;
            }
            // If the reply has no string "path", this too answers with both values empty, although
            // the kind matched.
            completion(returnedPath, std::nullopt);
        },
        [completion, path](BackendError error, ResponsePtr) {
            auto failure = error.toError();
            logger()->error("Validate drive for path failed", {{"path", path}, {"error", failure.message}});
            completion(std::nullopt, failure);
        });
}
