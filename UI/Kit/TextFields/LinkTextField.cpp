/*
 * Draws a text and makes one stretch of it clickable. Painting, hit testing and wrapped heights
 * all build their lines through layOut(), so the area that reacts matches what is drawn. No layout
 * is kept: each use computes it again from the current text, font and width. Pointer moves compare
 * the position with linkRect() and drive the underline and cursor, while a press tests the
 * position anew.
 */
#include "UI/Kit/TextFields/LinkTextField.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

LinkTextField::LinkTextField(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setMouseTracking(true);
}

void LinkTextField::setText(const QString& text)
{
    m_text = text;
    // The link may have moved away from under the pointer, so the underline is dropped until the
    // next move decides again.
    m_underlined = false;
    updateGeometry();
    update();
}

void LinkTextField::setLinkText(const QString& linkText)
{
    m_linkText = linkText;
    m_underlined = false;
    update();
}

void LinkTextField::setColors(const QColor& text, const QColor& link)
{
    m_textColor = text;
    m_linkColor = link;
    update();
}

void LinkTextField::setWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void LinkTextField::layOut(QTextLayout& layout, int width) const
{
    QTextOption option;
    option.setWrapMode(m_wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setText(m_text);
    layout.setFont(font());
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (m_wordWrap)
            line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

int LinkTextField::textTop(const QTextLayout& layout) const
{
    // Without wrap, a field 28 high with text 17 high starts the text at y 5.
    return m_wordWrap ? 0 : (height() - static_cast<int>(std::ceil(layout.boundingRect().height()))) / 2;
}

std::optional<QRect> LinkTextField::linkRect() const
{
    if (m_linkText.isEmpty())
        return std::nullopt;
    const auto at = m_text.indexOf(m_linkText, 0, Qt::CaseSensitive);
    if (at < 0)
        return std::nullopt;
    QTextLayout layout;
    layOut(layout, width());
    const QTextLine line = layout.lineForTextPosition(at);
    if (!line.isValid())
        return std::nullopt;
    // Its part on the line where it starts.
    const int end = std::min<int>(at + m_linkText.size(), line.textStart() + line.textLength());
    // The end was cut to the line: a 10-character link at position 20, on a line holding positions
    // 0 to 24, ends at 25 and not 30. Rounding the left edge down and the right edge up keeps
    // partly covered pixels inside the link.
    const int left = static_cast<int>(std::floor(line.cursorToX(at)));
    const int right = static_cast<int>(std::ceil(line.cursorToX(end)));
    const int top = textTop(layout) + static_cast<int>(std::floor(line.y()));
    return QRect(left, top, std::max(1, right - left), static_cast<int>(std::ceil(line.height())));
}

QSize LinkTextField::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QSize oneLine(metrics.horizontalAdvance(m_text) + 2, metrics.height() + 4);
    if (!m_wordWrap)
        return oneLine;
    // A wrapped field asks for a moderate width; its layout gives it the height for the width it gets.
    const int width = std::min(oneLine.width(), metrics.averageCharWidth() * 60);
    // The cap is 60 average characters: at 7 pixels each, a text needing 602 pixels asks for 420
    // and the height it wraps to there.
    return {width, heightForWidth(width)};
}

QSize LinkTextField::minimumSizeHint() const
{
    if (!m_wordWrap)
        return sizeHint();
    const QFontMetrics metrics(font());
    return {metrics.averageCharWidth() * 10, metrics.height() + 4};
}

int LinkTextField::heightForWidth(int width) const
{
    // No endless recursion: without word wrap sizeHint() returns before it would call this method.
    if (!m_wordWrap)
        return sizeHint().height();
    QTextLayout layout;
    layOut(layout, width);
    return static_cast<int>(std::ceil(layout.boundingRect().height())) + 4;
}

void LinkTextField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QTextLayout layout;
    layOut(layout, width());
    QList<QTextLayout::FormatRange> formats;
    // The same search as in linkRect(), so the coloured occurrence is the one that reacts. The
    // colour covers the whole link, even where it continues on a second line.
    if (auto at = m_linkText.isEmpty() ? -1 : m_text.indexOf(m_linkText, 0, Qt::CaseSensitive); at >= 0) {
        QTextLayout::FormatRange link;
        link.start = static_cast<int>(at);
        link.length = static_cast<int>(m_linkText.size());
        link.format.setForeground(m_linkColor);
        link.format.setFontUnderline(m_underlined);
        formats.push_back(link);
    }
    painter.setPen(m_textColor);
    layout.draw(&painter, QPointF(0, textTop(layout)), QList<QTextLayout::FormatRange>(formats));
}

void LinkTextField::setUnderlined(bool underlined)
{
    // Set before the early return: setText() and setLinkText() clear the underline without
    // touching the cursor, and the next move then corrects a leftover hand.
    setCursor(underlined ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (m_underlined == underlined)
        return;
    m_underlined = underlined;
    update();
}

void LinkTextField::mouseMoveEvent(QMouseEvent* event)
{
    if (!isEnabled())
        return;
    auto link = linkRect();
    setUnderlined(link && link->contains(event->position().toPoint()));
}

void LinkTextField::leaveEvent(QEvent* event)
{
    if (isEnabled())
        setUnderlined(false);
    QWidget::leaveEvent(event);
}

void LinkTextField::mousePressEvent(QMouseEvent* event)
{
    // Never the label's own handling: the text is not selectable.
    event->accept();
    if (!isEnabled())
        return;
    // Computed at the press rather than taken from m_underlined, so a click works even if no move
    // came before it.
    auto link = linkRect();
    if (link && link->contains(event->position().toPoint()) && m_action)
        m_action();
}
