// A table cell's text kept clear of what sits over the cell (a file's icon at the left, a row's button at
// the right): drawn inside the cell's rectangle less the insets, one line per text line, cut with an
// ellipsis when long. Section header rows are drawn as they are.
#pragma once

#include <QStyledItemDelegate>

// Main queue only.
class InsetCellDelegate final : public QStyledItemDelegate {
public:
    static constexpr int kFileIconSpace = 42;  // a FileIconCell's icon and its margins
    static constexpr int kRowButtonSpace = 32;

    InsetCellDelegate(int left, int right, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const int m_left;
    const int m_right;
};
