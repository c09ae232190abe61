// Workgroup, user id and user-name repairs of stored drives.
#include "Components/DriveOperationCoordinators/DKDriveIdentifiersUpdater.h"

#include "Common/FileManager/TextExtensions.h"
#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendService/Requests/SignInRequests.h"
#include "Services/DrivesService/DKDrivesService.h"

namespace {
std::shared_ptr<Logger> logger() { return Logger::sharedLogger(); }
constexpr const char* kErrorDomain = "com.orvane.drives.identifiers";

std::shared_ptr<Drive> copyWith(const Drive& drive, std::string username, std::optional<std::uint64_t> userId)
{
    return Drive::make(drive.driveName, drive.driveUUID, drive.mountPoint, drive.offlinePath, std::move(username),
                       drive.domainURLString, drive.actualDomainURLString, drive.deviceID, drive.cloudStartPath, userId);
}

// Sends one request with the drive's backend; a missing backend is a failed request.
void send(const DriveBackendProvider& backends, const Drive& drive, std::shared_ptr<OVRequest> request,
          std::function<void(const nlohmann::json& body)> answered, std::function<void(const Error& error)> failed)
{
    auto backend = backends ? backends(drive) : nullptr;
    if (!backend) {
        failed(Error::make(kErrorDomain, -1, "no backend for the drive"));
        return;
    }
    backend->jsonMetadata(
        std::move(request), [answered](nlohmann::json body, ResponsePtr) { answered(body); },
        [failed](BackendError error, ResponsePtr) { failed(error.toError()); });
}
}  // namespace

DKWorkgroupUpdater::DKWorkgroupUpdater(std::shared_ptr<DKDrivesService> drivesService, DriveBackendProvider backendForDrive)
    : m_drivesService(std::move(drivesService)), m_backendForDrive(std::move(backendForDrive))
{
}

void DKWorkgroupUpdater::updateWorkgroupForDrive(const std::shared_ptr<Drive>& drive, DriveUpdateCompletion completion) const
{
    auto token = m_drivesService->readTokenForDrive(*drive);
    if (!token) {
        logger()->warning("Failed fetching token - workgroup will not be updated", {{"drive", drive->driveName}, {"error", token.error().message}});
        completion(false, token.error());
        return;
    }
    if (!token->workgroupID.empty() && token->userId) {
        completion(true, std::nullopt);
        return;
    }
    logger()->debug("Workgroup update is needed - fetching from CFS", {{"drive", drive->driveName}});
    auto service = m_drivesService;
    auto oldToken = *token;
    send(
        m_backendForDrive, *drive, std::make_shared<FetchWorkgroupRequest>(),
        [service, drive, oldToken, completion](const nlohmann::json& body) {
            const nlohmann::json* workgroupId = nullptr;
            const nlohmann::json* userId = nullptr;
            if (body.is_object()) {
                auto workgroup = body.find("workgroup");
                auto session = body.find("session");
                if (workgroup != body.end() && workgroup->is_object() && workgroup->contains("workgroupId"))
                    workgroupId = &(*workgroup)["workgroupId"];
                if (session != body.end() && session->is_object() && session->contains("userId"))
                    userId = &(*session)["userId"];
            }
            bool userIdUsable = userId && (userId->is_number_unsigned() || (userId->is_number_integer() && userId->get<std::int64_t>() >= 0));
            if (!workgroupId || !workgroupId->is_string() || !userIdUsable) {
                logger()->error("Failed fetching workgroup and user id of drive - data is missing",
                                {{"drive", drive->driveName}, {"data", body.is_null() ? nlohmann::json::object() : body}});
                completion(false, std::nullopt);
                return;
            }
            auto id = userId->get<std::uint64_t>();
            auto newToken = std::make_shared<Token>(Token{oldToken.UUID, oldToken.accessToken, oldToken.domain,
                                                          oldToken.refreshToken, id, workgroupId->get<std::string>()});
            auto newDrive = copyWith(*drive, drive->username, id);
            logger()->info("Received workgroup and user id of drive", {{"drive", drive->driveName}});
            service->saveDrive(
                newDrive, newToken,
                [drive, completion] {
                    logger()->info("Updated workgroup and user id of drive", {{"drive", drive->driveName}});
                    completion(true, std::nullopt);
                },
                [drive, completion](const Error& error) {
                    logger()->error("Failed saving updated workgroup and user id of drive", {{"drive", drive->driveName}, {"error", error.message}});
                    completion(false, error);
                });
        },
        [drive, completion](const Error& error) {
            logger()->error("Failed fetching workgroup and user id of drive", {{"drive", drive->driveName}, {"error", error.message}});
            completion(false, error);
        });
}

DKUsernameUpdater::DKUsernameUpdater(std::shared_ptr<DKDrivesService> drivesService, DriveBackendProvider backendForDrive)
    : m_drivesService(std::move(drivesService)), m_backendForDrive(std::move(backendForDrive))
{
}

void DKUsernameUpdater::updateUsernameForDrive(const std::shared_ptr<Drive>& drive, DriveUpdateCompletion completion) const
{
    if (!isValidEmail(drive->username)) {
        completion(true, std::nullopt);
        return;
    }
    if (!drive->userId) {
        logger()->warning("Failed getting user ID", {{"drive", drive->driveName}});
        completion(false, std::nullopt);
        return;
    }
    auto token = m_drivesService->readTokenForDrive(*drive);
    if (!token) {
        logger()->warning("Failed fetching token - username will not be updated", {{"drive", drive->driveName}, {"error", token.error().message}});
        completion(false, token.error());
        return;
    }
    auto service = m_drivesService;
    auto sharedToken = std::make_shared<Token>(*token);
    send(
        m_backendForDrive, *drive, std::make_shared<FetchUserInfoRequest>(),
        [service, drive, sharedToken, completion](const nlohmann::json& body) {
            auto username = body.is_object() ? body.find("username") : body.end();
            if (!body.is_object() || username == body.end() || !username->is_string()) {
                logger()->error("Failed fetching username", {{"drive", drive->driveName}, {"data", body.is_null() ? nlohmann::json::object() : body}});
                completion(false, std::nullopt);
                return;
            }
            auto updated = copyWith(*drive, username->get<std::string>(), sharedToken->userId);
            logger()->info("Received username", {{"drive", drive->driveName}});
            service->saveDrive(
                updated, sharedToken,
                [drive, completion] {
                    logger()->info("Saved updated username", {{"drive", drive->driveName}});
                    completion(true, std::nullopt);
                },
                [drive, completion](const Error& error) {
                    logger()->error("Failed saving updated username", {{"drive", drive->driveName}, {"error", error.message}});
                    completion(false, error);
                });
        },
        [drive, completion](const Error& error) {
            logger()->error("Failed fetching username", {{"drive", drive->driveName}, {"error", error.message}});
            completion(false, error);
        });
}

DKDriveIdentifiersUpdater::DKDriveIdentifiersUpdater(std::shared_ptr<DKDrivesService> drivesService, DriveBackendProvider backendForDrive)
    : m_workgroupUpdater(std::make_shared<const DKWorkgroupUpdater>(drivesService, backendForDrive)),
      m_usernameUpdater(std::make_shared<const DKUsernameUpdater>(drivesService, backendForDrive))
{
}

void DKDriveIdentifiersUpdater::updateIdentifiers(const std::shared_ptr<Drive>& drive, std::function<void(Status)> completion)
{
    auto usernames = m_usernameUpdater;
    m_workgroupUpdater->updateWorkgroupForDrive(drive, [usernames, drive, completion](bool updated, std::optional<Error> error) {
        if (!updated) {
            completion(std::unexpected(error.value_or(Error::make(kErrorDomain, -1, "workgroup and user id not received"))));
            return;
        }
        usernames->updateUsernameForDrive(drive, [drive, completion](bool updated, std::optional<Error> error) {
            if (!updated)
                logger()->error("Updating username failed", {{"error", error ? error->message : ""}, {"drivename", drive->driveName}});
            completion({});
        });
    });
}
