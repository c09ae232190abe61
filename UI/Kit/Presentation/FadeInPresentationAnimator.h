// Presents a child by fading it in over the presenter; the dismissal always fades it out.
#pragma once

#include "UI/Kit/Presentation/BaseAnimator.h"

// Main queue only.
class FadeInPresentationAnimator final : public BaseAnimator {
public:
    using BaseAnimator::BaseAnimator;

    void animatePresentation(QWidget& child, QWidget& presenter) override;
    void animateDismissal(QWidget& child, QWidget& presenter) override;

    // The child's opacity as the animator left it: 1 when it is not fading.
    static double opacity(const QWidget& child);
};
