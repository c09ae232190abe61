/*
 * Opens and closes the main user interface through one container, made on first need, and passes
 * the container's will-show and will-close events on to two replaceable callbacks. The navigation
 * methods go through onNextTurn, which queues their work on the main queue, so they return before
 * anything is shown or hidden. That work holds the controller weakly, so the controller must be
 * owned by a shared_ptr before a navigation method is called.
 */
#include "Components/UIKit/Main/MainFlowController.h"

#include "Common/Logger/Logger.h"
#include "Platform/Dispatch/DispatchQueue.h"

MainFlowController::MainFlowController(MainUIMode mode, std::shared_ptr<OVVersionUpdater> versionUpdater,
                                       std::shared_ptr<ApplicationDependencies> applicationDependencies,
                                       ContainerFactory containerFactory)
    : m_mode(mode),
      m_versionUpdater(std::move(versionUpdater)),
      m_applicationDependencies(std::move(applicationDependencies)),
      m_containerFactory(std::move(containerFactory))
{
}

MainFlowController::~MainFlowController() = default;

// Creates the container, so it is called only where one is needed; hideUI and isShowingUI test the
// pointer themselves and never build a container just to close or query it.
RootUIContainer& MainFlowController::container()
{
    if (!m_rootUIContainer)
        m_rootUIContainer = m_containerFactory(m_mode, *this);
    return *m_rootUIContainer;
}

void MainFlowController::showUI(const std::shared_ptr<AnchorView>& view, bool send)
{
    // A stored anchor wins over the caller's view. With neither, or when the chosen view cannot
    // tell its place, the container receives no rectangle.
    const auto& anchor = m_anchorView ? m_anchorView : view;
    container().show(anchor ? anchor->screenRect() : std::nullopt);
}

void MainFlowController::hideUI()
{
    if (m_rootUIContainer)
        m_rootUIContainer->close();
}

bool MainFlowController::isShowingUI() const { return m_rootUIContainer && m_rootUIContainer->isShown(); }

// A null view clears the stored anchor, and showUI then falls back to the view it is given.
void MainFlowController::updateAnchorViewWithView(std::shared_ptr<AnchorView> view) { m_anchorView = std::move(view); }

void MainFlowController::onNextTurn(std::function<void(MainFlowController&)> work)
{
    // If the controller is released before the turn comes, the work is dropped; otherwise the
    // locked pointer keeps it alive until the work returns.
    std::weak_ptr<MainFlowController> weakSelf = weak_from_this();
    DispatchQueue::main()->async([weakSelf, work = std::move(work)] {
        if (auto self = weakSelf.lock())
            work(*self);
    });
}

void MainFlowController::showDrivesInUIFrom(const std::shared_ptr<AnchorView>& view)
{
    // The drives pane joins with the tab bar; until then the user interface opens.
    onNextTurn([view](MainFlowController& self) {
        // Read when the queued work runs, not when the method was called, so work queued earlier
        // has already taken effect.
        if (!self.isShowingUI())
            self.showUI(view, false);
    });
}

void MainFlowController::showsSkippedInUIFrom(const std::shared_ptr<AnchorView>& view)
{
    onNextTurn([view](MainFlowController& self) {
        if (!self.isShowingUI())
            self.showUI(view, false);
    });
}

void MainFlowController::showManageOfflineFoldersInUIFrom(const std::shared_ptr<AnchorView>& view)
{
    onNextTurn([view](MainFlowController& self) {
        if (!self.isShowingUI())
            self.showUI(view, false);
    });
}

void MainFlowController::toggleSearchFrom(const std::shared_ptr<AnchorView>& view)
{
    onNextTurn([view](MainFlowController& self) {
        if (self.isShowingUI())
            self.hideUI();
        else
            self.showUI(view, false);
    });
}

void MainFlowController::setOnPopoverWillAppear(std::function<void()> callback)
{
    m_onPopoverWillAppear = std::move(callback);
}

void MainFlowController::setOnPopoverWillDisappear(std::function<void()> callback)
{
    m_onPopoverWillDisappear = std::move(callback);
}

MainUIMode MainFlowController::mode() const { return m_mode; }

const std::shared_ptr<OVVersionUpdater>& MainFlowController::versionUpdater() const { return m_versionUpdater; }

const std::shared_ptr<ApplicationDependencies>& MainFlowController::applicationDependencies() const
{
    return m_applicationDependencies;
}

bool MainFlowController::popoverShouldClose()
{
    // The tab bar's unsaved changes and the folder picker's panel keep it open once they exist.
    return true;
}

void MainFlowController::popoverWillShow()
{
    if (m_onPopoverWillAppear)
        m_onPopoverWillAppear();
}

void MainFlowController::popoverDidShow() {}

void MainFlowController::popoverWillClose()
{
    if (m_onPopoverWillDisappear)
        m_onPopoverWillDisappear();
}

void MainFlowController::popoverDidClose() {}
