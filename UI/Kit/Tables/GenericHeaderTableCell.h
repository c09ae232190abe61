// The column titles of the list screens: a white header with a 1-point #efefef line along its top and
// bottom edges, each title drawn 7 points below the top, aligned per column (left unless aligned()) and
// cut at the end when long. The theme's header-cell style sets the titles' font and colour.
#pragma once

#include <map>

#include <QColor>
#include <QHeaderView>

// Main queue only.
class GenericHeaderTableCell : public QHeaderView {
public:
    static constexpr int kTitleTopOffset = 7;

    explicit GenericHeaderTableCell(QWidget* parent = nullptr);

    // The column's title alignment; returns the header, so set-up can chain it with the column width.
    GenericHeaderTableCell& aligned(int column, Qt::Alignment alignment);
    Qt::Alignment alignment(int column) const;
    double titleTopOffset() const { return m_titleTopOffset; }
    void setTitleColor(const QColor& color);
    QColor titleColor() const { return m_titleColor; }
    void setBackgroundColor(const QColor& color);
    // Where a column's title is drawn within its section rectangle.
    QRect titleRect(const QRect& sectionRect) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    double m_titleTopOffset = kTitleTopOffset;
    QColor m_titleColor = QColor(0x8d, 0x8d, 0x8d);
    QColor m_backgroundColor = Qt::white;
    std::map<int, Qt::Alignment> m_alignments;
};
