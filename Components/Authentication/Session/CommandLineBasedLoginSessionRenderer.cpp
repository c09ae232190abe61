// Command-line answers by step.
#include "Components/Authentication/Session/CommandLineBasedLoginSessionRenderer.h"

#include "Common/Logger/Logger.h"
#include "Platform/Dispatch/DispatchQueue.h"

std::string CommandLineBasedLoginSessionError::description(Kind kind)
{
    switch (kind) {
    case Kind::missingUsername: return "Username is missing.";
    case Kind::missingDomain: return "Domain is missing.";
    case Kind::missingPassword: return "Password is missing.";
    case Kind::ssoRequired: return "SSO login is required which is not supported via CLI.";
    case Kind::tfaRequired: return "TFA is required which is not supported via CLI.";
    case Kind::unknown: return "Unknown error occured.";
    }
    return "Unknown error occured.";
}

Error CommandLineBasedLoginSessionError::make(Kind kind)
{
    std::string text = description(kind);
    return Error::make(kDomain, static_cast<int>(kind), text, {{Error::kLocalizedDescriptionKey, text}});
}

CommandLineBasedLoginSessionRenderer::CommandLineBasedLoginSessionRenderer(Responder responder)
    : m_responder(std::move(responder))
{
}

void CommandLineBasedLoginSessionRenderer::close()
{
    DispatchQueue::main()->async([delegate = m_delegate] {
        if (auto session = delegate.lock())
            session->rendererDidClose();
    });
}

void CommandLineBasedLoginSessionRenderer::answer(nlohmann::json dictionary, std::optional<Error> error)
{
    m_responder(std::move(dictionary), std::move(error));
    close();
}

void CommandLineBasedLoginSessionRenderer::render(const std::optional<LoginStep>& step, const std::optional<Error>& error,
                                                  bool)
{
    using Kind = CommandLineBasedLoginSessionError::Kind;
    if (error)
        return answer(nlohmann::json::object(), error);
    if (!step) {
        Logger::sharedLogger()->error("Unable to figure out next login step");
        return answer(nlohmann::json::object(), CommandLineBasedLoginSessionError::make(Kind::unknown));
    }
    switch (step->kind) {
    case LoginStep::Kind::username:
        return answer(nlohmann::json::object(), CommandLineBasedLoginSessionError::make(Kind::missingUsername));
    case LoginStep::Kind::domain:
    case LoginStep::Kind::chooseDomain:
        return answer(nlohmann::json::object(), CommandLineBasedLoginSessionError::make(Kind::missingDomain));
    case LoginStep::Kind::password:
    case LoginStep::Kind::forgotPassword:
        return answer(nlohmann::json::object(), CommandLineBasedLoginSessionError::make(Kind::missingPassword));
    case LoginStep::Kind::sso:
        return answer(nlohmann::json::object(), CommandLineBasedLoginSessionError::make(Kind::ssoRequired));
    case LoginStep::Kind::tfa:
        return answer(nlohmann::json::object(), CommandLineBasedLoginSessionError::make(Kind::tfaRequired));
    case LoginStep::Kind::completed:
        break;
    }
    auto session = m_delegate.lock();
    if (!session)
        return;
    std::weak_ptr<CommandLineBasedLoginSessionRenderer> weak = weak_from_this();
    session->didReachCompletedStep([weak](bool success, const std::string& driveId, const std::string& mountPoint) {
        auto self = weak.lock();
        if (!self)
            return;
        // A drive that could not be made is a failed login, not a drive.
        if (!success)
            return self->answer(nlohmann::json::object(), CommandLineBasedLoginSessionError::make(Kind::unknown));
        self->answer({{"driveId", driveId}, {"mountPoint", mountPoint}}, std::nullopt);
    });
}
