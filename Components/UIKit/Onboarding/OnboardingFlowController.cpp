#include "Components/UIKit/Onboarding/OnboardingFlowController.h"

#include "Components/UIKit/Main/OVURLOpener.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace {

OnboardingPagePresentingManager makeManager(const std::optional<double>& interval, OnboardingPageGroupId groupId,
                                            std::shared_ptr<OnboardingPagesStorage> storage)
{
    if (interval)
        return OnboardingPagePresentingManager(groupId, std::move(storage), *interval);
    return OnboardingPagePresentingManager(groupId, std::move(storage));
}

}  // namespace

std::shared_ptr<OnboardingFlowController> OnboardingFlowController::create(Parts parts, OnboardingPageGroupId groupId,
                                                                           std::shared_ptr<OnboardingPagesStorage> storage,
                                                                           std::function<void()> onCloseHandler)
{
    auto flow = std::shared_ptr<OnboardingFlowController>(
        new OnboardingFlowController(std::move(parts), groupId, std::move(storage), std::move(onCloseHandler)));
    flow->start();
    return flow;
}

OnboardingFlowController::OnboardingFlowController(Parts parts, OnboardingPageGroupId groupId,
                                                   std::shared_ptr<OnboardingPagesStorage> storage,
                                                   std::function<void()> onCloseHandler)
    : onCloseHandler(std::move(onCloseHandler)),
      m_parts(std::move(parts)),
      m_manager(makeManager(m_parts.timeIntervalForNextPrompt, groupId, std::move(storage)))
{
}

void OnboardingFlowController::start()
{
    if (!m_manager.shouldPresent()) {
        if (onCloseHandler)
            onCloseHandler();
        return;
    }
    m_pages = std::make_shared<OnboardingPagesModel>(groupId(), m_parts.appVersion);
    std::weak_ptr<OnboardingFlowController> weakSelf = weak_from_this();
    m_pages->learnMoreAction = [weakSelf] {
        if (auto self = weakSelf.lock())
            self->learnMore();
    };
    m_pages->closeAction = [weakSelf] {
        if (auto self = weakSelf.lock(); self && self->m_window)
            self->m_window->close();
    };
    m_pages->dontShowThisAgainAction = [weakSelf](bool dontShowAgain) {
        if (auto self = weakSelf.lock())
            self->dontShowThisAgain(dontShowAgain);
    };
    m_window = m_parts.windows->makeWindow(m_pages, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->windowWillClose();
    });
    m_window->show();
}

void OnboardingFlowController::windowWillClose()
{
    if (m_closed)
        return;
    m_closed = true;
    if (!m_parts.windows->isApplicationRunning())
        return;
    // The close handler may let go of the flow: it stays until this returns.
    auto keepAlive = shared_from_this();
    m_manager.didClose(m_pages->isCheckboxOn(), m_pages->isLastPage());
    if (onCloseHandler)
        onCloseHandler();
}

void OnboardingFlowController::learnMore()
{
    if (!m_parts.urlOpener || !OVURLOpener::isOpenable(m_parts.learnMoreAddress))
        return;
    m_parts.urlOpener->open(m_parts.learnMoreAddress, DispatchQueue::main(), [](bool) {});
}

void OnboardingFlowController::dontShowThisAgain(bool dontShowAgain)
{
    const auto& storage = m_manager.onboardingPagesStorage();
    auto settings = storage->settingsFor(groupId());
    settings->enabled = !dontShowAgain;
    storage->set(settings, groupId());
}
