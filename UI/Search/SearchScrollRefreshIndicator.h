// The paging indicator under the search results, in the results scroll view's bottom area: a spinner
// while the next page loads, or "Failed to load results" with "Try again" once it failed. The scroll view
// starts and stops it with its bottom side; the results window sets the failure, and "Try again" returns
// to loading and asks the window for the page again.
#pragma once

#include <functional>

#include <QWidget>

#include "UI/Kit/Refresh/ScrollViewRefreshIndicator.h"

class QLabel;
class QPushButton;
class SpinnerView;

// Main queue only.
class SearchScrollRefreshIndicator : public QWidget, public RefreshableScrollViewIndicator {
public:
    static constexpr int kProgressSize = 34;
    static constexpr int kFailureTop = 19;

    explicit SearchScrollRefreshIndicator(QWidget* parent = nullptr);

    // Loading: the spinner shown and turning, the failure hidden.
    void start() override;
    // Idle: neither shown.
    void stop() override;
    // The failure's text and button in place of the spinner, or (false) the spinner's place back, not turning.
    void setShowsError(bool showsError);
    bool showsError() const { return m_showsError; }
    // "Try again": loading again, then this.
    void setOnRetry(std::function<void()> onRetry) { m_onRetry = std::move(onRetry); }
    void retryAction();

    QWidget& progressContainer() const { return *m_progressContainer; }
    QWidget& failureContainer() const { return *m_failureContainer; }
    SpinnerView& progressIndicator() const { return *m_progressIndicator; }
    QPushButton& button() const { return *m_button; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutContainers();

    // Set once in the constructor; children.
    QWidget* m_progressContainer;
    QWidget* m_failureContainer;
    SpinnerView* m_progressIndicator;
    QLabel* m_label;
    QPushButton* m_button;
    // Main queue only.
    bool m_showsError = false;
    std::function<void()> m_onRetry;
};
