// Renders a login that cannot show anything: answers the command-line caller once, with the new drive's
// identifier and mount point or with an error naming what an interactive login would have asked for,
// then ends the session.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "Components/Authentication/Session/LoginSessionRenderer.h"

// The errors of a command-line login; each has a fixed description.
struct CommandLineBasedLoginSessionError {
    static constexpr const char* kDomain = "CommandLineBasedLoginSessionError";
    enum class Kind { missingUsername, missingDomain, missingPassword, ssoRequired, tfaRequired, unknown };
    static Error make(Kind kind);
    static std::string description(Kind kind);
};

// Owned by its session. Queue: main (render, the responder and the finish report).
class CommandLineBasedLoginSessionRenderer final : public LoginSessionRenderer,
                                                   public std::enable_shared_from_this<CommandLineBasedLoginSessionRenderer> {
public:
    // Receives {"driveId", "mountPoint"} and no error, or an empty object and the error.
    using Responder = std::function<void(nlohmann::json dictionary, std::optional<Error> error)>;

    explicit CommandLineBasedLoginSessionRenderer(Responder responder);

    void setDelegate(std::weak_ptr<LoginSessionRendererDelegate> delegate) override { m_delegate = std::move(delegate); }
    void show() override {}
    void bringToFront() override {}
    // Posts the finish report to the main queue.
    void close() override;
    void render(const std::optional<LoginStep>& step, const std::optional<Error>& error, bool animated) override;

private:
    void answer(nlohmann::json dictionary, std::optional<Error> error);

    // Set once in the constructor.
    const Responder m_responder;
    // Main queue only.
    std::weak_ptr<LoginSessionRendererDelegate> m_delegate;
};
