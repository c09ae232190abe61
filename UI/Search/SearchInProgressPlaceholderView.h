// The results table's skeleton while the first page of a search loads: a header line of three bars over as
// many row skeletons as fit the view when it is made (one more, so even a view 0 high has a row), each row a
// square where the kind icon goes and six bars for the name, path, date and owner lines. The rows are
// fixed for the view's life; a later resize stretches them to the new width, and a row
// that does not fit whole is hidden.
#pragma once

#include <vector>

#include <QWidget>

#include "UI/Kit/Tables/InProgressPlaceholderView.h"

class SkeletonView;

// Main queue only. One row's skeletons, laid out at fixed points from the row's leading edge.
class SearchInProgressRowView : public QWidget {
public:
    static constexpr int kHeight = 55;

    explicit SearchInProgressRowView(QWidget* parent = nullptr);

    // In this order: square, file name, path, date (two lines), owner (two lines).
    const std::vector<SkeletonView*>& skeletons() const { return m_skeletons; }

private:
    // Set once in the constructor; children.
    std::vector<SkeletonView*> m_skeletons;
};

// Main queue only. The toolkit's skeleton placeholder with the search rows, under the header line.
class SearchInProgressPlaceholderView : public InProgressPlaceholderView {
public:
    static constexpr int kRowHeight = SearchInProgressRowView::kHeight;
    static constexpr int kFirstRowTop = 26;  // under the header line

    // The number of rows follows the size given here.
    explicit SearchInProgressPlaceholderView(QSize size, QWidget* parent = nullptr);

    // The file, date and owner bars of the header line.
    using InProgressPlaceholderView::headerSkeletons;
    std::vector<SearchInProgressRowView*> rows() const;
};
