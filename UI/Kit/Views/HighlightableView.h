// A plain view whose background switches to its highlighted colour from the first pointer movement
// inside it (entering alone does not highlight) until the pointer leaves. Without colours it is white in
// both states; setting a colour repaints at once.
#pragma once

#include <optional>

#include <QColor>
#include <QWidget>

// Main queue only.
class HighlightableView : public QWidget {
public:
    explicit HighlightableView(QWidget* parent = nullptr);

    void setBackgroundColor(std::optional<QColor> color);
    void setHighlightedColor(std::optional<QColor> color);
    bool isHighlighted() const { return m_isHighlighted; }
    // The colour shown now.
    QColor shownColor() const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_backgroundColor;
    std::optional<QColor> m_highlightedColor;
    bool m_isHighlighted = false;
};
