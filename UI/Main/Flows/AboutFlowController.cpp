/*
 * Asks the URL opener for the article and closes the interface from the opener's completion on the
 * main queue, provided the flow still exists then.
 */
#include "UI/Main/Flows/AboutFlowController.h"

#include "Components/UIKit/Main/OVURLOpener.h"
#include "Platform/Dispatch/DispatchQueue.h"

AboutFlowController::AboutFlowController(std::shared_ptr<OVURLOpener> urlOpener, HelpAddresses helpAddresses)
    : m_urlOpener(std::move(urlOpener)), m_helpAddresses(std::move(helpAddresses))
{
}

void AboutFlowController::openHelpArticle()
{
    if (!m_urlOpener)
        return;
    std::weak_ptr<AboutFlowController> weakSelf = weak_from_this();
    m_urlOpener->open(m_helpAddresses.aboutHelpArticle(), DispatchQueue::main(), [weakSelf](bool) {
        // The bool argument is ignored, so the closing does not depend on it.
        if (auto self = weakSelf.lock())
            self->close();
    });
}

void AboutFlowController::close()
{
    // Qualified: an unqualified call would re-enter this override.
    FlowController<AboutViewController>::close();
    if (auto* about = rootViewController(); about && about->window())
        about->window()->close();
}
