// A stack of views whose origin is the top left corner: the first arranged view sits at the top (or the
// left), each next one after it with the spacing between, and room the views do not take stays below
// (or to the right) of the last one instead of spreading them out. Settings pages stack their groups in
// one.
#pragma once

#include <vector>

#include <QMargins>
#include <QWidget>

class QBoxLayout;

// Main queue only. Arranged views become its children (Qt ownership).
class FlippedStackView : public QWidget {
public:
    explicit FlippedStackView(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);

    // Always true: the coordinates start at the top left corner.
    bool isFlipped() const { return true; }
    Qt::Orientation orientation() const { return m_orientation; }

    void addArrangedSubview(QWidget* view);
    // At the index among the arranged views (clamped to the end).
    void insertArrangedSubview(QWidget* view, int index);
    // Takes the view out of the stack (it stays a hidden child); a view not arranged here is left alone.
    void removeArrangedSubview(QWidget* view);
    std::vector<QWidget*> arrangedSubviews() const;

    void setSpacing(int spacing);
    int spacing() const;
    void setEdgeInsets(const QMargins& insets);
    QMargins edgeInsets() const;

private:
    // Set once in the constructor.
    const Qt::Orientation m_orientation;
    QBoxLayout* m_layout;
};
