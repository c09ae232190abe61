// The progress indicators: a determinate bar, an indeterminate bar whose stripe runs across, and the
// spinner, a ring drawn with a conical gradient that turns.
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

class ProgressBarView : public QWidget {
public:
    explicit ProgressBarView(QWidget* parent = nullptr);
    // 0 to 1; values outside are clamped.
    void setProgress(double progress);
    double progress() const { return m_progress; }
    void setColors(const QColor& track, const QColor& fill);
    QSize sizeHint() const override { return {200, 4}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_progress = 0;
    QColor m_track;
    QColor m_fill;
};

class IndeterminateProgressBar : public QWidget {
public:
    explicit IndeterminateProgressBar(QWidget* parent = nullptr);
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_timer.isActive(); }
    QSize sizeHint() const override { return {200, 4}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;
    int m_phase = 0;
};

class SpinnerView : public QWidget {
public:
    explicit SpinnerView(QWidget* parent = nullptr);
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_timer.isActive(); }
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;
    int m_angle = 0;
};
