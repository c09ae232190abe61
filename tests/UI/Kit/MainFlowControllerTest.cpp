// The main flow over a recording container: one container made on first use, show/hide/toggle, the
// popover callbacks, navigation on the next turn of the main queue, and the anchor's place.
#include <gtest/gtest.h>

#include <chrono>

#include "Components/UIKit/Main/MainFlowController.h"
#include "Platform/Dispatch/MainQueue.h"

namespace {

// Runs the main flow controller against a container double that calls its delegate synchronously
// and records where it was shown. The fixture's factory counts the containers made and keeps a
// pointer to the newest, so a test can compare what the controller reports with what the container
// was told. showUI and hideUI take effect at once, while the navigation calls post to the main
// queue, so their tests pump the queue before they look. The anchor double answers with whatever
// rect holds at that moment, so a test can move it or leave it without a place.
struct FakeAnchor : AnchorView {
    std::optional<ScreenRect> rect;
    std::optional<ScreenRect> screenRect() const override { return rect; }
};

// The delegate is kept by reference and has to outlive the container.
struct RecordingContainer : RootUIContainer {
    RootUIContainerDelegate& delegate;
    bool shown = false;
    std::vector<std::optional<ScreenRect>> shownAt;
    explicit RecordingContainer(RootUIContainerDelegate& d) : delegate(d) {}
    bool isShown() const override { return shown; }
    void show(const std::optional<ScreenRect>& anchor) override
    {
        // The flag changes between the two callbacks: a delegate that asks isShown gets false in
        // popoverWillShow and true in popoverDidShow, when the anchor is already recorded as well.
        delegate.popoverWillShow();
        shown = true;
        shownAt.push_back(anchor);
        delegate.popoverDidShow();
    }
    void close() override
    {
        // Closing a hidden container calls no callback, and popoverShouldClose is asked only while
        // shown. A refusal there leaves the container up with neither the will nor the did
        // callback sent.
        if (!shown || !delegate.popoverShouldClose())
            return;
        delegate.popoverWillClose();
        shown = false;
        delegate.popoverDidClose();
    }
};

struct Fixture {
    int containersMade = 0;
    // Not owned: the factory hands the container to its caller, so this is null before the first
    // use and valid only as long as that owner keeps the container.
    RecordingContainer* container = nullptr;
    // The factory captures this, so a copied fixture would still count into the first one. The two
    // members above are declared first, so they are set before the controller exists and outlive
    // it.
    std::shared_ptr<MainFlowController> controller = std::make_shared<MainFlowController>(
        MainUIMode::popover, nullptr, nullptr, [this](MainUIMode mode, RootUIContainerDelegate& delegate) {
            ++containersMade;
            auto made = std::make_unique<RecordingContainer>(delegate);
            container = made.get();
            return made;
        });
};

}  // namespace

TEST(MainFlowController, ShowsAndHidesOneContainerAtTheAnchorAndTellsTheShell)
{
    Fixture fixture;
    auto& controller = *fixture.controller;
    std::vector<std::string> events;
    controller.setOnPopoverWillAppear([&] { events.push_back("appear"); });
    controller.setOnPopoverWillDisappear([&] { events.push_back("disappear"); });
    EXPECT_FALSE(controller.isShowingUI());
    EXPECT_EQ(fixture.containersMade, 0) << "made on first use";

    auto statusItem = std::make_shared<FakeAnchor>();
    statusItem->rect = ScreenRect{900, 0, 24, 24};
    controller.updateAnchorViewWithView(statusItem);
    auto other = std::make_shared<FakeAnchor>();
    other->rect = ScreenRect{1, 1, 1, 1};
    controller.showUI(other, true);
    ASSERT_TRUE(controller.isShowingUI());
    EXPECT_EQ(fixture.container->shownAt.back(), (ScreenRect{900, 0, 24, 24})) << "the anchor wins over the view";
    // The rect changes inside the same anchor object, with no second updateAnchorViewWithView
    // call. The next show passes only if the place is read anew each time; a remembered x of 900
    // would fail.
    statusItem->rect = ScreenRect{800, 0, 24, 24};  // the tray host moved the icon
    controller.hideUI();
    controller.showUI(other, true);
    EXPECT_EQ(fixture.container->shownAt.back(), (ScreenRect{800, 0, 24, 24}));
    controller.hideUI();
    EXPECT_FALSE(controller.isShowingUI());
    EXPECT_EQ(fixture.containersMade, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"appear", "disappear", "appear", "disappear"}));
}

TEST(MainFlowController, NavigationOpensOnTheNextTurnAndToggleCloses)
{
    Fixture fixture;
    auto& controller = *fixture.controller;
    // The rect is left unset, so screenRect gives nullopt, and that is what the container receives
    // at the end of the test.
    auto view = std::make_shared<FakeAnchor>();
    controller.showManageOfflineFoldersInUIFrom(view);
    EXPECT_FALSE(controller.isShowingUI()) << "deferred to the main queue";
    ASSERT_TRUE(MainQueue::runUntil([&] { return controller.isShowingUI(); }, std::chrono::seconds(5)));
    controller.showsSkippedInUIFrom(view);  // already shown: stays shown, not shown twice
    // Runs the posted navigation first; otherwise the count of 1 would hold merely because the
    // request was still waiting.
    MainQueue::drain();
    EXPECT_EQ(fixture.container->shownAt.size(), 1u);
    controller.toggleSearchFrom(view);
    ASSERT_TRUE(MainQueue::runUntil([&] { return !controller.isShowingUI(); }, std::chrono::seconds(5)));
    controller.toggleSearchFrom(view);
    ASSERT_TRUE(MainQueue::runUntil([&] { return controller.isShowingUI(); }, std::chrono::seconds(5)));
    EXPECT_EQ(fixture.container->shownAt.back(), std::nullopt) << "a view without a place opens centred";
}

TEST(MainFlowController, NavigationAfterTheControllerIsGoneDoesNothing)
{
    int made = 0;
    auto controller = std::make_shared<MainFlowController>(MainUIMode::window, nullptr, nullptr,
                                                           [&](MainUIMode, RootUIContainerDelegate& delegate) {
                                                               ++made;
                                                               return std::make_unique<RecordingContainer>(delegate);
                                                           });
    controller->showDrivesInUIFrom(nullptr);
    // Drops the last reference while the navigation is still queued. The drain then runs what was
    // posted, and made staying at 0 shows that the queued work neither kept the controller alive
    // nor made a container.
    controller.reset();
    MainQueue::drain();
    EXPECT_EQ(made, 0);
}

TEST(MainUIMode, OnlyZeroAndOneAreModes)
{
    EXPECT_EQ(mainUIModeFromInteger(0), MainUIMode::window);
    EXPECT_EQ(mainUIModeFromInteger(1), MainUIMode::popover);
    // Values next to the valid range on both sides give nullopt instead of being cast to a mode.
    EXPECT_EQ(mainUIModeFromInteger(2), std::nullopt);
    EXPECT_EQ(mainUIModeFromInteger(-1), std::nullopt);
}
