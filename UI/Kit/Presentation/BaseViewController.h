// The base of the main window's screens: presents child screens inside its own view through an animator
// (fade-in or slide from the bottom) instead of as windows, keeps the animator of each presented child
// for its dismissal, and disables the controls underneath while a child is presented. The lookups find
// the screen the user currently sees. Screens that also are ControllableViewController have their
// controls disabled while another is presented over them.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include <QPointer>
#include <QWidget>

class BaseAnimator;

// Main queue only. A presented child becomes a child widget of its presenter, which deletes it once its
// dismissal has run.
class BaseViewController : public QWidget {
public:
    explicit BaseViewController(QWidget* parent = nullptr);
    ~BaseViewController() override;

    // Presents the child fading in over this view (duration 0.3 s); the completion runs when it is shown.
    void present(QWidget* child, bool animated, std::function<void()> completion = nullptr);
    // Presents the child with the animator, which a BaseViewController child keeps until its dismissal.
    // The controls underneath (of the visible screen, then of the top-most presented one) are disabled
    // until the child is dismissed. A child already presented here is left as it is.
    void presentViewController(QWidget* child, std::shared_ptr<BaseAnimator> animator);
    // Runs the child's dismissal animation, then deletes it; the controls disabled for it come back at
    // once. A child not presented here is left alone.
    void dismissViewController(QWidget* child);

    // Screens embedded in this one (their order is the order of adding); they are not presented.
    void addChildViewController(QWidget* child);
    std::vector<QWidget*> childViewControllers() const;
    // The children presented over this view, first presented first.
    std::vector<QWidget*> presentedViewControllers() const;
    bool isPresenting(const QWidget* child) const;
    // The animator that presented this controller; empty when it is not presented.
    const std::shared_ptr<BaseAnimator>& animator() const { return m_animator; }

    // The first child's visible controller, repeatedly; else the controller itself.
    static QWidget* visibleViewController(QWidget& controller);
    // The first presented controller's top-most presented one, repeatedly; else the controller itself.
    static QWidget* topmostPresentedViewController(QWidget& controller);
    // The screen that embeds this one: the nearest enclosing BaseViewController, none for a presented
    // screen (its presenter is not its parent screen) or one without an enclosing screen.
    static QWidget* parentViewController(QWidget& controller);

    // The direct child widgets that are not presented screens: what a screen that is a
    // ControllableViewController usually disables.
    std::vector<QWidget*> ownElements() const;

private:
    struct Presentation {
        QPointer<QWidget> child;
        std::shared_ptr<BaseAnimator> animator;
        std::vector<QPointer<QWidget>> disabled;  // what this presentation disabled
    };
    static void disableUnderneath(std::initializer_list<QWidget*> screens, std::vector<QPointer<QWidget>>& disabled);

    // Main queue only.
    std::shared_ptr<BaseAnimator> m_animator;
    std::vector<Presentation> m_presentations;
    std::vector<QPointer<QWidget>> m_childViewControllers;
};
