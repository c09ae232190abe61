#include "UI/Login/LoginWindowController.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "Components/Authentication/LoginScreens/LoginWindowPlacement.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Login/ChooseDomainViewController.h"
#include "UI/Login/DomainViewController.h"
#include "UI/Login/DriveConnectedViewController.h"
#include "UI/Login/ForgotPasswordViewController.h"
#include "UI/Login/LoginContainerViewController.h"
#include "UI/Login/LoginProgressViewController.h"
#include "UI/Login/PasswordViewController.h"
#include "UI/Login/SingleSignOnViewController.h"
#include "UI/Login/TwoFactorAuthenticationViewController.h"
#include "UI/Login/UsernameOrEmailViewController.h"

std::shared_ptr<LoginWindowController> LoginWindowController::create(std::weak_ptr<ViewBasedLoginSessionRenderer> renderer,
                                                                      const std::string& mainTitle)
{
    return std::shared_ptr<LoginWindowController>(new LoginWindowController(std::move(renderer), mainTitle),
                                                  [](LoginWindowController* window) {
                                                      // The session may end inside the window's own close event.
                                                      window->hide();
                                                      window->deleteLater();
                                                  });
}

LoginWindowController::LoginWindowController(std::weak_ptr<ViewBasedLoginSessionRenderer> renderer, const std::string& mainTitle)
    : QWidget(nullptr, Qt::Window), m_renderer(std::move(renderer))
{
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    setWindowTitle(QString::fromStdString(mainTitle));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_container = new LoginContainerViewController(mainTitle, QSize(kContentWidth, kContentHeight), this);
    layout->addWidget(m_container);
    setFixedSize(kContentWidth, kContentHeight);
}

LoginBaseViewController* LoginWindowController::makePage(const LoginScreen& screen)
{
    return std::visit(
        [](const auto& model) -> LoginBaseViewController* {
            using Model = typename std::decay_t<decltype(model)>::element_type;
            if constexpr (std::is_same_v<Model, UsernameOrEmailViewModel>)
                return new UsernameOrEmailViewController(model);
            else if constexpr (std::is_same_v<Model, DomainViewModel>)
                return new DomainViewController(model);
            else if constexpr (std::is_same_v<Model, ChooseDomainViewModel>)
                return new ChooseDomainViewController(model);
            else if constexpr (std::is_same_v<Model, SingleSignOnViewModel>)
                return new SingleSignOnViewController(model);
            else if constexpr (std::is_same_v<Model, PasswordViewModel>)
                return new PasswordViewController(model);
            else if constexpr (std::is_same_v<Model, TwoFactorAuthenticationViewModel>)
                return new TwoFactorAuthenticationViewController(model);
            else if constexpr (std::is_same_v<Model, ForgotPasswordViewModel>)
                return new ForgotPasswordViewController(model);
            else if constexpr (std::is_same_v<Model, LoginProgressViewModel>)
                return new LoginProgressViewController(model);
            else
                return new DriveConnectedViewController(model);
        },
        screen);
}

void LoginWindowController::showWindow()
{
    std::vector<LoginWindowFrame> open;
    for (auto* widget : QApplication::topLevelWidgets())
        if (widget != this && widget->isVisible() && dynamic_cast<LoginWindowController*>(widget)) {
            QRect frame = widget->frameGeometry();
            open.push_back({frame.x(), frame.y(), frame.width(), frame.height()});
        }
    if (auto origin = LoginWindowPlacement::originFor(open)) {
        move(origin->x, origin->y);
    } else if (auto* screen = QGuiApplication::primaryScreen()) {
        QRect available = screen->availableGeometry();
        move(available.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    bringToFront();
}

void LoginWindowController::bringToFront()
{
    show();
    raise();
    activateWindow();
}

void LoginWindowController::place(const LoginScreen& screen, std::optional<LoginTransitionStyle> transition)
{
    auto* page = makePage(screen);
    page->load();
    if (transition)
        m_container->transition(page, *transition);
    else
        m_container->replaceContent(page);
}

void LoginWindowController::closeWindow() { close(); }

void LoginWindowController::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (m_closed)
        return;
    m_closed = true;
    if (auto renderer = m_renderer.lock())
        renderer->windowWillClose();
}
