#include "UI/Settings/Drives/ConfigureDrivePresenter.h"

#include "Components/UIKit/ConfigureDrive/ConfigureDriveViewModel.h"
#include "UI/Kit/Presentation/BaseViewController.h"
#include "UI/Kit/Presentation/SlideFromBottomPresentationAnimator.h"
#include "UI/Main/ConfigureDrive/ConfigureDriveViewController.h"
#include "UI/Main/Flows/DrivesWireframe.h"

namespace {

// The screen the dialog slides over: the top-most presented screen of the host window's first screen.
BaseViewController* presentingScreen(QWidget* host)
{
    if (!host)
        return nullptr;
    QWidget* window = host->window();
    auto* root = dynamic_cast<BaseViewController*>(window);
    // BaseViewController has no meta-object of its own: findChild<BaseViewController*> would hand back any
    // widget, so the screens are told apart by their type.
    if (!root) {
        for (auto* child : window->findChildren<QWidget*>()) {
            if ((root = dynamic_cast<BaseViewController*>(child)))
                break;
        }
    }
    if (!root)
        return nullptr;
    return dynamic_cast<BaseViewController*>(BaseViewController::topmostPresentedViewController(*root));
}

}  // namespace

ConfigureDrivePresenter::ConfigureDrivePresenter(ConfigurerFactory configurers, std::shared_ptr<AlertDisplay> alerts)
    : m_configurers(std::move(configurers)), m_alerts(std::move(alerts))
{
}

ConfigureDrivePresenter::~ConfigureDrivePresenter()
{
    if (m_current)
        m_current->deleteLater();
}

void ConfigureDrivePresenter::present(const std::shared_ptr<Drive>& drive, bool)
{
    if (m_current) {
        m_current->show();
        m_current->raise();
        m_current->activateWindow();
        return;
    }
    if (!drive || !m_configurers || !m_alerts)
        return;
    auto configurer = m_configurers(drive);
    if (!configurer)
        return;
    m_model = ConfigureDriveViewModel::create(drive->driveName, drive->username, drive->cloudStartPath, std::move(configurer));
    m_model->setDriveDomain(drive->domainURLString);
    auto* view = DrivesWireframe().instantiator().instantiate<ConfigureDriveViewController>(m_model, *m_alerts, nullptr, nullptr).release();
    if (m_collaborations)
        view->addCollaborationGroup(m_collaborations(*drive));
    m_current = view;
    if (auto* screen = presentingScreen(m_host ? m_host() : nullptr)) {
        QPointer<BaseViewController> presenter(screen);
        view->setDismiss([presenter, view] {
            if (presenter)
                presenter->dismissViewController(view);
        });
        screen->presentViewController(view, std::make_shared<SlideFromBottomPresentationAnimator>(true, BaseAnimator::kDefaultDuration));
        return;
    }
    view->setWindowFlag(Qt::Window);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->show();
}

bool ConfigureDrivePresenter::isOpen() const { return m_current && m_current->isVisible(); }

ConfigureDriveViewController* ConfigureDrivePresenter::currentDialog() const { return m_current; }

void ConfigureDrivePresenter::confirmClose(std::function<void(bool leave)> completion)
{
    if (!isOpen() || !m_model || !m_model->hasUnsavedChanges()) {
        if (m_current)
            m_current->dismiss();
        completion(true);
        return;
    }
    // Unsaved changes are never dropped by a tab switch: the dialog comes to the front for the user to
    // save or cancel it.
    m_current->raise();
    m_current->activateWindow();
    completion(false);
}
