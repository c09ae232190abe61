// The login window's view models and its renderer without a display: what each step shows and how, what
// the pages record in the login before resuming it, the completed step's hand-over (a failed drive
// operation leaves a way out), single sign-on on the login's own transaction, the two-factor page's
// outcomes, domain completion, placement of further windows, and the phone-number field's rule.
#include <gtest/gtest.h>

#include "Components/Authentication/LoginScreens/LoginWindowPlacement.h"
#include "Components/Authentication/LoginScreens/PhoneValueFormatter.h"
#include "Components/Authentication/LoginScreens/ViewBasedLoginSessionRenderer.h"
#include "Components/Authentication/Strings/LoginStrings.h"

namespace {

// The session's side: the context, resumes answered by the test, and what the renderer asked for.
class FakeSession : public LoginSessionRendererDelegate {
public:
    explicit FakeSession(bool allowsRestarting = true)
        : m_options(std::make_shared<LoginSessionOptions>(LoginSessionOptions{allowsRestarting, "Sign in"}))
    {
    }
    LoginContextPtr context() const override { return contextValue; }
    std::shared_ptr<const LoginSessionOptions> options() const override { return m_options; }
    std::optional<LoginStep> currentStep() const override { return std::nullopt; }
    // Keeps the answer function instead of calling it, so a page stays in its loading state until
    // the test calls the stored function with an error or with none. The size of the list is the
    // number of resumes.
    void resume(std::function<void(std::optional<Error>)> completion) override { resumes.push_back(std::move(completion)); }
    void startOver() override { ++startOvers; }
    // Stored as well: calling the entry plays the end of the drive operation, with success,
    // identifier and mount point.
    void didReachCompletedStep(LoginCompletionAnswer answer) override { completions.push_back(std::move(answer)); }
    void rendererDidClose() override { ++closes; }
    void requestRestart() override { ++restarts; }

    LoginContextPtr contextValue = std::make_shared<LoginContext>("login-1", LoginIntent::newDrive, std::nullopt, std::nullopt);
    std::vector<std::function<void(std::optional<Error>)>> resumes;
    std::vector<LoginCompletionAnswer> completions;
    int startOvers = 0, closes = 0, restarts = 0;
    std::shared_ptr<const LoginSessionOptions> m_options;
};

// The window: records each placed page; closing reports back as the real window does.
class RecordingWindow : public LoginWindowPort {
public:
    explicit RecordingWindow(std::weak_ptr<ViewBasedLoginSessionRenderer> renderer) : m_renderer(std::move(renderer)) {}
    void showWindow() override { ++shown; }
    void bringToFront() override { ++broughtToFront; }
    // Pages are only appended, so pages.back() is the page on show and the earlier ones stay
    // available for checks on transitions.
    void place(const LoginScreen& screen, std::optional<LoginTransitionStyle> transition) override
    {
        pages.push_back({screen, transition});
    }
    // Reports the closing back to the renderer, which in turn tells the session. One close
    // therefore counts both in closed here and in closes of FakeSession, and the tests compare the
    // two to cover the whole path.
    void closeWindow() override
    {
        ++closed;
        if (auto renderer = m_renderer.lock())
            renderer->windowWillClose();
    }
    // Returns the page on show if it has the asked type, and null if nothing was placed or another
    // page is up. Asserting on the result therefore checks the page's type too; an older page of
    // the right type is not found.
    template <typename Model>
    std::shared_ptr<Model> last() const
    {
        if (pages.empty())
            return nullptr;
        auto* model = std::get_if<std::shared_ptr<Model>>(&pages.back().first);
        return model ? *model : nullptr;
    }

    std::vector<std::pair<LoginScreen, std::optional<LoginTransitionStyle>>> pages;
    int shown = 0, broughtToFront = 0, closed = 0;

private:
    std::weak_ptr<ViewBasedLoginSessionRenderer> m_renderer;
};

class RecordingInteractor : public LoginFileSystemInteractor {
public:
    void openFile(const std::string& path, std::function<void(bool)> completion) override
    {
        opened.push_back(path);
        completion(answer);
    }
    bool answer = true;
    std::vector<std::string> opened;
};

const Domain kDomain{"Acme", "acme.orvane.com", "acme", std::nullopt};

// Joins a renderer to a recording window and a fake session. The callbacks handed out capture
// this, so a world has to stay where it was built: a copy's renderer would still write into the
// first world's lists.
struct RendererWorld {
    explicit RendererWorld(bool allowsRestarting = true, bool underUITests = false)
        : session(std::make_shared<FakeSession>(allowsRestarting))
    {
        ViewBasedLoginSessionRenderer::Dependencies dependencies;
        dependencies.urlOpener = [this](const std::string& url) { openedURLs.push_back(url); };
        dependencies.fileSystemInteractor = interactor;
        dependencies.underUITests = underUITests;
        // Blocks run at once instead of on a queue, so the effects of a page's action are there
        // when the call returns and the tests need no waiting.
        dependencies.mainQueue = [](std::function<void()> block) { block(); };
        // The window comes from a factory function because it needs the renderer's weak pointer,
        // which exists only once the renderer is being created. The world keeps the result as
        // well, so that the tests can look at it.
        renderer = ViewBasedLoginSessionRenderer::create(session->options(), dependencies,
                                                         [this](std::weak_ptr<ViewBasedLoginSessionRenderer> owner) {
                                                             window = std::make_shared<RecordingWindow>(owner);
                                                             return window;
                                                         });
        renderer->setDelegate(session);
    }
    std::shared_ptr<FakeSession> session;
    std::shared_ptr<RecordingInteractor> interactor = std::make_shared<RecordingInteractor>();
    std::vector<std::string> openedURLs;
    std::shared_ptr<RecordingWindow> window;
    std::shared_ptr<ViewBasedLoginSessionRenderer> renderer;
};

// The text serves as message and as localized description, so a page that shows the description
// can be compared with the text passed in.
Error serviceError(const std::string& text) { return Error::make("test", 1, text, {{Error::kLocalizedDescriptionKey, text}}); }

}  // namespace

TEST(ViewBasedLoginSessionRenderer, EachStepGetsItsPageAndTransition)
{
    struct Case {
        LoginStep step;
        size_t page;  // index in LoginScreen
        LoginTransitionStyle style;
    };
    // Page numbers follow the order of the alternatives in the LoginScreen variant; reordering
    // those breaks this table even if the renderer is unchanged.
    const Case cases[] = {
        {LoginStep::usernameStep(std::nullopt), 0, LoginTransitionStyle::slideFromLeft},
        {LoginStep::domainStep(Username::plain("ann"), std::nullopt), 1, LoginTransitionStyle::slideFromRight},
        {LoginStep::chooseDomain(Username::email("a@b.c"), {kDomain}), 2, LoginTransitionStyle::slideFromRight},
        {LoginStep::sso(kDomain, "device-1", Username::ssoProvided()), 3, LoginTransitionStyle::crossFade},
        {LoginStep::password(Username::plain("ann"), "Acme", "acme.orvane.com"), 4, LoginTransitionStyle::slideFromRight},
        {LoginStep::tfa(kDomain, "code-1"), 5, LoginTransitionStyle::crossFade},
        {LoginStep::forgotPassword(Username::plain("ann"), "Acme", "acme.orvane.com"), 6, LoginTransitionStyle::slideFromRight},
        {LoginStep::completed(Username::plain("ann"), "Acme", LoginMode::full), 7, LoginTransitionStyle::crossFade},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toString(c.step.kind));
        RendererWorld world;
        world.renderer->render(c.step, std::nullopt, /*animated=*/true);
        world.renderer->render(c.step, std::nullopt, /*animated=*/false);
        ASSERT_EQ(world.window->pages.size(), 2u);
        EXPECT_EQ(world.window->pages[0].first.index(), c.page);
        EXPECT_EQ(world.window->pages[0].second, c.style);
        EXPECT_EQ(world.window->pages[1].second, std::nullopt) << "a first page comes in without a transition";
    }
}

TEST(ViewBasedLoginSessionRenderer, AnAbsentStepClosesTheWindowAndEndsTheSession)
{
    RendererWorld world;
    world.renderer->render(LoginStep::usernameStep(std::nullopt), std::nullopt, false);
    world.renderer->render(std::nullopt, std::nullopt, true);
    // One closing at the window and one at the session: the renderer passes the end on once, by
    // way of windowWillClose().
    EXPECT_EQ(world.window->closed, 1);
    EXPECT_EQ(world.session->closes, 1);
}

TEST(ViewBasedLoginSessionRenderer, CompletedFullLoginShowsProgressUntilTheDriveIsThenTheConnectedPage)
{
    RendererWorld world;
    world.renderer->render(LoginStep::completed(Username::email("ann@acme.com"), "Acme", LoginMode::full), std::nullopt, true);
    auto progress = world.window->last<LoginProgressViewModel>();
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->message(), "Setting up your drive...");
    EXPECT_TRUE(progress->isWorking());
    ASSERT_EQ(world.session->completions.size(), 1u);

    world.session->completions[0](true, "login-1", "/home/ann/Orvane/Acme");
    auto connected = world.window->last<DriveConnectedViewModel>();
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->mountPoint(), "/home/ann/Orvane/Acme");
    EXPECT_EQ(connected->usernameText(), "ann@acme.com");
    EXPECT_EQ(connected->domainName(), "Acme");
    EXPECT_EQ(world.window->pages.back().second, LoginTransitionStyle::crossFade);

    // Opening the folder closes the window, also when the file manager refuses.
    world.interactor->answer = false;
    connected->openMountPoint();
    EXPECT_EQ(world.interactor->opened, std::vector<std::string>{"/home/ann/Orvane/Acme"});
    EXPECT_EQ(world.window->closed, 1);
    EXPECT_EQ(world.session->closes, 1);
}

TEST(ViewBasedLoginSessionRenderer, AFailedDriveOperationSaysSoAndOffersToClose)
{
    RendererWorld world;
    world.renderer->render(LoginStep::completed(Username::plain("ann"), "Acme", LoginMode::full), std::nullopt, true);
    world.session->completions.at(0)(false, "login-1", "");
    // The failed page has the same model type as the working one, so the type alone proves
    // nothing; isWorking() and failure() tell them apart.
    auto failed = world.window->last<LoginProgressViewModel>();
    ASSERT_TRUE(failed) << "the window must not stay on the working progress page";
    EXPECT_FALSE(failed->isWorking());
    EXPECT_EQ(failed->failure(), LoginProgressViewModel::driveSetupFailedText());
    EXPECT_EQ(world.window->closed, 0);
    failed->closeLogin();
    EXPECT_EQ(world.window->closed, 1);
    EXPECT_EQ(world.session->closes, 1);
}

TEST(ViewBasedLoginSessionRenderer, SilentLoginClosesWhenTheDriveOperationAnswersEitherWay)
{
    // A silent login shows no connected page, so success and failure end alike. The check before
    // the answer matters: closing at the completed step would end the session while the drive
    // operation still runs.
    for (bool success : {true, false}) {
        RendererWorld world;
        world.renderer->render(LoginStep::completed(Username::plain("ann"), "Acme", LoginMode::silent), std::nullopt, false);
        EXPECT_EQ(world.window->closed, 0);
        world.session->completions.at(0)(success, "login-1", success ? "/m" : "");
        EXPECT_EQ(world.window->closed, 1) << success;
        EXPECT_FALSE(world.window->last<DriveConnectedViewModel>());
    }
}

TEST(ViewBasedLoginSessionRenderer, PagesRecordTheirInputInTheContextBeforeResuming)
{
    RendererWorld world;
    auto& context = *world.session->contextValue;

    world.renderer->render(LoginStep::usernameStep(std::nullopt), std::nullopt, false);
    auto username = world.window->last<UsernameOrEmailViewModel>();
    // The padded text is still taken as an e-mail address, and the expected name is built from the
    // same padded text.
    username->updateUsername(" ann@acme.com ");
    username->continueLogin();
    EXPECT_EQ(context.username(), Username::email(" ann@acme.com "));
    ASSERT_EQ(world.session->resumes.size(), 1u);

    world.renderer->render(LoginStep::domainStep(Username::plain("ann"), std::nullopt), std::nullopt, true);
    auto domain = world.window->last<DomainViewModel>();
    domain->textDidChange("acme");
    domain->continueLogin();
    EXPECT_EQ(context.inputDomainUrl(), "acme.orvane.com") << "continuing with a bare name completes it";

    world.renderer->render(LoginStep::chooseDomain(Username::email("a@b.c"), {kDomain}), std::nullopt, true);
    // Selecting a row is the whole action: it records the domain and resumes, with no separate
    // continue.
    world.window->last<ChooseDomainViewModel>()->selectRow(0);
    EXPECT_EQ(context.domain(), kDomain);

    world.renderer->render(LoginStep::password(Username::plain("ann"), "Acme", "acme.orvane.com"), std::nullopt, true);
    auto password = world.window->last<PasswordViewModel>();
    // Forgot password changes the status and resumes. It does not block the continueLogin() below
    // on the same page, although its resume has not been answered.
    password->forgotPassword();
    EXPECT_EQ(context.passwordStatus().kind, PasswordStatus::Kind::forgotten);
    EXPECT_FALSE(context.password()) << "forgot password stores no password";
    password->updatePassword("secret");
    password->continueLogin();
    EXPECT_EQ(context.password(), "secret");

    world.renderer->render(LoginStep::forgotPassword(Username::plain("ann"), "Acme", "acme.orvane.com"), std::nullopt, true);
    auto forgot = world.window->last<ForgotPasswordViewModel>();
    forgot->sendResetEmail();
    EXPECT_EQ(context.passwordStatus().kind, PasswordStatus::Kind::emailRequested);
    // Cancelling takes the request back and resumes instead of closing, so the login goes on with
    // an undetermined password.
    forgot->cancel();
    EXPECT_EQ(context.passwordStatus().kind, PasswordStatus::Kind::undetermined);
    // Seven actions, seven resumes: user name, domain, domain choice, forgot password, password,
    // reset mail and cancel. An action that recorded its input without resuming would show here.
    EXPECT_EQ(world.session->resumes.size(), 7u);
}

TEST(ViewBasedLoginSessionRenderer, StartingOverAndAddingAnotherDriveGoThroughTheSession)
{
    RendererWorld restarting(true);
    restarting.renderer->render(LoginStep::password(Username::plain("ann"), "Acme", "a"), std::nullopt, false);
    restarting.window->last<PasswordViewModel>()->startOver();
    EXPECT_EQ(restarting.session->startOvers, 1);

    RendererWorld fixed(false);
    fixed.renderer->render(LoginStep::password(Username::plain("ann"), "Acme", "a"), std::nullopt, false);
    EXPECT_FALSE(fixed.window->last<PasswordViewModel>()->allowsRestarting());
    // The page or the renderer has to refuse this, since FakeSession counts a start-over whatever
    // its options say.
    fixed.window->last<PasswordViewModel>()->startOver();
    EXPECT_EQ(fixed.session->startOvers, 0) << "a login that may not restart ignores start over";

    restarting.renderer->render(LoginStep::completed(Username::plain("ann"), "Acme", LoginMode::full), std::nullopt, false);
    restarting.session->completions.at(0)(true, "login-1", "/m");
    restarting.window->last<DriveConnectedViewModel>()->addAnotherDrive();
    EXPECT_EQ(restarting.session->restarts, 1);
    EXPECT_EQ(restarting.window->closed, 0) << "another drive is added in the same window";
}

TEST(ViewBasedLoginSessionRenderer, SingleSignOnOpensTheStartPageForTheLoginsPendingTransaction)
{
    RendererWorld world;
    // Set before rendering, because the page settles its transaction when it is built: it adopts
    // one found in the context and makes one only if there is none.
    world.session->contextValue->setSingleSignOnTransactionId("txn-announced");
    world.renderer->render(LoginStep::sso(kDomain, "device-1", Username::email("ann@acme.com")), std::nullopt, false);
    auto sso = world.window->last<SingleSignOnViewModel>();
    ASSERT_TRUE(sso);
    EXPECT_EQ(sso->transactionId(), "txn-announced") << "a fresh transaction would make the return be dropped";
    sso->openBrowser();
    ASSERT_EQ(world.openedURLs.size(), 1u);
    const std::string& url = world.openedURLs[0];
    EXPECT_TRUE(url.starts_with("https://acme.orvane.com/samlrequest/outlook?")) << url;
    // The address has to carry the announced id, or the return from the browser would not belong
    // to this login. The parameters are looked up one by one, so their order is free.
    EXPECT_NE(url.find("transactionId=txn-announced"), std::string::npos) << url;
    EXPECT_NE(url.find("deviceId=device-1"), std::string::npos) << url;
    EXPECT_NE(url.find("useCustomProtocol=true"), std::string::npos) << url;
    EXPECT_EQ(sso->domainNameText(), "Acme");

    // Without an announced transaction the page makes the login's own and keeps it in the context.
    RendererWorld fresh;
    fresh.renderer->render(LoginStep::sso(kDomain, "device-1", Username::ssoProvided()), std::nullopt, false);
    // Read without opening the browser and before the page is asked, so the id must have been
    // stored during rendering.
    auto made = fresh.session->contextValue->singleSignOnTransactionId();
    ASSERT_TRUE(made);
    EXPECT_EQ(fresh.window->last<SingleSignOnViewModel>()->transactionId(), *made);
}

TEST(ViewBasedLoginSessionRenderer, UnderTheTestHarnessNoBrowserOpens)
{
    RendererWorld world(true, /*underUITests=*/true);
    // The empty name makes the page fall back to the address: acme.orvane.com up to its first dot
    // gives "acme".
    world.renderer->render(LoginStep::sso(Domain{"", "acme.orvane.com", "acme", std::nullopt}, "d", Username::ssoProvided()),
                           std::nullopt, false);
    auto sso = world.window->last<SingleSignOnViewModel>();
    sso->openBrowser();
    EXPECT_TRUE(world.openedURLs.empty());
    EXPECT_EQ(sso->domainNameText(), "acme") << "a domain without a name shows its first label";
}

TEST(ViewBasedLoginSessionRenderer, TwoFactorOutcomesByFragment)
{
    struct Case {
        const char* url;
        bool allowsRestarting;
        int resumes, startOvers, closes;
    };
    // The fragment after # decides, and its letter case counts: #success does nothing, like
    // #undefined or no fragment. FAILURE and EXIT act alike, starting over where the login may
    // restart and closing the window where it may not. SUCCESS resumes even in a login that may
    // not restart.
    const Case cases[] = {
        {"https://acme.orvane.com/tslv#SUCCESS", false, 1, 0, 0},
        {"https://acme.orvane.com/tslv#success", true, 0, 0, 0},
        {"https://acme.orvane.com/tslv#undefined", true, 0, 0, 0},
        {"https://acme.orvane.com/tslv", true, 0, 0, 0},
        {"https://acme.orvane.com/tslv#FAILURE", true, 0, 1, 0},
        {"https://acme.orvane.com/tslv#FAILURE", false, 0, 0, 1},
        {"https://acme.orvane.com/tslv#EXIT", true, 0, 1, 0},
        {"https://acme.orvane.com/tslv#EXIT", false, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url) + (c.allowsRestarting ? " restarting" : " fixed"));
        RendererWorld world(c.allowsRestarting);
        world.renderer->render(LoginStep::tfa(kDomain, "code-1"), std::nullopt, false);
        auto tfa = world.window->last<TwoFactorAuthenticationViewModel>();
        ASSERT_TRUE(tfa);
        tfa->handleNavigation(c.url);
        EXPECT_EQ(static_cast<int>(world.session->resumes.size()), c.resumes);
        EXPECT_EQ(world.session->startOvers, c.startOvers);
        EXPECT_EQ(world.window->closed, c.closes);
        if (c.resumes) {
            EXPECT_EQ(world.session->contextValue->twoFactorAuthentication(), TwoFactorAuthentication::verified);
        }
    }
}

TEST(ViewBasedLoginSessionRenderer, TwoFactorPageRequestScriptAndLoadFailure)
{
    RendererWorld fixed(false);
    fixed.renderer->render(LoginStep::tfa(kDomain, "code-1"), std::nullopt, false);
    auto tfa = fixed.window->last<TwoFactorAuthenticationViewModel>();
    auto request = tfa->pageRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->httpMethod, "POST");
    EXPECT_TRUE(request->url.starts_with("https://acme.orvane.com/tslv")) << request->url;
    EXPECT_EQ(tfa->documentEndScript(), std::string(TwoFactorAuthenticationViewModel::kHideStartOverScript));

    // Loading turns true at the start and false at the failure. The finish with an empty address
    // adds no entry, so the list ends with two values and not three.
    std::vector<bool> loading;
    tfa->setLoadInProgressHandler([&](bool value) { loading.push_back(value); });
    tfa->didStartProvisionalNavigation();
    tfa->didFinishNavigation("");
    EXPECT_TRUE(tfa->isLoadInProgress()) << "a finish without an address changes nothing";
    tfa->didFailNavigation(serviceError("refused"));
    EXPECT_EQ(loading, (std::vector<bool>{true, false}));
    EXPECT_EQ(fixed.window->closed, 1) << "a load failure closes a login that may not restart";

    RendererWorld restarting(true);
    restarting.renderer->render(LoginStep::tfa(kDomain, "code-1"), std::nullopt, false);
    EXPECT_FALSE(restarting.window->last<TwoFactorAuthenticationViewModel>()->documentEndScript());
    EXPECT_EQ(TwoFactorAuthenticationViewModel::makeError(TwoFactorAuthenticationViewModel::ErrorKind::loadFailed,
                                                          serviceError("refused"))
                  .localizedDescription(),
              "Loading webpage failed: refused");
}

TEST(PasswordViewModel, ValidatesShowsErrorsAndIgnoresPressesWhileLoading)
{
    RendererWorld world;
    world.renderer->render(LoginStep::password(Username::plain("ann"), "Acme", "acme.orvane.com"),
                           serviceError("Please check your credentials, then try again"), false);
    auto password = world.window->last<PasswordViewModel>();
    EXPECT_EQ(password->errorText(), "Please check your credentials, then try again") << "the step's error shows at once";
    std::vector<std::string> shown;
    std::vector<bool> loading;
    // The error given with the step is present as soon as the page is built. The handlers are
    // attached afterwards, so the lists above do not contain it.
    password->setErrorHandler([&](const std::optional<Error>& error) { shown.push_back(error ? error->localizedDescription() : ""); });
    password->setLoadingHandler([&](bool value) { loading.push_back(value); });

    // No password has been typed, so validation stops the press before it can resume, and no
    // loading is reported either.
    password->continueLogin();
    EXPECT_EQ(password->errorText(), "Please enter valid password");
    EXPECT_TRUE(world.session->resumes.empty());

    password->updatePassword("w");
    EXPECT_EQ(password->errorText(), "") << "typing hides the error";
    // The first press sets the loading state, which lasts until resumes[0] is called. The second
    // falls into that time and must not resume again, or the login chain would be run twice.
    password->continueLogin();
    password->continueLogin();
    ASSERT_EQ(world.session->resumes.size(), 1u) << "a second press while loading is ignored";
    world.session->resumes[0](serviceError(LoginStrings::incorrectPassword()));
    EXPECT_FALSE(password->isLoading());
    EXPECT_EQ(password->errorText(), "Please check your credentials, then try again");
    // One pair only: neither the press without a password nor the second press reported a change.
    EXPECT_EQ(loading, (std::vector<bool>{true, false}));
    EXPECT_EQ(shown, (std::vector<std::string>{"Please enter valid password", "", "Please check your credentials, then try again"}));
}

TEST(DomainViewModel, CompletesABareNameInGreyAndTakesTheCompletionOnContinue)
{
    OrvaneDomain base("orvane.com");
    struct Edit {
        const char* field;
        const char* shown;
        size_t completionStart;
        bool autocompleted;
    };
    // The edits run in order on one model, and field is the text after the keystroke, grey part
    // included. Typing c after "a" gives "ac.orvane.com", of which "ac" counts as typed, so the
    // grey part starts at 2. Typing a dot then gives "ac..orvane.com": without the suffix
    // ".orvane.com" that is "ac.", 3 characters with nothing grey. "acme.example.org" has another
    // ending and stays whole, its start being its length, 16.
    const Edit edits[] = {
        {"a", "a.orvane.com", 1, true},
        {"ac.orvane.com", "ac.orvane.com", 2, true},  // typing on inserts before the grey part
        {"ac..orvane.com", "ac.", 3, false},         // a "." removes the completion
        {"", "", 0, false},
        {"acme.example.org", "acme.example.org", 16, false},
        {"x", "x.orvane.com", 1, true},
    };
    auto model = std::make_shared<DomainViewModel>(Username::plain("ann"), std::nullopt, true, std::nullopt,
                                                   std::weak_ptr<DomainFlowDelegate>(), base);
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.field);
        auto shown = model->textDidChange(edit.field);
        EXPECT_EQ(shown.text, edit.shown);
        EXPECT_EQ(shown.completionStart, edit.completionStart);
        EXPECT_EQ(model->domainAutocompleted(), edit.autocompleted);
    }
    // domain() gives the typed part only; the completion is added when the login continues.
    EXPECT_EQ(model->domain(), "x");
}

TEST(ChooseDomainViewModel, SortsByAddressCaseSensitivelyAndIgnoresClicksOutsideTheRows)
{
    std::vector<Domain> domains;
    // Upper case sorts before lower case, as A is 65 and a is 97 in ASCII, which separates this
    // order from one that ignores case.
    for (const char* url : {"b.orvane.com", "a.orvane.com", "A.orvane.com"})
        domains.push_back(Domain{url, url, "w", std::nullopt});
    RendererWorld world;
    world.renderer->render(LoginStep::chooseDomain(Username::email("a@b.c"), domains), std::nullopt, false);
    auto model = world.window->last<ChooseDomainViewModel>();
    auto sections = model->sections();
    ASSERT_EQ(sections.size(), 1u);
    std::vector<std::string> order;
    for (const auto& domain : sections[0])
        order.push_back(domain.url);
    EXPECT_EQ(order, (std::vector<std::string>{"A.orvane.com", "a.orvane.com", "b.orvane.com"}));
    // The three rows are numbered 0 to 2, so -1 and 3 are the nearest positions outside on either
    // side.
    model->selectRow(-1);
    model->selectRow(3);
    EXPECT_TRUE(world.session->resumes.empty());
    // The row counts in the sorted list: row 2 is b.orvane.com, while index 2 of the unsorted
    // input would be A.orvane.com.
    model->selectRow(2);
    EXPECT_EQ(world.session->contextValue->domain()->url, "b.orvane.com");
}

TEST(LoginWindowPlacement, FurtherWindowsStandLeftThenRightOfTheOpenOnes)
{
    // With no window open there is nothing to align to, so no origin is returned. With one at x
    // 500 and width 330 the next goes left, 500 - 330 = 170. With two it goes right of the
    // rightmost, 500 + 330 = 830. With three it goes left again, 170 - 330 = -160, so a negative
    // position is allowed. The other coordinate stays 200 although the third window stands at 210.
    EXPECT_EQ(LoginWindowPlacement::originFor({}), std::nullopt);
    EXPECT_EQ(LoginWindowPlacement::originFor({{500, 200, 330, 500}}), (LoginWindowOrigin{170, 200}));
    EXPECT_EQ(LoginWindowPlacement::originFor({{500, 200, 330, 500}, {170, 200, 330, 500}}), (LoginWindowOrigin{830, 200}));
    EXPECT_EQ(LoginWindowPlacement::originFor({{500, 200, 330, 500}, {170, 200, 330, 500}, {830, 210, 330, 500}}),
              (LoginWindowOrigin{-160, 200}));
}

TEST(PhoneValueFormatter, AcceptsAnOptionalPlusAndOneSigned64BitNumber)
{
    // The check accepts unfinished input, so "" and "+" pass although they hold no number. One
    // leading plus is taken off, and the rest must be a signed number: "++5" leaves "+5" and
    // passes, "+++5" leaves "++5" and fails, "+-5" leaves "-5", and "-" alone has no digits. The
    // largest signed 64-bit value, 9223372036854775807, passes, and the next one overflows and
    // fails.
    const std::pair<const char*, bool> cases[] = {
        {"", true},           {"+", true},        {"+123456", true},  {"00123", true},
        {"123 456", false},   {"123-456", false}, {"(123)", false},   {"++5", true},
        {"+-5", true},        {"-5", true},       {"-", false},       {"+-", false},
        {"+++5", false},      {"abc", false},     {"9223372036854775807", true},
        {"9223372036854775808", false},           {"+12a", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(PhoneValueFormatter::isPartialStringValid(text), valid) << '"' << text << '"';
}
