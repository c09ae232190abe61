/*
 * Gives the search table's loading skeleton its geometry: a row widget with seven bars at fixed
 * points, and three bars for the header. The placeholder hands its base class a factory for rows,
 * a way to read their skeletons, the header's frames and the top of the first row. Positions are
 * chained from left to right, so widening an upper bar moves the columns after it.
 */
#include "UI/Search/SearchInProgressPlaceholderView.h"

#include "UI/Kit/Tables/SkeletonView.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

namespace {

constexpr int kBarHeight = 12;

SkeletonView* makeSkeleton(QWidget* parent, QRect frame)
{
    auto* skeleton = new SkeletonView(parent);
    skeleton->setGeometry(frame);
    return skeleton;
}

}  // namespace

SearchInProgressRowView::SearchInProgressRowView(QWidget* parent) : QWidget(parent)
{
    // The bars line up under the table's columns: the icon, then the name over the path, the date's two
    // lines and the owner's two lines, each pair on the square's top and bottom edges.
    constexpr int kSquare = 30;
    // With a row of 55 and a square of 30 the division gives 25 / 2 = 12, so the square runs from
    // 12 to 42 and the odd point goes below it.
    constexpr int squareTop = (kHeight - kSquare) / 2;
    constexpr int squareBottom = squareTop + kSquare;
    const QRect square(22, squareTop, kSquare, kSquare);
    const QRect fileName(square.x() + kSquare + 15, squareTop, 127, kBarHeight);
    const QRect path(fileName.x(), squareBottom - kBarHeight, 136, kBarHeight);
    // Counted from the file name's bar, not the longer path bar: 67 + 127 + 41 = 235, while the
    // path ends at 67 + 136 = 203.
    const QRect datePrimary(fileName.x() + fileName.width() + 41, squareTop, 75, kBarHeight);
    const QRect dateSecondary(datePrimary.x(), squareBottom - kBarHeight, 46, kBarHeight);
    const QRect ownerPrimary(datePrimary.x() + datePrimary.width() + 27, squareTop, 58, kBarHeight);
    const QRect ownerSecondary(ownerPrimary.x(), squareBottom - kBarHeight, 79, kBarHeight);
    for (const QRect& frame : {square, fileName, path, datePrimary, dateSecondary, ownerPrimary, ownerSecondary})
        m_skeletons.push_back(makeSkeleton(this, frame));
    setFixedHeight(kHeight);
}

namespace {

// The header line over the file, date and owner columns.
std::vector<QRect> headerLine()
{
    constexpr int kHeaderTop = 7;
    const QRect file(15, kHeaderTop, 45, kBarHeight);
    // The gaps put these bars over the rows' columns: 15 + 45 + 175 = 235 is the x of a row's date
    // bars, and 235 + 78 + 24 = 337 that of its owner bars. Moving a column in the row means
    // changing the gap here too.
    const QRect date(file.x() + file.width() + 175, kHeaderTop, 78, kBarHeight);
    const QRect owner(date.x() + date.width() + 24, kHeaderTop, date.width(), kBarHeight);
    return {file, date, owner};
}

}  // namespace

SearchInProgressPlaceholderView::SearchInProgressPlaceholderView(QSize size, QWidget* parent)
    : InProgressPlaceholderView(size,
                                Shape{[](QWidget* parent) -> QWidget* { return new SearchInProgressRowView(parent); },
                                      [](QWidget& row) { return static_cast<SearchInProgressRowView&>(row).skeletons(); },
                                      headerLine(), kFirstRowTop, true},
                                parent)
{
    AccessibilityIdentifier::set(*this, "Search-SearchProgress");
}

std::vector<SearchInProgressRowView*> SearchInProgressPlaceholderView::rows() const
{
    std::vector<SearchInProgressRowView*> rows;
    // The cast holds because the factory given to the base class makes SearchInProgressRowView
    // objects.
    for (auto* row : rowViews())
        rows.push_back(static_cast<SearchInProgressRowView*>(row));
    return rows;
}
