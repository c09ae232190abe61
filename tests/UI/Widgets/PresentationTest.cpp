// Screens presented inside a view offscreen: the fade-in and slide-from-bottom animators (start, end,
// completions, removal), the controls underneath disabled only while a screen is over them, the lookups
// of the visible and top-most screens, and a flow's answer to whether its screen is on top.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "Components/UIKit/Main/MainTabBarViewModel.h"
#include "Platform/Dispatch/MainQueue.h"
#include "UI/Kit/FlowController.h"
#include "UI/Kit/Presentation/BaseViewController.h"
#include "UI/Kit/Presentation/ControllableViewController.h"
#include "UI/Kit/Presentation/FadeInPresentationAnimator.h"
#include "UI/Kit/Presentation/SlideFromBottomPresentationAnimator.h"
#include "UI/Main/TabBar/MainTabBarViewController.h"
#include "tests/support/QtWidgetTests.h"

using namespace std::chrono_literals;

namespace {

// A screen with one button that a presentation over it disables.
class ButtonScreen : public BaseViewController, public ControllableViewController {
public:
    ButtonScreen() : button(new QPushButton("Go", this)), off(new QPushButton("Off", this)) { off->setEnabled(false); }
    std::vector<QWidget*> controllableElements() const override { return ownElements(); }
    QPushButton* button;
    QPushButton* off;  // off before anything is presented
};

// Made before the fixture's widgets.
struct WithApplication {
    WithApplication() { offscreenApplication(); }
};

class Presentation : public testing::Test, private WithApplication {
protected:
    void SetUp() override
    {
        presenter.resize(400, 300);
        presenter.show();
    }
    ButtonScreen presenter;
};

TEST_F(Presentation, FadeInWithoutAnimationShowsTheChildAtOnceAndTheDismissalFadesItOutBeforeRemovingIt)
{
    QPointer<BaseViewController> child = new BaseViewController;
    int presented = 0;
    presenter.present(child, false, [&] { ++presented; });
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(FadeInPresentationAnimator::opacity(*child), 1.0);
    EXPECT_EQ(child->parentWidget(), &presenter);
    EXPECT_EQ(child->geometry(), presenter.rect());
    EXPECT_TRUE(child->isVisible());
    EXPECT_TRUE(child->animator());
    EXPECT_FALSE(presenter.button->isEnabled());
    presenter.resize(420, 320);  // pinned to the presenter's edges
    EXPECT_EQ(child->geometry(), presenter.rect());
    presenter.present(child, false, [&] { ++presented; });  // already presented: nothing again
    EXPECT_EQ(presented, 1);

    int dismissed = 0;
    child->animator()->setDismissalCompletion([&] { ++dismissed; });
    presenter.dismissViewController(child);
    EXPECT_FALSE(child->animator());
    EXPECT_TRUE(presenter.presentedViewControllers().empty());
    EXPECT_TRUE(presenter.button->isEnabled());
    EXPECT_FALSE(presenter.off->isEnabled());  // what was off before stays off
    // Not animated, yet the dismissal fades out: the child is still there, fading.
    ASSERT_TRUE(child);
    ASSERT_TRUE(processEventsUntil([&] { return !child || FadeInPresentationAnimator::opacity(*child) < 1.0; }));
    ASSERT_TRUE(child);
    EXPECT_EQ(dismissed, 0);
    ASSERT_TRUE(processEventsUntil([&] { return !child; }));
    EXPECT_EQ(dismissed, 1);
}

TEST_F(Presentation, AChildWithALayoutStillFollowsThePresentersSize)
{
    QPointer<BaseViewController> child = new BaseViewController;
    new QVBoxLayout(child);  // another child object, there before the presentation's own
    presenter.present(child, false, {});
    presenter.resize(430, 330);
    EXPECT_EQ(child->geometry(), presenter.rect());
    presenter.dismissViewController(child);
    ASSERT_TRUE(processEventsUntil([&] { return !child; }));
}

TEST_F(Presentation, SlideFromBottomStartsBelowThePresenterAndEndsFlushWithItsTop)
{
    QPointer<QWidget> child = new QWidget;  // not a BaseViewController: presented, nothing stored in it
    auto animator = std::make_shared<SlideFromBottomPresentationAnimator>(true, BaseAnimator::kDefaultDuration);
    bool presented = false;
    animator->setPresentationCompletion([&] { presented = true; });
    presenter.presentViewController(child, animator);
    EXPECT_EQ(child->y(), presenter.height());
    EXPECT_EQ(child->width(), presenter.width());
    EXPECT_EQ(child->height(), presenter.height());
    ASSERT_TRUE(processEventsUntil([&] { return presented; }));
    EXPECT_EQ(child->geometry(), presenter.rect());
    EXPECT_EQ(presenter.presentedViewControllers(), std::vector<QWidget*>{child.data()});

    presenter.dismissViewController(child);
    ASSERT_TRUE(processEventsUntil([&] { return !child || child->y() > 0; }));
    ASSERT_TRUE(processEventsUntil([&] { return !child; }));
    EXPECT_TRUE(presenter.button->isEnabled());
}

TEST_F(Presentation, APresenterWhoseScreensAreNotControllableDisablesNothing)
{
    BaseViewController plain;  // not a ControllableViewController
    auto* button = new QPushButton("Go", &plain);
    auto* embedded = new QWidget(&plain);
    plain.addChildViewController(embedded);
    EXPECT_EQ(BaseViewController::visibleViewController(plain), embedded);
    plain.present(new QWidget, false);
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(Presentation, TheLookupsFollowTheFirstChildAndTheFirstPresentedScreenAtEachLevel)
{
    EXPECT_EQ(BaseViewController::visibleViewController(presenter), &presenter);
    EXPECT_EQ(BaseViewController::topmostPresentedViewController(presenter), &presenter);
    auto* first = new BaseViewController;
    auto* second = new BaseViewController;
    presenter.present(first, false);
    presenter.present(second, false);
    auto* overFirst = new QWidget;
    first->present(overFirst, false);
    EXPECT_EQ(BaseViewController::topmostPresentedViewController(presenter), overFirst);
    EXPECT_EQ(BaseViewController::parentViewController(*first), nullptr);  // presented, not embedded
}

class FakeContainer final : public QtRootUIContainer {
public:
    bool isShown() const override { return shown; }
    void show(const std::optional<ScreenRect>&) override { shown = true; }
    void close() override { shown = false, ++closes; }
    QWidget* window() const override { return content; }
    QWidget* contentViewController() const override { return content; }
    QWidget* content = nullptr;
    bool shown = true;
    int closes = 0;
};

TEST_F(Presentation, AFlowsScreenIsOnTopWhenItOrItsOutermostEmbeddingScreenIsTheContainersTopMostScreen)
{
    FakeContainer container;
    FlowController<QWidget> flow;
    flow.close();  // before the parent set the container: nothing
    flow.setRootUIContainer(&container);
    EXPECT_TRUE(flow.isRootViewControllerOnTop());  // no screen, nothing shown
    container.content = &presenter;
    EXPECT_FALSE(flow.isRootViewControllerOnTop());

    auto* inner = new BaseViewController(&presenter);
    QPointer<QWidget> root = new QWidget(inner);  // embedded two levels deep
    flow.setRootViewController(root);
    EXPECT_TRUE(flow.isRootViewControllerOnTop());

    auto* over = new BaseViewController;
    presenter.present(over, false);
    EXPECT_FALSE(flow.isRootViewControllerOnTop());
    FlowController<BaseViewController> overFlow;
    overFlow.setRootUIContainer(&container);
    overFlow.setRootViewController(over);
    EXPECT_TRUE(overFlow.isRootViewControllerOnTop());

    presenter.dismissViewController(over);
    ASSERT_TRUE(processEventsUntil([&] { return !overFlow.rootViewController(); }));
    EXPECT_TRUE(flow.isRootViewControllerOnTop());
    EXPECT_FALSE(overFlow.isRootViewControllerOnTop());  // its screen is gone and the container shows one
    delete inner;
    EXPECT_EQ(flow.rootViewController(), nullptr);

    overFlow.close();
    EXPECT_EQ(container.closes, 1);
    EXPECT_FALSE(container.shown);
}

TEST_F(Presentation, TheTabBarDisablesItsControlsUnderTheSkippedFilesScreenUntilItHasSlidAway)
{
    MainTabBarViewController tabBar(std::make_shared<MainTabBarViewModel>(nullptr, nullptr));
    tabBar.resize(455, 576);
    tabBar.show();
    QPointer<QWidget> made;
    QPushButton* close = nullptr;
    tabBar.setSkippedFilesMaker([&](QWidget* parent) {
        made = new QWidget(parent);  // already the tab bar's child when it is presented
        close = new QPushButton("Close", made);
        return made.data();
    });
    auto* tab = tabBar.findChild<QToolButton*>("MainTabBar-Tab-1");
    ASSERT_TRUE(tab && tabBar.showSkippedFiles());
    EXPECT_FALSE(tab->isEnabled());
    EXPECT_TRUE(close->isEnabled());  // the screen over them takes input
    EXPECT_EQ(BaseViewController::topmostPresentedViewController(tabBar), made.data());
    ASSERT_TRUE(processEventsUntil([&] { return made->geometry() == tabBar.rect(); }));

    tabBar.dismissViewController(made);
    EXPECT_TRUE(tab->isEnabled());
    EXPECT_EQ(tabBar.skippedFiles(), nullptr);  // already while it slides away
    ASSERT_TRUE(processEventsUntil([&] { return !made; }));
}

}  // namespace
