// What a loading list shows instead of its table: as many grey placeholder rows as fit the view's height
// when it is made (55 points each; later resizes add or remove none), each hinting at a file icon, a name
// and two lines of details with four pulsing skeletons.
#pragma once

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

// Main queue only.
class InProgressPlaceholderView : public QWidget {
public:
    static constexpr int kRowHeight = 55;

    // The rows for the height (a height below one row gives none).
    explicit InProgressPlaceholderView(const QSize& size, QWidget* parent = nullptr);

    // Starts every row's skeletons once (a second call does nothing).
    void startAnimating();
    // Stops every skeleton, also ones that never pulsed.
    void stopAnimating();
    bool isAnimating() const { return m_isAnimating; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const std::vector<InProgressRowView*>& rows() const { return m_rows; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<InProgressRowView*> m_rows;  // children, made once
    bool m_isAnimating = false;
};
