// The frame of the login window: its title and icon above the area that shows one login page at a time.
// A new page comes in with a transition (sliding from the left or right, or cross-fading) or at once;
// when a transition ends the old page goes.
#pragma once

#include <QAbstractAnimation>
#include <QPointer>
#include <QWidget>

#include "Components/Authentication/LoginScreens/LoginScreen.h"

class QLabel;
class LoginBaseViewController;

class LoginContainerViewController : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "LoginContainerViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(const std::string& mainTitle, QSize contentSize, QWidget* parent)>;
    static constexpr int kTransitionMilliseconds = 300;

    LoginContainerViewController(const std::string& mainTitle, QSize contentSize, QWidget* parent = nullptr);

    // The container takes the page (Qt parent) and shows it for good at once.
    void replaceContent(LoginBaseViewController* page);
    void transition(LoginBaseViewController* page, LoginTransitionStyle style);
    LoginBaseViewController* contentViewController() const { return m_content; }
    QWidget& containerView() { return *m_containerView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_titleLabel;
    QLabel* m_iconImageView;
    QWidget* m_containerView;
    // Ends the running transition at once: the outgoing page goes, the incoming one is shown for good.
    void settleTransition();
    // The page is shown for good: its field takes the focus, and the log names the page.
    void pageDidAppear(LoginBaseViewController& page);

    QPointer<LoginBaseViewController> m_content;
    // While a transition runs: the page it removes at its end, and the animation.
    QPointer<LoginBaseViewController> m_outgoing;
    QPointer<QAbstractAnimation> m_runningTransition;
    bool m_settling = false;
};
