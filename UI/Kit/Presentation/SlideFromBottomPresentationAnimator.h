// Presents a child by sliding it up from the presenter's bottom edge until it covers the presenter; the
// dismissal slides it down out of view (at once when not animated).
#pragma once

#include "UI/Kit/Presentation/BaseAnimator.h"

// Main queue only.
class SlideFromBottomPresentationAnimator final : public BaseAnimator {
public:
    using BaseAnimator::BaseAnimator;

    void animatePresentation(QWidget& child, QWidget& presenter) override;
    void animateDismissal(QWidget& child, QWidget& presenter) override;

    // Whether a presentation has set the child's top edge against the presenter's.
    bool hasTopConstraint() const { return m_hasTopConstraint; }

private:
    // Main queue only.
    bool m_hasTopConstraint = false;
};
