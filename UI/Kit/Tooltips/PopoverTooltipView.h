// The dark rounded tooltip body (and the toast): plain text on the tooltip background.
#pragma once

#include <functional>

#include <QColor>
#include <QLabel>

class PopoverTooltipView : public QLabel {
public:
    explicit PopoverTooltipView(const QString& text = QString(), QWidget* parent = nullptr);
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_backgroundColor; }
    // What a press on the view does; the press goes no further.
    void setOnMouseDown(std::function<void()> onMouseDown) { m_onMouseDown = std::move(onMouseDown); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor m_backgroundColor;
    std::function<void()> m_onMouseDown;
};
