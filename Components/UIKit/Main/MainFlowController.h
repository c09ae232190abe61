// The root of the main user interface: shows, hides and toggles it in its container (the popover by the
// status item, or the main window), keeps it anchored at the status item, and tells the application
// shell when the popover opens and closes. The screens inside (the tab bar) join it as they come.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Components/UIKit/Main/AnchorView.h"
#include "Components/UIKit/Main/ApplicationDependencies.h"
#include "Components/UIKit/Main/MainUIMode.h"
#include "Components/UIKit/Main/RootUIContainer.h"

class OVVersionUpdater;

// Owner: the application delegate (one). Queue: main; the navigation operations may be called from any
// queue and do their work on the next turn of the main queue.
class MainFlowController : public RootUIContainerDelegate, public std::enable_shared_from_this<MainFlowController> {
public:
    // Makes the container of the mode; called once, on first use, with the controller as its delegate
    // (which outlives it).
    using ContainerFactory = std::function<std::unique_ptr<RootUIContainer>(MainUIMode, RootUIContainerDelegate&)>;

    static constexpr int kContentWidth = 455;   // the fixed content size of the main user interface
    static constexpr int kContentHeight = 576;

    MainFlowController(MainUIMode mode, std::shared_ptr<OVVersionUpdater> versionUpdater,
                       std::shared_ptr<ApplicationDependencies> applicationDependencies, ContainerFactory containerFactory);
    ~MainFlowController() override;

    // Shows the user interface by the view (the anchor's place when set, else the view's own).
    void showUI(const std::shared_ptr<AnchorView>& view, bool send);
    void hideUI();
    bool isShowingUI() const;
    // The view the popover opens by from now on.
    void updateAnchorViewWithView(std::shared_ptr<AnchorView> view);
    // Navigation: on the next turn of the main queue, shows the user interface when it is not shown.
    void showDrivesInUIFrom(const std::shared_ptr<AnchorView>& view);
    void showsSkippedInUIFrom(const std::shared_ptr<AnchorView>& view);
    void showManageOfflineFoldersInUIFrom(const std::shared_ptr<AnchorView>& view);
    // Closes the user interface when it is showing, else opens it for searching.
    void toggleSearchFrom(const std::shared_ptr<AnchorView>& view);

    void setOnPopoverWillAppear(std::function<void()> callback);
    void setOnPopoverWillDisappear(std::function<void()> callback);

    MainUIMode mode() const;
    const std::shared_ptr<OVVersionUpdater>& versionUpdater() const;
    const std::shared_ptr<ApplicationDependencies>& applicationDependencies() const;

    // RootUIContainerDelegate
    bool popoverShouldClose() override;
    void popoverWillShow() override;
    void popoverDidShow() override;
    void popoverWillClose() override;
    void popoverDidClose() override;

private:
    RootUIContainer& container();
    void onNextTurn(std::function<void(MainFlowController&)> work);

    // Set once in the constructor.
    const MainUIMode m_mode;
    const std::shared_ptr<OVVersionUpdater> m_versionUpdater;
    const std::shared_ptr<ApplicationDependencies> m_applicationDependencies;
    const ContainerFactory m_containerFactory;
    // Main queue only.
    std::unique_ptr<RootUIContainer> m_rootUIContainer;
    std::shared_ptr<AnchorView> m_anchorView;
    std::function<void()> m_onPopoverWillAppear;
    std::function<void()> m_onPopoverWillDisappear;
};
