#include "UI/Kit/Tooltips/TooltipCenter.h"

#include <utility>

#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "Components/UIKit/Tooltips/TooltipPlacement.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

TooltipCenter::TooltipCenter(std::chrono::milliseconds delay) : m_timer(std::make_unique<QTimer>())
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(static_cast<int>(delay.count()));
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { showPending(); });
}

TooltipCenter::~TooltipCenter()
{
    // A kept tooltip goes back to its caller before the window that holds it is deleted.
    takeAwayShown();
}

void TooltipCenter::setWindow(QWidget* window) { m_window = window; }

void TooltipCenter::show(std::unique_ptr<QWidget> tooltip, QPoint point)
{
    hide();
    if (!tooltip)
        return;
    m_pending = std::move(tooltip);
    m_point = point;
    m_timer->start();
}

void TooltipCenter::show(QWidget& keptTooltip, QPoint point)
{
    hide();
    m_pendingKept = &keptTooltip;
    m_point = point;
    m_timer->start();
}

void TooltipCenter::hide()
{
    m_timer->stop();
    m_pending.reset();
    m_pendingKept = nullptr;
    if (m_contentsWindow && m_contentsWindow->isVisible())
        m_contentsWindow->hide();
    takeAwayShown();
}

void TooltipCenter::takeAwayShown()
{
    QWidget* shown = m_shown.data();
    m_shown = nullptr;
    if (!shown)
        return;
    if (!m_shownIsKept) {
        delete shown;
        return;
    }
    shown->hide();
    if (m_contentsWindow && m_contentsWindow->layout())
        m_contentsWindow->layout()->removeWidget(shown);
    shown->setParent(nullptr);
}

bool TooltipCenter::isPending() const { return m_timer->isActive(); }

bool TooltipCenter::isShown() const { return m_contentsWindow && m_contentsWindow->isVisible(); }

QWidget& TooltipCenter::contentsWindow()
{
    if (!m_contentsWindow) {
        m_contentsWindow = std::make_unique<QWidget>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        AccessibilityIdentifier::set(*m_contentsWindow, kWindowIdentifier);
        // The windows' one light look: white, whatever the desktop's appearance.
        m_contentsWindow->setStyleSheet("#Tooltips-Window { background: #ffffff; border-radius: 3px; }");
        m_contentsWindow->setAttribute(Qt::WA_StyledBackground);
        auto* layout = new QVBoxLayout(m_contentsWindow.get());
        layout->setContentsMargins(0, 0, 0, 0);
    }
    return *m_contentsWindow;
}

void TooltipCenter::showPending()
{
    auto tooltip = std::move(m_pending);
    QPointer<QWidget> kept = std::exchange(m_pendingKept, nullptr);
    if ((!tooltip && !kept) || !m_window)
        return;
    auto& shown = contentsWindow();
    if (tooltip) {
        shown.layout()->addWidget(tooltip.get());  // the window takes it over
        m_shown = tooltip.release();
        m_shownIsKept = false;
    } else {
        shown.layout()->addWidget(kept.data());  // lent: given back when taken away
        m_shown = kept;
        m_shownIsKept = true;
    }
    shown.adjustSize();
    const QPoint global = m_window->mapToGlobal(m_point);
    std::optional<int> screenRight;
    if (auto* screen = m_window->screen())
        screenRight = screen->geometry().x() + screen->geometry().width();
    const auto origin = TooltipPlacement::origin(global.x(), global.y(), shown.width(), screenRight);
    shown.move(origin.x, origin.y);
    m_shown->show();
    shown.show();
    shown.raise();
}
