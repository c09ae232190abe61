/*
 * Paints a rounded background under a label's text and passes mouse presses to a callback.
 */
#include "UI/Kit/Tooltips/PopoverTooltipView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "UI/Kit/Theme/ThemeQt.h"

PopoverTooltipView::PopoverTooltipView(const QString& text, QWidget* parent)
    : QLabel(text, parent), m_backgroundColor(paletteColor("263238"))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setMargin(8);
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, Qt::white);
    setPalette(colors);
}

void PopoverTooltipView::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void PopoverTooltipView::paintEvent(QPaintEvent* event)
{
    {
        // The inner scope ends this painter before QLabel paints, since a widget can have only one
        // active painter. The background goes first, or it would cover the text.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(rect(), 4, 4);
        painter.fillPath(path, m_backgroundColor);
    }
    QLabel::paintEvent(event);
}

void PopoverTooltipView::mousePressEvent(QMouseEvent* event)
{
    if (m_onMouseDown)
        m_onMouseDown();
    // Accepting the press, even with no callback set, keeps it from travelling on to the parent
    // widget.
    event->accept();
}
