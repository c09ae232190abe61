// The onboarding flow of one page group: when the group is due it shows the group's window of pages
// (learn more opens the co-editing article of the help centre, the pages' close and don't-show-again
// actions update the group's record) and, when the window has closed, records how it closed and calls the
// close handler; when the group is not due it calls the close handler at once.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Components/UIKit/Onboarding/OnboardingPagePresentingManager.h"
#include "Components/UIKit/Onboarding/OnboardingPagesModel.h"

class OVURLOpener;

// One onboarding window, made hidden by OnboardingPageWindows. Main queue only.
class OnboardingPageWindow {
public:
    virtual ~OnboardingPageWindow() = default;
    // Centres the window, shows it and brings it (and the application) to the front, key.
    virtual void show() = 0;
    virtual void close() = 0;
};

// Where the flows' windows come from (the Qt onboarding window; a test's stand-in) and the application
// they belong to. Main queue only.
class OnboardingPageWindows {
public:
    static constexpr int kContentWidth = 480;
    static constexpr int kContentHeight = 539;

    virtual ~OnboardingPageWindows() = default;
    // A hidden window of kContentWidth x kContentHeight on white over the model's pages, titled with the
    // model's window title and identified by the group's text form. It calls `willClose` whenever it
    // closes (at once or soon after, on the main queue).
    virtual std::unique_ptr<OnboardingPageWindow> makeWindow(std::shared_ptr<OnboardingPagesModel> model,
                                                             std::function<void()> willClose) = 0;
    // False once the application's event loop no longer runs (the application is terminating).
    virtual bool isApplicationRunning() const = 0;
};

// Main queue only. Owner: its creator, for as long as the window may be open. The window's and the pages'
// actions hold the flow weakly.
class OnboardingFlowController : public std::enable_shared_from_this<OnboardingFlowController> {
public:
    struct Parts {
        std::shared_ptr<OnboardingPageWindows> windows;
        std::shared_ptr<OVURLOpener> urlOpener;  // null: learn more opens nothing
        // The help-centre article that learn more opens (both groups': the co-editing one).
        std::string learnMoreAddress;
        // The application's version in the what's-new window's title.
        std::string appVersion;
        // Seconds between the tutorial's prompts; none: the launch context's.
        std::optional<double> timeIntervalForNextPrompt;
    };

    // Builds the flow and starts it: the window opens when the group is due; otherwise onCloseHandler runs
    // before this returns.
    static std::shared_ptr<OnboardingFlowController> create(Parts parts, OnboardingPageGroupId groupId,
                                                            std::shared_ptr<OnboardingPagesStorage> storage,
                                                            std::function<void()> onCloseHandler);

    OnboardingPageGroupId groupId() const { return m_manager.groupId(); }
    OnboardingPagePresentingManager& onboardingPagePresentingManager() { return m_manager; }
    // The pages shown, once the window is open.
    const std::shared_ptr<OnboardingPagesModel>& pages() const { return m_pages; }
    bool isShowing() const { return m_window && !m_closed; }
    std::function<void()> onCloseHandler;

    // The window is closing: unless the application is terminating, records the checkbox and whether the
    // last page showed, then calls onCloseHandler. Only the first close counts.
    void windowWillClose();

private:
    OnboardingFlowController(Parts parts, OnboardingPageGroupId groupId, std::shared_ptr<OnboardingPagesStorage> storage,
                             std::function<void()> onCloseHandler);
    void start();
    void learnMore();
    void dontShowThisAgain(bool dontShowAgain);

    // Set once in the constructor.
    const Parts m_parts;
    OnboardingPagePresentingManager m_manager;
    // Main queue.
    std::shared_ptr<OnboardingPagesModel> m_pages;
    std::unique_ptr<OnboardingPageWindow> m_window;
    bool m_closed = false;
};
