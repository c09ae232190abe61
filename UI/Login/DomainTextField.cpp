/*
 * Paints a grey completion after the typed text without making it part of text().
 */
#include "UI/Login/DomainTextField.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

void DomainTextField::setCompletion(const QString& completion)
{
    m_completion = completion;
    update();
}

void DomainTextField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (m_completion.isEmpty() || text().isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(QColor(0x8d, 0x8d, 0x8d));
    QRect caret = cursorRect();
    // Starts after the whole text even when the caret is inside it: for "abc" with the caret after
    // "a", the width of "bc" is added.
    int x = caret.center().x() + 1 + fontMetrics().horizontalAdvance(text().mid(cursorPosition()));
    QRect area(x, 0, width() - x - 4, height());
    painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, m_completion);
}
