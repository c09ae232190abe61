#include "UI/Kit/Presentation/FadeInPresentationAnimator.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QWidget>

namespace {

QGraphicsOpacityEffect& opacityEffect(QWidget& child)
{
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(child.graphicsEffect()))
        return *effect;
    auto* effect = new QGraphicsOpacityEffect(&child);
    child.setGraphicsEffect(effect);
    return *effect;
}

}  // namespace

void FadeInPresentationAnimator::animatePresentation(QWidget& child, QWidget& presenter)
{
    pinEdges(child, presenter);
    auto& effect = opacityEffect(child);
    child.raise();
    child.show();
    if (!animated()) {
        effect.setOpacity(1);
        runPresentationCompletion();
        return;
    }
    QPointer<QGraphicsOpacityEffect> weakEffect(&effect);
    animate(child, 0, 1, [weakEffect](double value) {
        if (weakEffect)
            weakEffect->setOpacity(value);
    }, [this] { runPresentationCompletion(); });
}

void FadeInPresentationAnimator::animateDismissal(QWidget& child, QWidget&)
{
    QPointer<QGraphicsOpacityEffect> weakEffect(&opacityEffect(child));
    QPointer<QWidget> weakChild(&child);
    animate(child, weakEffect->opacity(), 0, [weakEffect](double value) {
        if (weakEffect)
            weakEffect->setOpacity(value);
    }, [this, weakChild] {
        if (weakChild)
            weakChild->hide();
        runDismissalCompletion();
    });
}

double FadeInPresentationAnimator::opacity(const QWidget& child)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(child.graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}
