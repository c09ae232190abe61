// The renderer of the windowed login: turns each step the session asks for into a page of its login
// window, is the flow delegate of every page and carries the pages' actions to the session, asks the
// session to finish the login at the completed step, and reports the window's closing. The window itself
// is a port (the Qt window in the application, a recording one in tests).
#pragma once

#include <functional>
#include <memory>

#include "Components/Authentication/Domains/OrvaneDomain.h"
#include "Components/Authentication/LoginScreens/LoginWindowPort.h"
#include "Components/Authentication/Session/LoginSessionRenderer.h"

// Owned by its session (std::shared_ptr); the pages hold it weakly. Queue: main.
class ViewBasedLoginSessionRenderer final : public LoginSessionRenderer,
                                            public UsernameOrEmailFlowDelegate,
                                            public DomainFlowDelegate,
                                            public ChooseDomainFlowDelegate,
                                            public PasswordFlowDelegate,
                                            public ForgotPasswordFlowDelegate,
                                            public SingleSignOnFlowDelegate,
                                            public TwoFactorAuthenticationFlowDelegate,
                                            public DriveConnectedFlowDelegate,
                                            public LoginProgressFlowDelegate,
                                            public std::enable_shared_from_this<ViewBasedLoginSessionRenderer> {
public:
    // Makes the window on first use; the window reports its closing to the renderer it is given.
    using WindowMaking = std::function<std::shared_ptr<LoginWindowPort>(std::weak_ptr<ViewBasedLoginSessionRenderer>)>;
    // Moves a callback to the main queue.
    using MainQueue = std::function<void(std::function<void()>)>;

    // Value type: what every renderer of the application shares.
    struct Dependencies {
        SingleSignOnViewModel::URLOpening urlOpener;
        std::shared_ptr<LoginFileSystemInteractor> fileSystemInteractor;
        bool underUITests = false;                 // "ui_tests" = "enabled": no browser opens
        MainQueue mainQueue;                       // empty: the application's main queue
        const OrvaneDomain* orvaneDomain = nullptr;  // empty: the shared one; must outlive the renderer
    };

    static constexpr const char* kAbsentStepMessage = "Unable to figure out next login step. Closing session.";

    static std::shared_ptr<ViewBasedLoginSessionRenderer> create(std::shared_ptr<const LoginSessionOptions> options,
                                                                 Dependencies dependencies, WindowMaking makeWindow);

    // LoginSessionRenderer
    void setDelegate(std::weak_ptr<LoginSessionRendererDelegate> delegate) override { m_delegate = std::move(delegate); }
    void show() override;
    void bringToFront() override;
    void close() override;
    void render(const std::optional<LoginStep>& step, const std::optional<Error>& error, bool animated) override;

    // The window is closing (by the user, close() or a page): the session ends.
    void windowWillClose();

    // Flow delegates of the pages.
    void continueLoginWithUsername(const Username& username, LoginFormViewModel::Completion completion) override;
    void continueLoginWithDomain(const std::string& domain, LoginFormViewModel::Completion completion) override;
    void continueLoginWithPassword(const std::string& password, LoginFormViewModel::Completion completion) override;
    void open(const std::string& url) override;
    void choose(const Domain& domain) override;
    void forgotPassword() override;
    void sendResetEmail(LoginFormViewModel::Completion completion) override;
    void cancelPasswordReset() override;
    void completeTwoFactorAuthentication(LoginFormViewModel::Completion completion) override;
    void startOver() override;
    void closeLogin() override;
    void addAnotherDrive() override;

    ViewBasedLoginSessionRenderer(std::shared_ptr<const LoginSessionOptions> options, Dependencies dependencies,
                                  WindowMaking makeWindow);

private:
    LoginWindowPort& window();
    std::optional<LoginScreen> screenFor(const LoginStep& step, const std::optional<Error>& error);
    void renderCompleted(const LoginStep& step, bool animated);
    void driveOperationDidAnswer(const LoginStep& step, bool animated, bool success, const std::string& mountPoint);
    // Sets the context's field, then resumes the session.
    void resume(const std::function<void(LoginContext&)>& record, LoginFormViewModel::Completion completion);
    // Two-factor failures: start over when the login may restart, else close.
    void restartOrClose();
    void onMainQueue(std::function<void()> block) const;

    // Set once in the constructor.
    const std::shared_ptr<const LoginSessionOptions> m_options;
    const Dependencies m_dependencies;
    const WindowMaking m_makeWindow;

    // Main queue only.
    std::shared_ptr<LoginWindowPort> m_window;  // made on first use
    std::weak_ptr<LoginSessionRendererDelegate> m_delegate;
};
