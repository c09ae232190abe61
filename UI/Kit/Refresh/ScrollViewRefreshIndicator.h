// What shows in a pull-to-refresh list's indicator areas: anything that starts and stops animating. The
// default indicator spins, fully transparent: lists that want a visible one set their own.
#pragma once

#include <QWidget>

// Main queue only.
class RefreshableScrollViewIndicator {
public:
    virtual ~RefreshableScrollViewIndicator() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

class SpinnerView;

// Main queue only.
class ScrollViewRefreshIndicator : public QWidget, public RefreshableScrollViewIndicator {
public:
    explicit ScrollViewRefreshIndicator(QWidget* parent = nullptr);
    void start() override;
    void stop() override;
    bool isAnimating() const;

private:
    // Set once in the constructor; a child.
    SpinnerView* m_indicator;
};
