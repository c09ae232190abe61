// The test harness's login windows: for every step the scenario's login scenario names ("steps"), one
// login window whose renderer is handed that step, named "LoginWindow-<step>" for the screenshot walk.
// A harness session stands in for the login: it records nothing, and answers the completed step at once
// (successfully, or not for "driveSetupFailed"). The two-factor page loads the verification page of the
// scenario's "twoFactorDomain" (an address with its scheme, such as a fake cloud's on 127.0.0.1).
#pragma once

#include <memory>
#include <vector>

class LoginSessionRenderer;
class LoginSessionRendererDelegate;
struct LoginScenario;

class LoginScenarioWalk {
public:
    // The steps shown when the scenario names none: every page of the login window.
    static const std::vector<std::string>& allSteps();

    explicit LoginScenarioWalk(const LoginScenario& loginScenario);
    ~LoginScenarioWalk();
    int windowCount() const { return static_cast<int>(m_renderers.size()); }
    // Whether every window's pages are drawn as they stay: the two-factor page's load has ended.
    bool pagesLoaded() const;

private:
    std::vector<std::shared_ptr<LoginSessionRendererDelegate>> m_sessions;
    std::vector<std::shared_ptr<LoginSessionRenderer>> m_renderers;
};
