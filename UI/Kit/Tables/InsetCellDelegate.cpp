/*
 * Draws an item through the widget's style after narrowing its rectangle, except for header rows,
 * which keep the full width.
 */
#include "UI/Kit/Tables/InsetCellDelegate.h"

#include <QApplication>
#include <QStyle>


InsetCellDelegate::InsetCellDelegate(int left, int right, QObject* parent)
    : QStyledItemDelegate(parent), m_left(left), m_right(right)
{
}

void InsetCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The role under which every model of the kit marks its header rows (GenericDataSourceModel).
    constexpr int kHeaderRole = Qt::UserRole + 1;
    QStyleOptionViewItem inset(option);
    // Fills the copy with the index's text and other data; the option passed in is const and stays
    // as it was.
    initStyleOption(&inset, index);
    if (!index.data(kHeaderRole).toBool()) {
        // A cell 200 wide with insets of 42 and 32 keeps 126, starting 42 from its left edge.
        inset.rect.adjust(m_left, 0, -m_right, 0);
        inset.features &= ~QStyleOptionViewItem::WrapText;
        inset.textElideMode = Qt::ElideRight;
    }
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &inset, painter, widget);
}
