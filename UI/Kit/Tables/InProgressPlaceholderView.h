// What a loading list shows instead of its table: as many grey placeholder rows as fit the view's height
// when it is made (55 points each; later resizes add or remove none), by default each hinting at a file
// icon, a name and two lines of details with four pulsing skeletons. The search results' skeleton is the
// same placeholder with rows of its own shape under a header line.
#pragma once

#include <functional>
#include <vector>

#include <QWidget>

class SkeletonView;

// One placeholder row: the square (29 wide, 12 from the top, 9 from the bottom, 23 from the leading
// edge), the upper bar (145 x 12) 16 after it at its top, the two lower bars (168 x 12, 10 apart) at its
// bottom.
class InProgressRowView : public QWidget {
public:
    explicit InProgressRowView(QWidget* parent = nullptr);

    SkeletonView* squareView() const { return m_squareView; }
    SkeletonView* upperRectangleView() const { return m_upperRectangleView; }
    SkeletonView* lowerLeftRectangleView() const { return m_lowerLeftRectangleView; }
    SkeletonView* lowerRightRectangleView() const { return m_lowerRightRectangleView; }
    // The four, in the order they were added.
    std::vector<SkeletonView*> skeletons() const
    {
        return {m_squareView, m_lowerLeftRectangleView, m_upperRectangleView, m_lowerRightRectangleView};
    }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SkeletonView* m_squareView;
    SkeletonView* m_lowerLeftRectangleView;
    SkeletonView* m_upperRectangleView;
    SkeletonView* m_lowerRightRectangleView;
};

// Main queue only. The one skeleton placeholder of the lists: rows of a list's shape (the recent files'
// rows by default), optionally under a header line (the search results' column titles), all pulsing
// together.
class InProgressPlaceholderView : public QWidget {
public:
    static constexpr int kRowHeight = 55;

    // The recent files' rows for the height (a height below one row gives none).
    explicit InProgressPlaceholderView(const QSize& size, QWidget* parent = nullptr);

    // Starts every skeleton's pulse once (a second call does nothing): the header line's, then each row's.
    void startAnimating();
    // Stops every skeleton, also ones that never pulsed.
    void stopAnimating();
    bool isAnimating() const { return m_isAnimating; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    // The rows, when they are the recent files' (none otherwise).
    std::vector<InProgressRowView*> rows() const;

protected:
    // What a list's skeleton is made of. Rows are kRowHeight high and span the view's width, the first at
    // firstRowTop; as many as fit the height when the view is made, and one more with extraRow (so even a
    // view 0 high has one). A row that does not fit whole waits out of sight until the view grows.
    struct Shape {
        std::function<QWidget*(QWidget* parent)> makeRow;
        std::function<std::vector<SkeletonView*>(QWidget& row)> skeletonsOf;
        std::vector<QRect> header;  // the header line's bars
        int firstRowTop = 0;
        bool extraRow = false;
    };
    InProgressPlaceholderView(const QSize& size, Shape shape, QWidget* parent);

    const std::vector<QWidget*>& rowViews() const { return m_rows; }
    const std::vector<SkeletonView*>& headerSkeletons() const { return m_header; }
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRows();

    // Set once in the constructor; children.
    const Shape m_shape;
    std::vector<SkeletonView*> m_header;
    std::vector<QWidget*> m_rows;
    // Main queue only.
    bool m_isAnimating = false;
};
