/*
 * Underlines a flat button's title while the pointer is over it and paints that title itself. The
 * enter, leave and change handlers set the underline in the widget's font and swap the cursor,
 * then pass the event on to QPushButton. Painting reads that font back, together with the palette,
 * the paddings and the elide mode, so the widget's font is the one place where the hover look is
 * kept.
 */
#include "UI/Kit/Buttons/HoverableButton.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

HoverableButton::HoverableButton(const QString& title, QWidget* parent) : QPushButton(title, parent)
{
    setFlat(true);
    setAttribute(Qt::WA_Hover);
    setAutoFillBackground(false);
    setCursor(kBasicCursor);
}

void HoverableButton::setShouldHitTest(bool flag)
{
    m_shouldHitTest = flag;
    setAttribute(Qt::WA_TransparentForMouseEvents, !flag);
}

void HoverableButton::setTextPaddingLeft(double padding)
{
    m_textPaddingLeft = padding;
    update();
}

void HoverableButton::setTextPaddingTop(double padding)
{
    m_textPaddingTop = padding;
    update();
}

void HoverableButton::setShouldUseStyledTitleWhenDisabled(bool flag)
{
    m_shouldUseStyledTitleWhenDisabled = flag;
    update();
}

void HoverableButton::setUnderlined(bool underlined)
{
    // font() gives a const reference, so a copy is changed and set back; setFont also brings the
    // repaint.
    QFont changed = font();
    changed.setUnderline(underlined);
    setFont(changed);
}

void HoverableButton::enterEvent(QEnterEvent* event)
{
    if (m_shouldHover && isEnabled()) {
        setUnderlined(true);
        setCursor(m_cursor);
    }
    QPushButton::enterEvent(event);
}

void HoverableButton::leaveEvent(QEvent* event)
{
    if (m_shouldHover && isEnabled()) {
        setUnderlined(false);
        setCursor(kBasicCursor);
    }
    QPushButton::leaveEvent(event);
}

void HoverableButton::changeEvent(QEvent* event)
{
    // leaveEvent skips a disabled button, so one disabled under the pointer would keep its
    // underline if it were not removed here.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        setUnderlined(false);
        setCursor(kBasicCursor);
    }
    QPushButton::changeEvent(event);
}

namespace {
constexpr int kTitleInset = 2;  // the platform's room on either side of a button's title
}

QRect HoverableButton::titleRect() const
{
    // The rectangle is moved, not narrowed: a button 100 wide with a left padding of 5 gives x = 7
    // and width 96. The casts drop fractions, so 2.7 moves the title by 2.
    return rect()
        .adjusted(kTitleInset, 0, -kTitleInset, 0)
        .translated(static_cast<int>(m_textPaddingLeft), static_cast<int>(m_textPaddingTop));
}

QSize HoverableButton::sizeHint() const
{
    auto metrics = fontMetrics();
    // A title 40 wide asks for 40 + 4 + 1 = 45, which leaves paintEvent 41 to elide in, one more
    // than the title needs.
    return {metrics.horizontalAdvance(text()) + 2 * kTitleInset + 1, metrics.height() + 2};
}

void HoverableButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Groups as (enabled or styled) ? Active : Disabled, since || binds tighter than ?:.
    QPalette::ColorGroup group = isEnabled() || m_shouldUseStyledTitleWhenDisabled ? QPalette::Active : QPalette::Disabled;
    painter.setPen(palette().color(group, QPalette::ButtonText));
    painter.setFont(font());
    auto elided = fontMetrics().elidedText(text(), m_elideMode, width() - 2 * kTitleInset);
    painter.drawText(titleRect(), static_cast<int>(m_alignment | Qt::AlignVCenter) | Qt::TextSingleLine, elided);
}

CursorAwareButton::CursorAwareButton(const QString& title, QWidget* parent) : QPushButton(title, parent)
{
    // Without tracking, Qt sends move events only while a mouse button is held down.
    setMouseTracking(true);
    setCursor(m_cursor);
}

void CursorAwareButton::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(m_cursor);
    QPushButton::mouseMoveEvent(event);
}
