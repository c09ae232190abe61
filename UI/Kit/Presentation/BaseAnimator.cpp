/*
 * Provides the shared machinery for animating a child widget over its presenter: a value
 * animation, the callbacks around it and edge pinning. The animation and the pinner are both owned
 * by the child and disappear with it.
 */
#include "UI/Kit/Presentation/BaseAnimator.h"

#include <utility>

#include <QEvent>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace {

// Follows the presenter's size: the child covers it, at its own vertical offset. Found among the child's
// children by its name (it has no meta-object of its own, so a search by type would take any child).
constexpr const char* kEdgePinnerName = "orvane-edge-pinner";
class EdgePinner : public QObject {
public:
    EdgePinner(QWidget& child, QWidget& presenter) : QObject(&child), m_child(&child)
    {
        setObjectName(kEdgePinnerName);
        presenter.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && m_child) {
            auto* presenter = static_cast<QWidget*>(watched);
            // Keeping y preserves a slide in progress: a child at y 120 whose presenter becomes
            // 800 by 600 gets (0, 120, 800, 600).
            m_child->setGeometry(0, m_child->y(), presenter->width(), presenter->height());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_child;
};

}  // namespace

BaseAnimator::BaseAnimator(bool animated, std::chrono::milliseconds duration) : m_animated(animated), m_duration(duration) {}

BaseAnimator::~BaseAnimator() = default;

void BaseAnimator::setPresentationCompletion(Completion completion) { m_presentationCompletion = std::move(completion); }

void BaseAnimator::setDismissalCompletion(Completion completion) { m_dismissalCompletion = std::move(completion); }

void BaseAnimator::setOnRemoved(Completion removed) { m_onRemoved = std::move(removed); }

// The animator must be owned by a shared_ptr, as the finished handler holds a share that keeps it
// alive while the animation exists. If the child is destroyed midway, the animation goes too and
// finished is not called.
void BaseAnimator::animate(QWidget& child, double from, double to, std::function<void(double)> step, std::function<void()> finished)
{
    auto* animation = new QVariantAnimation(&child);
    animation->setDuration(static_cast<int>(m_duration.count()));
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
                     [step](const QVariant& value) { step(value.toDouble()); });
    QObject::connect(animation, &QVariantAnimation::finished, animation,
                     [self = shared_from_this(), finished = std::move(finished)] { finished(); });
    // Applies the start value at once, so the child is not seen elsewhere before the first tick.
    step(from);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void BaseAnimator::runPresentationCompletion()
{
    if (m_presentationCompletion)
        m_presentationCompletion();
}

void BaseAnimator::runDismissalCompletion()
{
    if (m_dismissalCompletion)
        m_dismissalCompletion();
    // Emptied before the call, so it runs at most once per setting, and after the dismissal
    // completion.
    if (auto removed = std::exchange(m_onRemoved, nullptr))
        removed();
}

void BaseAnimator::pinEdges(QWidget& child, QWidget& presenter)
{
    // setParent hides a widget, so it is skipped when the parent is already right.
    if (child.parentWidget() != &presenter)
        child.setParent(&presenter);
    // Searches direct children only: a pinner deeper down belongs to another widget.
    if (!child.findChild<QObject*>(kEdgePinnerName, Qt::FindDirectChildrenOnly))
        new EdgePinner(child, presenter);
    child.setGeometry(0, 0, presenter.width(), presenter.height());
}
