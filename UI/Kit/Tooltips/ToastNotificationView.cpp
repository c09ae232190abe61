#include "UI/Kit/Tooltips/ToastNotificationView.h"

#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/TestHarness/LayoutCheck.h"

ToastNotificationView::ToastNotificationView(QWidget* parent)
    : QWidget(parent), m_closeButton(new QToolButton(this)), m_label(new QLabel(this)), m_backgroundColor(0xf5, 0xa6, 0x23)
{
    AccessibilityIdentifier::set(*m_closeButton, "ToastNotification-CloseButton");
    AccessibilityIdentifier::set(*m_label, "ToastNotification-Label");
    m_closeButton->setAutoRaise(true);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setIcon(QIcon(":/images/cross_button_ic.svg"));
    m_closeButton->setIconSize(QSize(kCloseButtonSize, kCloseButtonSize));
    m_closeButton->setStyleSheet("QToolButton { border: none; padding: 0px; background: transparent; }");
    m_closeButton->setCursor(Qt::ArrowCursor);
    m_closeButton->setProperty(LayoutCheck::kOverlayProperty, true);  // over the label's last points
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    connect(m_closeButton, &QToolButton::clicked, this, [this] { closeAction(); });
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ToastNotificationView::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void ToastNotificationView::closeAction()
{
    if (m_onClose)
        m_onClose();
}

int ToastNotificationView::heightForWidth(int width) const
{
    int labelWidth = std::max(width - 2 * kLabelMargin, 1);
    int textHeight = std::max(m_label->heightForWidth(labelWidth), m_label->fontMetrics().height());
    return std::max(textHeight + 2 * kVerticalMargin, kCloseButtonSize + 2 * kVerticalMargin);
}

QSize ToastNotificationView::sizeHint() const
{
    constexpr int kPreferredWidth = 360;
    return {kPreferredWidth, heightForWidth(kPreferredWidth)};
}

QSize ToastNotificationView::minimumSizeHint() const
{
    return {kCloseButtonSize + kCloseButtonTrailing + kLabelMargin, kCloseButtonSize + 2 * kVerticalMargin};
}

void ToastNotificationView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_label->setGeometry(kLabelMargin, kVerticalMargin, std::max(width() - 2 * kLabelMargin, 0),
                         std::max(height() - 2 * kVerticalMargin, 0));
    m_closeButton->setGeometry(width() - kCloseButtonTrailing - kCloseButtonSize, (height() - kCloseButtonSize) / 2,
                               kCloseButtonSize, kCloseButtonSize);
    m_closeButton->raise();
}

void ToastNotificationView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor);
}
