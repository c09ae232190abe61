#include "UI/Main/Onboarding/QtOnboardingPageWindows.h"

#include <QApplication>
#include <QScreen>

#include "Components/Help/HelpAddresses.h"
#include "Components/UIKit/Main/OVURLOpener.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Main/Flows/OnboardingWireframe.h"
#include "UI/Main/Onboarding/OnboardingPageController.h"

namespace {

class QtOnboardingPageWindow final : public OnboardingPageWindow {
public:
    QtOnboardingPageWindow(std::shared_ptr<OnboardingPagesModel> model, std::function<void()> willClose)
        : m_controller(OnboardingWireframe().instantiator().instantiate<OnboardingPageController>(std::move(model), nullptr))
    {
        m_controller->setWindowRole(QString::fromStdString(toString(m_controller->model().group())));
        // Reported from the main queue: the flow's owner may let go of the flow (and this window) then.
        m_controller->onClose = [willClose = std::move(willClose)] { DispatchQueue::main()->async(willClose); };
    }

    void show() override
    {
        if (auto* screen = m_controller->screen())
            m_controller->move(screen->availableGeometry().center() - m_controller->rect().center());
        m_controller->show();
        m_controller->raise();
        m_controller->activateWindow();
    }

    void close() override { m_controller->close(); }

private:
    const std::unique_ptr<OnboardingPageController> m_controller;
};

}  // namespace

QtOnboardingPageWindows::QtOnboardingPageWindows() : m_quitting(std::make_shared<bool>(false))
{
    if (auto* application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, [quitting = m_quitting] { *quitting = true; });
}

OnboardingFlowController::Parts QtOnboardingPageWindows::flowParts(std::string appVersion)
{
    OnboardingFlowController::Parts parts;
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
    return QCoreApplication::instance() && !QCoreApplication::closingDown() && !*m_quitting;
}
