/*
 * Hosts the login pages in a fixed-size top-level window on behalf of a renderer. place() makes
 * the page for a screen's view model, loads it and hands it to the container, with or without a
 * transition. Closing, by the user or through closeWindow(), ends in closeEvent(), which tells the
 * renderer once. The window holds the renderer weakly and is itself owned through the shared
 * pointer from create().
 */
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
#include "UI/Main/Flows/LoginWireframe.h"

std::shared_ptr<LoginWindowController> LoginWindowController::create(std::weak_ptr<ViewBasedLoginSessionRenderer> renderer,
                                                                      const std::string& mainTitle)
{
    // The window has no Qt parent, so this shared pointer is its one owner, and its deleter takes
    // the place of a plain delete.
    return std::shared_ptr<LoginWindowController>(LoginWireframe().instantiator().instantiate<LoginWindowController>(std::move(renderer), mainTitle).release(),
                                                  [](LoginWindowController* window) {
                                                      // The session may end inside the window's own close event.
                                                      window->hide();
                                                      // Destroying the window here could pull it from
                                                      // under a handler of its own that is still running;
                                                      // deleteLater() waits for the event loop. The hide()
                                                      // before it makes the window vanish at once and
                                                      // raises no close event, so the renderer isn't told.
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
    // The container is created with this window as Qt parent, which deletes it, so the unique
    // pointer must give it up.
    m_container = LoginWireframe().instantiator().instantiate<LoginContainerViewController>(mainTitle, QSize(kContentWidth, kContentHeight), this).release();
    layout->addWidget(m_container);
    setFixedSize(kContentWidth, kContentHeight);
}

namespace {
// The page of that class for the model, named in the log by its scene's identifier.
template <typename Page, typename Model>
LoginBaseViewController* instantiatePage(LoginWireframe& wireframe, const Model& model)
{
    // No parent is passed, so the caller has to hand the page to an owner; place() gives it to the
    // container.
    auto* page = wireframe.instantiator().instantiate<Page>(model).release();
    page->setPageName(Page::storyboardIdentifier());
    return page;
}
}  // namespace

// Chooses the page class at compile time from the type of the view model that the screen variant
// holds.
LoginBaseViewController* LoginWindowController::makePage(const LoginScreen& screen)
{
    LoginWireframe wireframe;
    return std::visit(
        [&wireframe](const auto& model) -> LoginBaseViewController* {
            using Model = typename std::decay_t<decltype(model)>::element_type;
            // The alternatives are smart pointers, hence the comparison of their element type. The
            // last branch tests nothing: a new screen type without a branch of its own lands on
            // the drive-connected page.
            if constexpr (std::is_same_v<Model, UsernameOrEmailViewModel>)
                return instantiatePage<UsernameOrEmailViewController>(wireframe, model);
            else if constexpr (std::is_same_v<Model, DomainViewModel>)
                return instantiatePage<DomainViewController>(wireframe, model);
            else if constexpr (std::is_same_v<Model, ChooseDomainViewModel>)
                return instantiatePage<ChooseDomainViewController>(wireframe, model);
            else if constexpr (std::is_same_v<Model, SingleSignOnViewModel>)
                return instantiatePage<SingleSignOnViewController>(wireframe, model);
            else if constexpr (std::is_same_v<Model, PasswordViewModel>)
                return instantiatePage<PasswordViewController>(wireframe, model);
            else if constexpr (std::is_same_v<Model, TwoFactorAuthenticationViewModel>)
                return instantiatePage<TwoFactorAuthenticationViewController>(wireframe, model);
            else if constexpr (std::is_same_v<Model, ForgotPasswordViewModel>)
                return instantiatePage<ForgotPasswordViewController>(wireframe, model);
            else if constexpr (std::is_same_v<Model, LoginProgressViewModel>)
                return instantiatePage<LoginProgressViewController>(wireframe, model);
            else
                return instantiatePage<DriveConnectedViewController>(wireframe, model);
        },
        screen);
}

// Positions the window in relation to the login windows already open, then shows it.
void LoginWindowController::showWindow()
{
    std::vector<LoginWindowFrame> open;
    // This window is left out, or its own frame would count as another one if it is already
    // visible.
    for (auto* widget : QApplication::topLevelWidgets())
        if (widget != this && widget->isVisible() && dynamic_cast<LoginWindowController*>(widget)) {
            QRect frame = widget->frameGeometry();
            open.push_back({frame.x(), frame.y(), frame.width(), frame.height()});
        }
    // Without an origin from the placement the window is centred on the primary screen. On an
    // available area of 1920 by 1040 at (0, 0) the centre is (959, 519), and half of 330 by 500
    // off it gives (794, 269). With no screen the position stays as it was.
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
    // Raising doesn't reveal a hidden window, so it is shown first; for a visible one this changes
    // nothing.
    show();
    raise();
    activateWindow();
}

void LoginWindowController::place(const LoginScreen& screen, std::optional<LoginTransitionStyle> transition)
{
    auto* page = makePage(screen);
    // Loading comes before the container gets the page, so a transition starts with the loaded
    // page.
    page->load();
    if (transition)
        m_container->transition(page, *transition);
    else
        m_container->replaceContent(page);
}

// Going through close() brings the renderer's own closing to the same closeEvent() as the close
// button.
void LoginWindowController::closeWindow() { close(); }

void LoginWindowController::closeEvent(QCloseEvent* event)
{
    event->accept();
    // A repeated close event is accepted but not reported again.
    if (m_closed)
        return;
    // Set before the call, because windowWillClose() may close the window again from inside. The
    // flag isn't reset, so one window reports its closing at most once, even if it is shown again.
    m_closed = true;
    // The locked pointer keeps the renderer alive during the call. If it is already gone, the
    // window just closes.
    if (auto renderer = m_renderer.lock())
        renderer->windowWillClose();
}
