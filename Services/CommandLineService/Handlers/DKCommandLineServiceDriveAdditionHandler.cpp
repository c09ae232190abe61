/*
 * Adds a drive in one of two ways. One starts a sign-in and replies at once, leaving the outcome
 * to a status published later; the other stores a pending drive, and its reply is the full answer.
 * Both put the label through the same check first, and that check is what allows the later code to
 * dereference the optional label.
 */
#include "Services/CommandLineService/Handlers/DKCommandLineServiceDriveAdditionHandler.h"

#include "Common/Constants/OVCliCommand.h"
#include "Services/CommandLineService/DKCommandLineService.h"
#include "Services/CommandLineService/Handlers/CommandLineHandlerSupport.h"

using namespace CommandLineHandlerSupport;

namespace {

// A flag parameter: true only for the JSON value true.
bool flag(const nlohmann::json& params, const char* key)
{
    if (!params.is_object())
        return false;
    auto found = params.find(key);
    // The type is tested before the read because get<bool> throws on another kind of value; the
    // text "true" and the number 1 therefore count as false.
    return found != params.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

DKCommandLineServiceDriveAdditionHandler::DKCommandLineServiceDriveAdditionHandler(
    std::shared_ptr<DKCommandLineService> service, std::shared_ptr<CommandLineDriveOperations> drives,
    DKDriveLabelValidator driveLabelValidator)
    : CommandLineCallHandler({OVCliCommand::addDrive, OVCliCommand::addPendingDrive}),
      m_commandLineService(std::move(service)), m_drives(std::move(drives)), m_driveLabelValidator(driveLabelValidator)
{
}

nlohmann::json DKCommandLineServiceDriveAdditionHandler::answer(const std::string& name, const nlohmann::json& params)
{
    if (!m_drives)
        return errorReply(kDrivesUnavailable);
    if (name == OVCliCommand::addDrive)
        return addDrive(params);
    // Just two names are registered in the constructor, so a call that is not addDrive is the
    // pending one.
    return addPendingDrive(params);
}

std::optional<std::string> DKCommandLineServiceDriveAdditionHandler::labelRefusal(const std::optional<std::string>& label) const
{
    // A missing label fails the pattern.
    switch (m_driveLabelValidator.isValid(label.value_or(""))) {
    case DKDriveLabelValidationResult::invalidLength: return kNameTooLong;
    case DKDriveLabelValidationResult::invalidStructure: return kNameInvalid;
    case DKDriveLabelValidationResult::valid: break;
    }
    return std::nullopt;
}

nlohmann::json DKCommandLineServiceDriveAdditionHandler::addDrive(const nlohmann::json& params)
{
    auto label = text(params, "driveName");
    if (auto refusal = labelRefusal(label))
        return errorReply(*refusal);

    std::weak_ptr<DKCommandLineService> weakService = m_commandLineService;
    auto identifier = commandIdentifier(params);
    // Runs when the sign-in ends; if the service is gone by then, the outcome is dropped. The
    // status carries either "error" or "payload", not both. An error without a message falls back
    // to its localized description, and a result that is not an object becomes {}, so a reader of
    // "payload" can rely on finding an object.
    auto publish = [weakService, identifier](nlohmann::json result, std::optional<Error> error) {
        auto service = weakService.lock();
        if (!service)
            return;
        nlohmann::json status{{kCommandIdentifierKey, identifier}};
        if (error)
            status["error"] = !error->message.empty() ? error->message : error->localizedDescription();
        else
            status["payload"] = result.is_object() ? std::move(result) : nlohmann::json::object();
        service->publishStatus(OVCliCommand::driveAdditionStatus, status);
    };
    // The values go on as given; the sign-in names what is missing. The password is not kept here.
    m_drives->startCommandLineLoginSession(*label, text(params, "username").value_or(""),
                                           text(params, "domainUrl").value_or(""), text(params, "password").value_or(""),
                                           text(params, "cloudStartPath"), std::move(publish));
    // Confirms the start only; the caller matches the later status to this call by the command
    // identifier.
    return statusReply(kAttempting);
}

nlohmann::json DKCommandLineServiceDriveAdditionHandler::addPendingDrive(const nlohmann::json& params)
{
    auto label = text(params, "driveName");
    if (auto refusal = labelRefusal(label))
        return errorReply(*refusal);
    bool forceSSO = flag(params, "forceSSO");
    auto domainUrl = text(params, "domainUrl");
    // A missing and an empty domain are refused alike, before anything is stored. Without forceSSO
    // either one is passed on as it is.
    if (forceSSO && (!domainUrl || domainUrl->empty()))
        return errorReply(kDomainRequiredForSSO);

    DKCommandLineDriveConfiguration configuration{.driveLabel = label,
                                                  .username = text(params, "username"),
                                                  .domainUrl = domainUrl,
                                                  .cloudStartPath = text(params, "cloudStartPath"),
                                                  .password = text(params, "password"),
                                                  .forceSSO = forceSSO};
    // A false result is answered as a label in use, and the call ends there without a login
    // session.
    if (!m_drives->addPendingDrive(configuration, *label))
        return errorReply(kLabelUsed);
    // The add reports only success or failure, so the new entry is looked up again by label to get
    // the driveId the login session needs. The comparison is exact, case included, and the first
    // match is taken. If the entry is not in the list, the call answers an error although the add
    // itself reported success.
    std::optional<CommandLinePendingDrive> added;
    for (const auto& pending : m_drives->pendingDrives()) {
        if (pending.driveName == *label) {
            added = pending;
            break;
        }
    }
    if (!added)
        return errorReply(kUnableToAdd);
    // The reply is the same with or without a session, and says nothing about how the session
    // went.
    if (flag(params, "openSession"))
        m_drives->startPendingDriveLoginSession(added->driveId);
    return statusReply(kPendingAdded);
}
