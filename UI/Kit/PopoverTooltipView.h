// The dark rounded tooltip body (and the toast): plain text on the tooltip background.
#pragma once

#include <QColor>
#include <QLabel>

class PopoverTooltipView : public QLabel {
public:
    explicit PopoverTooltipView(const QString& text = QString(), QWidget* parent = nullptr);
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_backgroundColor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_backgroundColor;
};
