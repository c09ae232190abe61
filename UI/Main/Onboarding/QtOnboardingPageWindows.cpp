/*
 * Builds the onboarding page window from a pages model, shows it centred, and answers whether the
 * application is still running. makeWindow() wraps a window controller whose content is one page
 * controller, and that holds a page view for each page of the model. Closing is reported through
 * the window's onClose, which posts the caller's willClose to the main queue. The quit flag is
 * shared with the application's aboutToQuit handler and read back by isApplicationRunning().
 */
#include "UI/Main/Onboarding/QtOnboardingPageWindows.h"

#include <QApplication>
#include <QScreen>

#include "Components/Help/HelpAddresses.h"
#include "Components/UIKit/Main/OVURLOpener.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Flows/OnboardingWireframe.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "UI/Main/Onboarding/OnboardingPageController.h"
#include "UI/Main/Onboarding/OnboardingPageViewController.h"
#include "UI/Main/Onboarding/OnboardingPageWindowController.h"

namespace {

class QtOnboardingPageWindow final : public OnboardingPageWindow {
public:
    QtOnboardingPageWindow(std::shared_ptr<OnboardingPagesModel> model, std::function<void()> willClose)
    {
        OnboardingWireframe onboarding;
        m_window = onboarding.instantiator().instantiate<OnboardingPageWindowController>();
        m_window->setWindowTitle(QString::fromStdString(model->windowTitle()));
        m_window->setWindowRole(QString::fromStdString(toString(model->group())));
        m_window->setFixedSize(OnboardingPageWindows::kContentWidth, OnboardingPageWindows::kContentHeight);
        // A default palette in which the Window role alone is changed to white, so the background
        // doesn't follow the desktop's colours.
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(0xff, 0xff, 0xff));
        m_window->setPalette(palette);
        m_window->setAutoFillBackground(true);
        // The pages, each its own controller named by its place among them, shown by the page controller.
        auto* controller = onboarding.instantiator().instantiate<OnboardingPageController>(model, m_window.get()).release();
        std::vector<OnboardingPageViewController*> pages;
        for (std::size_t index = 0; index < model->pages().size(); ++index) {
            auto page = onboarding.instantiator().instantiate<OnboardingPageViewController>(model->pages()[index], ThemeProvider::shared(), controller);
            // The place in the model is appended to the identifier, so the first page ends in 0
            // and the second in 1, which keeps pages of the same class apart.
            AccessibilityIdentifier::set(*page, OnboardingPageViewController::storyboardIdentifier() + std::to_string(index));
            // release() ends the unique_ptr's ownership, so nothing in this function deletes the
            // page afterwards.
            pages.push_back(page.release());
        }
        controller->setViewControllers(std::move(pages));
        controller->reload();
        m_window->setContentViewController(controller);
        // Reported from the main queue: the flow's owner may let go of the flow (and this window) then.
        m_window->onClose = [willClose = std::move(willClose)] { DispatchQueue::main()->async(willClose); };
    }

    void show() override
    {
        // The available area leaves out task bars and docks. With an area of 1920 by 1040 at 0,0
        // (centre 959,519) and a window of 600 by 400 (centre 299,199) the window moves to
        // 660,320. Without a screen it stays where it is.
        if (auto* screen = m_window->screen())
            m_window->move(screen->availableGeometry().center() - m_window->rect().center());
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }

    void close() override { m_window->close(); }

private:
    std::unique_ptr<OnboardingPageWindowController> m_window;
};

}  // namespace

QtOnboardingPageWindows::QtOnboardingPageWindows() : m_quitting(std::make_shared<bool>(false))
{
    // The handler holds its own reference to the flag and not this object, because the connection
    // lasts as long as the application and may fire after this object is gone. The application has
    // to exist by now for the flag to be set at all.
    if (auto* application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, [quitting = m_quitting] { *quitting = true; });
}

OnboardingFlowController::Parts QtOnboardingPageWindows::flowParts(std::string appVersion)
{
    OnboardingFlowController::Parts parts;
    // A new windows object with its own quit flag for each call.
    parts.windows = std::make_shared<QtOnboardingPageWindows>();
    parts.urlOpener = OVURLOpener::defaultOpener();
    parts.learnMoreAddress = HelpAddresses().article(HelpdeskArticle::collaboration);
    parts.appVersion = std::move(appVersion);
    return parts;
}

std::unique_ptr<OnboardingPageWindow> QtOnboardingPageWindows::makeWindow(std::shared_ptr<OnboardingPagesModel> model,
                                                                          std::function<void()> willClose)
{
    return std::make_unique<QtOnboardingPageWindow>(std::move(model), std::move(willClose));
}

bool QtOnboardingPageWindows::isApplicationRunning() const
{
    // The flag covers the time between aboutToQuit and the application's destruction, when
    // instance() is still there and closingDown() is still false.
    return QCoreApplication::instance() && !QCoreApplication::closingDown() && !*m_quitting;
}
