/*
 * Keeps a face in the layout and its list in a separate tool window, and switches between closed
 * and open. A left click on the face goes through FaceClickRecognizer to clickRecognized, which
 * closes an open list or asks whether to open a closed one. While the list is open the dropdown
 * filters the events of the whole application to notice presses elsewhere. expand and collapse
 * both test isExpanded first, so a repeated call changes nothing and runs no callback.
 */
#include "UI/Kit/Dropdown/DropdownBase.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "Components/UIKit/Dropdown/DropdownPlacement.h"

namespace {

// A left click released over the face. Its own object: the application-wide click monitor (the
// dropdown's event filter) sees the face's events too, and must not count them as clicks again.
class FaceClickRecognizer : public QObject {
public:
    FaceClickRecognizer(QWidget& face, std::function<void()> clicked) : QObject(&face), m_face(face), m_clicked(std::move(clicked))
    {
        face.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_face && event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Qt sends the release to the widget that took the press, even when the pointer has
            // moved away, so a press dragged off the face does not count as a click.
            if (mouse->button() == Qt::LeftButton && m_face.rect().contains(mouse->position().toPoint()))
                m_clicked();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_face;
    std::function<void()> m_clicked;
};

}  // namespace

DropdownBase::DropdownBase(QWidget* face, QWidget* list, QWidget* parent)
    : QWidget(parent), m_face(face), m_list(list), m_unshownList(list)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_face);
    // The recognizer is a child of the face and is deleted with it, so no pointer to it is kept.
    new FaceClickRecognizer(*m_face, [this] { clickRecognized(); });
}

// Takes the filter off the application before the members that eventFilter reads are destroyed.
DropdownBase::~DropdownBase()
{
    stopClickMonitor();
}

QWidget& DropdownBase::contentsWindow()
{
    if (!m_contentsWindow) {
        // The window has no parent, so the unique_ptr is what deletes it. The flags and
        // WA_ShowWithoutActivating leave the keyboard focus where it was while the list is open.
        m_contentsWindow = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        m_contentsWindow->setObjectName(objectName().isEmpty() ? QStringLiteral("Dropdown-Window") : objectName() + "-Window");
        m_contentsWindow->setAttribute(Qt::WA_ShowWithoutActivating);
        auto* layout = new QVBoxLayout(m_contentsWindow.get());
        layout->setContentsMargins(0, 0, 0, 0);
    }
    return *m_contentsWindow;
}

bool DropdownBase::isExpanded() const { return m_contentsWindow && m_contentsWindow->isVisible(); }

void DropdownBase::expand()
{
    if (!isVisible() || isExpanded())
        return;
    startClickMonitor();
    auto& shown = contentsWindow();
    // First opening only: the layout makes the list a child of the window, so release() gives up
    // ownership here and the list is not deleted twice. m_list points to it before and after.
    if (m_unshownList) {
        shown.layout()->addWidget(m_unshownList.release());
        m_list->show();
    }
    m_list->adjustSize();
    // The larger of hint and minimum in each direction: a hint of 192 x 87 with a minimum height
    // of 116 gives 192 x 116.
    const QSize size = m_list->sizeHint().expandedTo(m_list->minimumSize());
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    const auto place = DropdownPlacement::place({topLeft.x(), topLeft.y(), width(), height()}, size.width(), size.height(),
                                                m_anchor, m_direction);
    shown.setGeometry(place.x, place.y, place.width, place.height);
    shown.show();
    shown.raise();
    m_onExpand();
}

void DropdownBase::collapse()
{
    // Dropdown::choose calls this whether or not the list is open; the test keeps m_onCollapse to
    // real closings.
    if (!isExpanded())
        return;
    stopClickMonitor();
    m_contentsWindow->hide();
    m_onCollapse();
}

void DropdownBase::setDropdownEnabled(bool enabled)
{
    m_isEnabled = enabled;
    faceEnabledChanged(enabled);
    collapse();
}

// The enabled flag and m_shouldExpand are asked here, for clicks; a direct call to expand() passes
// both by.
void DropdownBase::clickRecognized()
{
    if (!m_isEnabled)
        return;
    if (isExpanded())
        collapse();
    else if (m_shouldExpand())
        expand();
}

void DropdownBase::startClickMonitor()
{
    stopClickMonitor();
    qApp->installEventFilter(this);
    m_monitoring = true;
}

void DropdownBase::stopClickMonitor()
{
    // qApp is null once the application object is gone, which a dropdown destroyed late can meet.
    if (m_monitoring && qApp)
        qApp->removeEventFilter(this);
    m_monitoring = false;
}

bool DropdownBase::eventFilter(QObject* watched, QEvent* event)
{
    // The click monitor: a press outside the face and the list closes the dropdown; every press goes on.
    // By place, not by receiver: a press the face leaves unhandled travels on to the face's parents.
    if (m_monitoring && event->type() == QEvent::MouseButtonPress && qobject_cast<QWidget*>(watched)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->globalPosition().toPoint();
        const bool onFace = QRect(m_face->mapToGlobal(QPoint(0, 0)), m_face->size()).contains(at);
        const bool inList = static_cast<QWidget*>(watched)->window() == m_contentsWindow.get();
        // A press on the face is left to clickRecognized. If it closed the list here, the release
        // that follows would find it closed and open it again.
        if ((mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) && !onFace && !inList)
            collapse();
    }
    return QWidget::eventFilter(watched, event);
}
