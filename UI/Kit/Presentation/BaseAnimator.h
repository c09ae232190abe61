// How a view controller presents a child inside its own view instead of as a window: the common part of
// the fade-in and slide-from-bottom animators (the flag, the duration, the two completions and the one
// easing every animation runs with). The presenter keeps the animator of each presented child so that the
// dismissal runs the matching animation.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

class QWidget;

// Main queue only. Shared by the presenter (while the child is presented) and its running animations.
class BaseAnimator : public std::enable_shared_from_this<BaseAnimator> {
public:
    using Completion = std::function<void()>;
    // What every presentation in the application uses.
    static constexpr auto kDefaultDuration = std::chrono::milliseconds(300);

    BaseAnimator(bool animated, std::chrono::milliseconds duration);
    virtual ~BaseAnimator();
    BaseAnimator(const BaseAnimator&) = delete;
    BaseAnimator& operator=(const BaseAnimator&) = delete;

    // Run once the presentation (the dismissal) has finished; empty by default.
    void setPresentationCompletion(Completion completion);
    void setDismissalCompletion(Completion completion);
    // For the presenter: runs after the dismissal completion (it deletes the child then).
    void setOnRemoved(Completion removed);

    bool animated() const { return m_animated; }
    std::chrono::milliseconds duration() const { return m_duration; }

    // Puts the child over the presenter (a child widget of it, covering it) and shows it.
    virtual void animatePresentation(QWidget& child, QWidget& presenter) = 0;
    // Takes the child away (hidden, still a child of the presenter) and then runs the dismissal completion.
    virtual void animateDismissal(QWidget& child, QWidget& presenter) = 0;

protected:
    // Animates from one value to another over the duration, ease in and out, with the step given each
    // value; `finished` runs at the end. The animation belongs to the child: it stops with it. The
    // animator stays alive until the animation has finished.
    void animate(QWidget& child, double from, double to, std::function<void(double)> step, std::function<void()> finished);
    void runPresentationCompletion();
    void runDismissalCompletion();
    // Makes the child a child widget of the presenter covering it, and keeps it the presenter's size
    // while it is presented (pinned to the presenter's edges; its vertical offset is the animation's).
    static void pinEdges(QWidget& child, QWidget& presenter);

private:
    // Set once in the constructor.
    const bool m_animated;
    const std::chrono::milliseconds m_duration;
    // Main queue only.
    Completion m_presentationCompletion;
    Completion m_dismissalCompletion;
    Completion m_onRemoved;
};
