// A placeholder block that pulses while a list loads (the in-progress placeholder rows are made of them).
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class SkeletonView : public QWidget {
public:
    explicit SkeletonView(QWidget* parent = nullptr);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer.isActive(); }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;
    QColor m_color;
    int m_step = 0;
};
