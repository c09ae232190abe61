#include "UI/Kit/Presentation/SlideFromBottomPresentationAnimator.h"

#include <QPointer>
#include <QWidget>

void SlideFromBottomPresentationAnimator::animatePresentation(QWidget& child, QWidget& presenter)
{
    pinEdges(child, presenter);
    m_hasTopConstraint = true;
    child.raise();
    child.show();
    if (!animated()) {
        runPresentationCompletion();
        return;
    }
    QPointer<QWidget> weakChild(&child);
    animate(child, presenter.height(), 0, [weakChild](double top) {
        if (weakChild)
            weakChild->move(0, static_cast<int>(top));
    }, [this] { runPresentationCompletion(); });
}

void SlideFromBottomPresentationAnimator::animateDismissal(QWidget& child, QWidget& presenter)
{
    if (!m_hasTopConstraint || !animated()) {
        child.hide();
        runDismissalCompletion();
        return;
    }
    QPointer<QWidget> weakChild(&child);
    animate(child, child.y(), presenter.height(), [weakChild](double top) {
        if (weakChild)
            weakChild->move(0, static_cast<int>(top));
    }, [this, weakChild] {
        if (weakChild)
            weakChild->hide();
        runDismissalCompletion();
    });
}
