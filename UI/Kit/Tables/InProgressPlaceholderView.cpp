/*
 * Fills a loading list with grey rows built from a Shape, which says how to make a row, which
 * skeletons it holds and where the first one goes. The constructor makes the header bars and all
 * rows as children, so Qt deletes them with the view. Later resizes only run layoutRows(), which
 * moves, shows or hides existing rows. Starting and stopping pass over the header bars and then
 * each row's skeletons, hidden rows included.
 */
#include "UI/Kit/Tables/InProgressPlaceholderView.h"

#include <algorithm>

#include "UI/Kit/Tables/SkeletonView.h"

InProgressRowView::InProgressRowView(QWidget* parent)
    : QWidget(parent),
      m_squareView(new SkeletonView(this)),
      m_lowerLeftRectangleView(new SkeletonView(this)),
      m_upperRectangleView(new SkeletonView(this)),
      m_lowerRightRectangleView(new SkeletonView(this))
{
}

void InProgressRowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    constexpr int kTop = 12;
    constexpr int kBottom = 9;
    constexpr int kBarHeight = 12;
    // A row 55 high gives a square of 55 - 12 - 9 = 34, from y 12 to 46, which puts the lower bars
    // at y 34. Rows under 21 high get 0 rather than a negative height.
    const int squareHeight = std::max(height() - kTop - kBottom, 0);
    m_squareView->setGeometry(23, kTop, 29, squareHeight);
    // QRect::right() is the last pixel inside, hence the + 1: 51 + 1 + 16 puts the text bars at x
    // 68.
    const int textLeft = m_squareView->geometry().right() + 1 + 16;
    const int squareBottom = kTop + squareHeight;
    m_upperRectangleView->setGeometry(textLeft, kTop, 145, kBarHeight);
    m_lowerLeftRectangleView->setGeometry(textLeft, squareBottom - kBarHeight, 168, kBarHeight);
    // The right bar ends at the row's edge when the row is narrower than the bars.
    const int rightLeft = textLeft + 168 + 10;
    // The bar starts at 68 + 168 + 10 = 246: a row 300 wide leaves it 54, one of 414 or more the
    // full 168, and one of 246 or less nothing.
    m_lowerRightRectangleView->setGeometry(rightLeft, squareBottom - kBarHeight, std::clamp(width() - rightLeft, 0, 168), kBarHeight);
}

// The static_cast holds only because makeRow in the same shape makes nothing but
// InProgressRowView; change the two together.
InProgressPlaceholderView::InProgressPlaceholderView(const QSize& size, QWidget* parent)
    : InProgressPlaceholderView(size,
                                Shape{[](QWidget* parent) -> QWidget* { return new InProgressRowView(parent); },
                                      [](QWidget& row) { return static_cast<InProgressRowView&>(row).skeletons(); },
                                      {}, 0, false},
                                parent)
{
}

InProgressPlaceholderView::InProgressPlaceholderView(const QSize& size, Shape shape, QWidget* parent)
    : QWidget(parent), m_shape(std::move(shape))
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    resize(size);
    for (const QRect& frame : m_shape.header) {
        auto* skeleton = new SkeletonView(this);
        skeleton->setGeometry(frame);
        m_header.push_back(skeleton);
    }
    // Whole rows only: a height of 300 gives 5 rows, or 6 with extraRow, and a height of 54 gives
    // 0 or 1.
    const int count = std::max(0, size.height()) / kRowHeight + (m_shape.extraRow ? 1 : 0);
    for (int row = 0; row < count; ++row)
        m_rows.push_back(m_shape.makeRow(this));
    // Called directly because Qt holds back the resize event of a widget that is not shown yet. It
    // reads width() and height(), so resize() has to come first.
    layoutRows();
}

std::vector<InProgressRowView*> InProgressPlaceholderView::rows() const
{
    std::vector<InProgressRowView*> rows;
    for (auto* row : m_rows)
        if (auto* recents = dynamic_cast<InProgressRowView*>(row))
            rows.push_back(recents);
    return rows;
}

void InProgressPlaceholderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutRows();
}

void InProgressPlaceholderView::layoutRows()
{
    int index = 0;
    for (auto* row : m_rows) {
        const int top = m_shape.firstRowTop + index++ * kRowHeight;
        row->setGeometry(0, top, width(), kRowHeight);
        // With firstRowTop 0 and a height of 120, the rows at 0 and 55 show, while one at 110
        // would end at 165 and is hidden. A row ending exactly at the height still shows.
        row->setVisible(top + kRowHeight <= height());
    }
}

void InProgressPlaceholderView::startAnimating()
{
    // Without this a second call would restart the 25 ms timer of each skeleton.
    if (m_isAnimating)
        return;
    m_isAnimating = true;
    for (auto* skeleton : m_header)
        skeleton->startAnimating();
    for (auto* row : m_rows)
        for (auto* skeleton : m_shape.skeletonsOf(*row))
            skeleton->startAnimating();
}

void InProgressPlaceholderView::stopAnimating()
{
    // Lets startAnimating() work again; the skeletons keep their step, so the pulse goes on from
    // where it stopped.
    m_isAnimating = false;
    for (auto* skeleton : m_header)
        skeleton->stopAnimating();
    for (auto* row : m_rows)
        for (auto* skeleton : m_shape.skeletonsOf(*row))
            skeleton->stopAnimating();
}
