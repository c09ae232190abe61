#include "Components/Help/HelpFlowController.h"

#include "Common/Logger/Logger.h"
#include "Components/SupportLogs/Pipeline/SupportEmailLink.h"
#include "Components/UIKit/Main/OVURLOpener.h"
#include "Platform/Dispatch/DispatchQueue.h"

HelpFlowController::HelpFlowController(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

void HelpFlowController::presentContactSupport()
{
    if (m_presenter && m_presenter->isContactSupportShown())
        return;
    if (!m_collaborators.hasAccounts || !m_collaborators.hasAccounts()) {
        composeSupportEmail();
        return;
    }
    if (m_presenter)
        m_presenter->presentContactSupport(ContactSupportViewModel::create(m_collaborators.contactSupport));
}

void HelpFlowController::composeSupportEmail()
{
    auto link = supportEmailLink(m_collaborators.addresses.supportEmail);
    if (!link) {
        Logger::sharedLogger()->warning("Help: no support mail link can be made of the support address");
        return;
    }
    Logger::sharedLogger()->info("Help: opening a mail to support");
    m_collaborators.urlOpener->open(*link, DispatchQueue::main(), [](bool) {});
}

void HelpFlowController::openTraining() { openAndClose(m_collaborators.addresses.training()); }

void HelpFlowController::openHelpdesk() { openAndClose(m_collaborators.addresses.helpCentreCategory()); }

void HelpFlowController::openAndClose(const std::string& url)
{
    m_collaborators.urlOpener->open(url, DispatchQueue::main(), [](bool) {});
    if (m_presenter)
        m_presenter->closeRootUIContainer();
}
