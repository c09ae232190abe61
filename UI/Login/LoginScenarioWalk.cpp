/*
 * Opens one real login window per named step and feeds it a canned step and error in place of a
 * live login. harnessStep() turns a name into that data, a HarnessSession plays the session for
 * it, and a ViewBasedLoginSessionRenderer with its own LoginWindowController draws it. The walk
 * holds the sessions and renderers for its whole life. pagesLoaded() can then be polled until no
 * visible two-factor page is still loading.
 */
#include "UI/Login/LoginScenarioWalk.h"

#include <QApplication>

#include "Components/Authentication/LoginScreens/ViewBasedLoginSessionRenderer.h"
#include "Components/Authentication/TestHarness/LoginScenario.h"
#include "Components/Authentication/Strings/LoginStrings.h"
#include "Common/Logger/Logger.h"
#include "UI/Login/LoginWindowController.h"
#include "UI/Login/QtLoginWindowRendererFactory.h"
#include "UI/Login/TwoFactorAuthenticationViewController.h"

namespace {

const Domain kHarnessDomain{"Acme", "acme.orvane.com", "acme", std::nullopt};

// The text goes in both as the message and under the localized-description key, because the pages'
// showError() displays localizedDescription().
Error loginError(const std::string& text) { return Error::make("LoginScenario", 1, text, {{Error::kLocalizedDescriptionKey, text}}); }

// Answers the renderer with fixed data. The step is const, so neither resume() nor startOver()
// moves the login on, and a window stays at the step it was opened for.
class HarnessSession final : public LoginSessionRendererDelegate {
public:
    HarnessSession(LoginStep step, bool driveSucceeds)
        : m_step(std::move(step)), m_driveSucceeds(driveSucceeds),
          m_context(std::make_shared<LoginContext>("harness", LoginIntent::newDrive, std::nullopt, std::nullopt)),
          m_options(LoginSessionOptions::defaultOptions())
    {
        m_context->setSingleSignOnTransactionId("harness-transaction");
    }
    LoginContextPtr context() const override { return m_context; }
    std::shared_ptr<const LoginSessionOptions> options() const override { return m_options; }
    std::optional<LoginStep> currentStep() const override { return m_step; }
    // Completes before returning, with no error, so a caller must be ready for its completion to
    // run inside the call.
    void resume(std::function<void(std::optional<Error>)> completion) override { completion(std::nullopt); }
    void startOver() override {}
    void didReachCompletedStep(LoginCompletionAnswer answer) override
    {
        // The answer comes inside the call as well. A failed drive has an empty path.
        answer(m_driveSucceeds, "harness", m_driveSucceeds ? "/home/ann/Orvane/Acme" : "");
    }
    void rendererDidClose() override {}

private:
    const LoginStep m_step;
    const bool m_driveSucceeds;
    const LoginContextPtr m_context;
    const std::shared_ptr<const LoginSessionOptions> m_options;
};

// What one window is built from: the step, the error drawn with it, and the outcome the session
// reports if the step is a completed one.
struct HarnessStep {
    LoginStep step;
    std::optional<Error> error;
    bool driveSucceeds = true;
};

// Maps a step's name to its data. Names that share a page differ in one part: "password" and
// "wrongPassword" differ in the error, "driveConnected" and "driveSetupFailed" in driveSucceeds.
// An unknown name gives nullopt.
std::optional<HarnessStep> harnessStep(const std::string& name, const std::string& twoFactorDomain)
{
    auto ann = Username::email("ann.lee@acme.com");
    if (name == "username")
        return HarnessStep{LoginStep::usernameStep(std::nullopt), std::nullopt};
    if (name == "usernameError")
        return HarnessStep{LoginStep::usernameStep(Username::plain("ann")), loginError(LoginStrings::incorrectUsername())};
    if (name == "domain")
        return HarnessStep{LoginStep::domainStep(Username::plain("ann.lee"), std::nullopt), std::nullopt};
    if (name == "chooseDomain")
        return HarnessStep{LoginStep::chooseDomain(ann, {kHarnessDomain, Domain{"Acme Labs", "acmelabs.orvane.com", "labs", std::nullopt},
                                                         Domain{"Acme EU", "acme-eu.orvane.com", "eu", std::nullopt}}),
                           std::nullopt};
    if (name == "password")
        return HarnessStep{LoginStep::password(ann, "Acme", "acme.orvane.com"), std::nullopt};
    if (name == "wrongPassword")
        return HarnessStep{LoginStep::password(ann, "Acme", "acme.orvane.com"), loginError(LoginStrings::incorrectPassword())};
    if (name == "forgotPassword")
        return HarnessStep{LoginStep::forgotPassword(ann, "Acme", "acme.orvane.com"), std::nullopt};
    if (name == "sso")
        return HarnessStep{LoginStep::sso(kHarnessDomain, "harness-device", ann), std::nullopt};
    if (name == "tfa")
        return HarnessStep{LoginStep::tfa(Domain{"Acme", twoFactorDomain, "acme", std::nullopt}, "harness-code"), std::nullopt};
    if (name == "driveConnected")
        return HarnessStep{LoginStep::completed(ann, "Acme", LoginMode::full), std::nullopt, true};
    if (name == "driveSetupFailed")
        return HarnessStep{LoginStep::completed(ann, "Acme", LoginMode::full), std::nullopt, false};
    return std::nullopt;
}

}  // namespace

const std::vector<std::string>& LoginScenarioWalk::allSteps()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A name added here also needs a branch in harnessStep(), or the constructor logs a
    // warning and skips it.
    static const std::vector<std::string> steps = {"username", "usernameError", "domain", "chooseDomain",
                                                   "password", "wrongPassword", "forgotPassword", "sso",
                                                   "tfa", "driveConnected", "driveSetupFailed"};
    return steps;
}

LoginScenarioWalk::LoginScenarioWalk(const LoginScenario& loginScenario)
{
    // Only an absent list falls back to all steps; a list that is present but empty opens no
    // window.
    const auto steps = loginScenario.steps.value_or(allSteps());
    // Without a verification page to load (nothing answers on the discard port) the page gives up.
    const auto twoFactorDomain = loginScenario.twoFactorDomain.value_or("127.0.0.1:9");
    auto dependencies = QtLoginWindowRendererFactory::defaultDependencies();
    // Set on a local copy of the default dependencies, which each renderer below is given.
    dependencies.underUITests = true;
    int index = 0;
    for (const auto& name : steps) {
        auto harness = harnessStep(name, twoFactorDomain);
        if (!harness) {
            Logger::sharedLogger()->warning("Login scenario: unknown step", {{"step", name}});
            continue;
        }
        auto session = std::make_shared<HarnessSession>(harness->step, harness->driveSucceeds);
        std::string objectName = "LoginWindow-" + name;
        // Six origins to a row, 160 apart across and 120 down: index 7 is column 1, row 1, so
        // (180, 140). The index grows just for windows that are made, so an unknown name leaves no
        // gap in the grid.
        QPoint origin(20 + (index % 6) * 160, 20 + (index / 6) * 120);
        // The factory captures the name and origin by value, as both are locals of this loop pass.
        // It receives the renderer as a weak pointer and passes it on to the window, so the two
        // don't keep each other alive.
        auto renderer = ViewBasedLoginSessionRenderer::create(
            session->options(), dependencies, [objectName, origin](std::weak_ptr<ViewBasedLoginSessionRenderer> owner) {
                auto window = LoginWindowController::create(std::move(owner), LoginStrings::title());
                window->setObjectName(QString::fromStdString(objectName));
                window->move(origin);
                return window;
            });
        // The delegate has to be in place before render(), since a completed step is answered
        // through it.
        renderer->setDelegate(session);
        renderer->render(harness->step, harness->error, /*animated=*/false);
        std::static_pointer_cast<LoginSessionRenderer>(renderer)->bringToFront();
        // The window refers to its renderer weakly, so these lists are what keeps each pair alive
        // after the loop pass ends.
        m_sessions.push_back(session);
        m_renderers.push_back(renderer);
        ++index;
    }
}

// Members are destroyed in reverse order of declaration: the walk lets go of the renderers first,
// then of the sessions that serve as their delegates.
LoginScenarioWalk::~LoginScenarioWalk() = default;

// Looks at every visible login window of the application, not just those of this walk, and stops
// at the first two-factor page still loading. With no such page the answer is true, also when no
// window is open.
bool LoginScenarioWalk::pagesLoaded() const
{
    for (auto* window : QApplication::topLevelWidgets()) {
        if (!dynamic_cast<LoginWindowController*>(window) || !window->isVisible())
            continue;
        // The page class has no meta-object of its own: found among the widgets.
        for (auto* widget : window->findChildren<QWidget*>())
            if (auto* page = dynamic_cast<TwoFactorAuthenticationViewController*>(widget); page && page->isVisible() && !page->hasFinishedLoading())
                return false;
    }
    return true;
}
