/*
 * Paints a horizontal table header by hand instead of leaving it to the style. The setters store a
 * value and ask the viewport to repaint, so paintSection() works from whatever was stored last. It
 * takes the title from the model and the place from titleRect(), and looks up the alignment by
 * logical column.
 */
#include "UI/Kit/Tables/GenericHeaderTableCell.h"

#include <QPainter>

#include "UI/Kit/Theme/ThemeQt.h"

namespace {
constexpr int kTitleHorizontalInset = 4;
}

GenericHeaderTableCell::GenericHeaderTableCell(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
}

GenericHeaderTableCell& GenericHeaderTableCell::aligned(int column, Qt::Alignment alignment)
{
    m_alignments[column] = alignment;
    viewport()->update();
    return *this;
}

Qt::Alignment GenericHeaderTableCell::alignment(int column) const
{
    auto found = m_alignments.find(column);
    // Looked up with find(), so asking about a column adds no entry to the map.
    return found == m_alignments.end() ? Qt::AlignLeft : found->second;
}

void GenericHeaderTableCell::setTitleColor(const QColor& color)
{
    m_titleColor = color;
    viewport()->update();
}

void GenericHeaderTableCell::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    viewport()->update();
}

QRect GenericHeaderTableCell::titleRect(const QRect& sectionRect) const
{
    // A section 100 wide and 27 high at 0,0 gives a title area at 4,7 that is 92 wide and 20 high.
    return sectionRect.adjusted(kTitleHorizontalInset, static_cast<int>(m_titleTopOffset), -kTitleHorizontalInset, 0);
}

void GenericHeaderTableCell::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    if (m_backgroundColor.isValid())
        painter->fillRect(rect, m_backgroundColor);
    const QColor edge = paletteColor("efefef");
    painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), edge);
    // QRect::bottom() is top + height - 1, so in a section 27 high this line fills y 26, still
    // inside it.
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), edge);
    auto title = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
    if (!title.isEmpty()) {
        painter->setFont(font());
        painter->setPen(m_titleColor);
        auto area = titleRect(rect);
        auto elided = QFontMetrics(font()).elidedText(title, Qt::ElideRight, area.width());
        // AlignTop is added here, so aligned() needs only a horizontal flag.
        painter->drawText(area, static_cast<int>(alignment(logicalIndex) | Qt::AlignTop) | Qt::TextSingleLine, elided);
    }
    painter->restore();
}
