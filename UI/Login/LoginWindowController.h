// The login window: one top-level window holding the login container, which shows the page the
// renderer hands it. Its closing (the close button, or the renderer closing it) ends the session.
#pragma once

#include <memory>

#include <QWidget>

#include "Components/Authentication/LoginScreens/ViewBasedLoginSessionRenderer.h"

class LoginContainerViewController;
class LoginBaseViewController;

class LoginWindowController final : public QWidget, public LoginWindowPort {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "LoginWindowController"; }
    static constexpr bool kIsWindowController = true;
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::weak_ptr<ViewBasedLoginSessionRenderer> renderer, const std::string& mainTitle)>;
    static constexpr const char* kAccessibilityIdentifier = "LoginContainerView-Window";
    static constexpr int kContentWidth = 330;
    static constexpr int kContentHeight = 500;

    // Owned through the returned pointer, which deletes the window once the event loop is back.
    static std::shared_ptr<LoginWindowController> create(std::weak_ptr<ViewBasedLoginSessionRenderer> renderer,
                                                         const std::string& mainTitle);

    // LoginWindowPort
    void showWindow() override;
    void bringToFront() override;
    void place(const LoginScreen& screen, std::optional<LoginTransitionStyle> transition) override;
    void closeWindow() override;

    LoginContainerViewController& container() { return *m_container; }
    // The page a screen's view model gets.
    static LoginBaseViewController* makePage(const LoginScreen& screen);

    LoginWindowController(std::weak_ptr<ViewBasedLoginSessionRenderer> renderer, const std::string& mainTitle);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::weak_ptr<ViewBasedLoginSessionRenderer> m_renderer;
    LoginContainerViewController* m_container;
    bool m_closed = false;
};
