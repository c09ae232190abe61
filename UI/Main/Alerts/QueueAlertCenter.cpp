/*
 * Stacks one label per alert in a transparent widget laid over the host and masks that widget to
 * the boxes' rectangles. show() adds a label, places the stack, fades the label in and, for a
 * positive timeout, arms a timer that ends in hide(); hide() fades it out, drops it from m_boxes
 * and shrinks the mask. Positions are computed just on show() and on a resize of the host, so a
 * box that leaves keeps its gap until then.
 */
#include "UI/Main/Alerts/QueueAlertCenter.h"

#include <algorithm>

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QRegion>
#include <QTimer>

#include "UI/TestHarness/LayoutCheck.h"

namespace {

const char* colourOf(Alert::Kind kind)
{
    switch (kind) {
    case Alert::Kind::error:
        return "#E44A40";
    case Alert::Kind::warning:
        return "#F5A623";
    case Alert::Kind::info:
        break;
    }
    return "#39C06A";
}

const char* accessibleKind(Alert::Kind kind)
{
    switch (kind) {
    case Alert::Kind::error:
        return "Error";
    case Alert::Kind::warning:
        return "Warning";
    case Alert::Kind::info:
        break;
    }
    return "Information";
}

}  // namespace

QueueAlertCenter::QueueAlertCenter(QWidget* host) : QObject(host), m_host(host), m_layer(new QWidget(host))
{
    m_layer->setObjectName("AlertsRootView");
    m_layer->setAttribute(Qt::WA_NoSystemBackground, true);
    m_layer->setFocusPolicy(Qt::NoFocus);
    m_layer->setGeometry(host->rect());
    m_layer->setMask(QRegion());  // no box yet: every click goes through
    m_layer->setProperty(LayoutCheck::kOverlayProperty, true);  // the alerts' layer over the host's content
    m_layer->hide();
    host->installEventFilter(this);
}

QueueAlertCenter::~QueueAlertCenter()
{
    if (m_host)
        m_host->removeEventFilter(this);
}

void QueueAlertCenter::show(const Alert& alert)
{
    auto* box = new QLabel(m_layer);
    int index = 0;
    // Boxes still fading out count too. The index is a count, not a unique number: with boxes 0
    // and 1 shown, once 0 is gone the next box is named 1 again.
    for (const auto& shown : m_boxes)
        index += shown ? 1 : 0;
    box->setObjectName(QString("AlertView-Message-%1").arg(index));
    box->setAccessibleName(accessibleKind(alert.kind));
    box->setTextFormat(Qt::PlainText);
    box->setWordWrap(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setText(QString::fromStdString(alert.message));
    box->setStyleSheet(QString("QLabel { background: %1; color: #ffffff; font-size: 12px; border-radius: 3px;"
                               " padding: 6px 8px 8px 8px; }")
                           .arg(colourOf(alert.kind)));
    // As wide as the text on one line (with the 8-point insets), at most the maximal width; as high as
    // the wrapped text needs.
    box->ensurePolished();
    // Measured after polishing, which applies the style sheet's 12px font. 16 is the left and
    // right padding of 8 each: text 100 wide gives a box of 128, text 400 wide gives 428, is held
    // to 300 and wraps.
    const int oneLine = box->fontMetrics().horizontalAdvance(box->text()) + 16 + 12;  // the wrap keeps some slack
    const int width = std::min(kMaximalWidth, oneLine);
    box->setFixedWidth(width);
    box->setFixedHeight(box->heightForWidth(width));
    m_boxes.emplace_back(box);
    m_layer->setGeometry(m_host->rect());
    m_layer->show();
    m_layer->raise();
    layOut();
    box->show();

    auto* opacity = new QGraphicsOpacityEffect(box);
    box->setGraphicsEffect(opacity);
    auto* fadeIn = new QPropertyAnimation(opacity, "opacity", box);
    fadeIn->setDuration(static_cast<int>(kShowDuration.count()));
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(1.0);
    fadeIn->setEasingCurve(QEasingCurve::InOutQuad);
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);

    // The timeout runs from here, fade-in included: with 5000 ms the box starts to fade at 5 s and
    // is gone about 5.5 s after it appeared.
    if (alert.timeout.count() > 0) {
        QPointer<QLabel> weakBox(box);
        QTimer::singleShot(alert.timeout, this, [this, weakBox] {
            if (weakBox)
                hide(weakBox.data());
        });
    }
}

void QueueAlertCenter::hide(QLabel* box)
{
    auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(box->graphicsEffect());
    QPointer<QLabel> weakBox(box);
    // Runs from the animation's finished signal. The animation is a child of the box, so deleting
    // the box at once would destroy the sender while it is still signalling; hence deleteLater().
    auto finish = [this, weakBox] {
        std::erase_if(m_boxes, [&](const QPointer<QLabel>& shown) { return !shown || shown == weakBox; });
        if (weakBox)
            weakBox->deleteLater();
        updateMask();  // the others stay where they are
        // The box leaves with the deferred delete; until then it no longer takes the mouse.
    };
    if (!opacity) {
        finish();
        return;
    }
    auto* fadeOut = new QPropertyAnimation(opacity, "opacity", box);
    fadeOut->setDuration(static_cast<int>(kHideDuration.count()));
    fadeOut->setStartValue(1.0);
    fadeOut->setEndValue(0.0);
    fadeOut->setEasingCurve(QEasingCurve::InOutQuad);
    connect(fadeOut, &QAbstractAnimation::finished, this, finish);
    fadeOut->start(QAbstractAnimation::DeleteWhenStopped);
}

std::vector<QLabel*> QueueAlertCenter::shownAlerts() const
{
    std::vector<QLabel*> shown;
    for (const auto& box : m_boxes)
        if (box)
            shown.push_back(box.data());
    return shown;
}

void QueueAlertCenter::layOut()
{
    // The newest lowest, its bottom kBottomSpacing above the layer's bottom; older ones stacked above it.
    int bottom = m_layer->height() - kBottomSpacing;
    // With a layer 600 high and boxes 30 high, bottom starts at 570: the newest goes to y = 540,
    // bottom becomes 530 and the next older one goes to y = 500.
    for (auto it = m_boxes.rbegin(); it != m_boxes.rend(); ++it) {
        if (!*it)
            continue;
        QLabel* box = it->data();
        box->move(kLeadingSpacing, bottom - box->height());
        bottom -= box->height() + kInterAlertSpacing;
    }
    updateMask();
}

void QueueAlertCenter::updateMask()
{
    QRegion region;
    for (const auto& box : m_boxes)
        if (box)
            region += box->geometry();
    m_layer->setMask(region);
    // QWidget takes an empty region as no mask at all, so with no box left the layer has to be
    // hidden for clicks to reach the host.
    if (region.isEmpty())
        m_layer->hide();
}

bool QueueAlertCenter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        m_layer->setGeometry(m_host->rect());
        layOut();
    }
    // The base returns false, so the host still handles its own resize.
    return QObject::eventFilter(watched, event);
}
