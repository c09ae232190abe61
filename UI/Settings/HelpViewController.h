// The settings window's Help page: training, the help centre and contact support, each a link with a
// one-line description, and the "Enable debug logging" switch, which follows the stored preference. The
// contact-support form slides up over the page; leaving the page closes it (asking when text was typed).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "Components/Help/HelpFlowController.h"
#include "Components/UIKit/Main/PreferencesTabBarItem.h"
#include "Components/UIKit/Timing/Debouncer.h"
#include "Components/UserPreferences/OVUILogLevelUpdater.h"
#include "UI/Settings/ContactSupportViewController.h"

class QCheckBox;

// Main queue only. The page shares the Help flow with the settings tab's flow.
class HelpViewController final : public QWidget, public PreferencesTabBarItem, public ContactSupportPresenter {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "HelpViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<OVUILogLevelUpdater>, std::shared_ptr<HelpFlowController>, std::function<void()>, QWidget*)>;
    static constexpr auto kContactSupportDebounce = std::chrono::milliseconds(500);  // a burst of clicks opens one form

    HelpViewController(std::shared_ptr<OVUILogLevelUpdater> logLevelUpdater, std::shared_ptr<HelpFlowController> flow,
                       std::function<void()> closeRootUIContainer, QWidget* parent = nullptr);
    ~HelpViewController() override;

    std::string tabTitle() const override;
    void confirmLeaving(std::function<void()> completion) override;

    // ContactSupportPresenter
    bool isContactSupportShown() const override { return !m_form.isNull(); }
    void presentContactSupport(std::shared_ptr<ContactSupportViewModel> viewModel) override;
    void closeRootUIContainer() override;

    ContactSupportViewController* contactSupport() const { return m_form.data(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshSwitch();

    // Set once in the constructor.
    const std::shared_ptr<OVUILogLevelUpdater> m_logLevelUpdater;
    const std::shared_ptr<HelpFlowController> m_flow;
    const std::function<void()> m_closeRootUIContainer;
    QCheckBox* m_debugLogging;
    Debouncer m_contactSupportDebouncer;
    const std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Main queue only.
    OVUILogLevelUpdater::ObserverToken m_refreshToken = 0;
    QPointer<ContactSupportViewController> m_form;
};
