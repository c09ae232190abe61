// A small banner: a wrapping text label and a close button at the right. The label spans from 10 points
// after the leading edge to 10 points before the trailing edge (its last points lie under the 14-point
// close button, 17 points from the trailing edge); 9 points above and below the text, so long texts make
// the toast taller. Pressing the close button calls the owner's close handler; the toast never hides or
// removes itself. The owner puts the message into the label.
#pragma once

#include <functional>

#include <QWidget>

class QLabel;
class QToolButton;

// Main queue only.
class ToastNotificationView : public QWidget {
public:
    static constexpr int kVerticalMargin = 9;
    static constexpr int kLabelMargin = 10;
    static constexpr int kCloseButtonSize = 14;
    static constexpr int kCloseButtonTrailing = 17;

    explicit ToastNotificationView(QWidget* parent = nullptr);

    QLabel* label() const { return m_label; }
    QToolButton* closeButton() const { return m_closeButton; }
    // Replaces the close handler (by default one that does nothing).
    void setOnClose(std::function<void()> handler) { m_onClose = std::move(handler); }
    // The background the toast fills itself with (the theme's toast style sets it).
    void setBackgroundColor(const QColor& color);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void closeAction();

    QToolButton* m_closeButton;
    QLabel* m_label;
    QColor m_backgroundColor;
    std::function<void()> m_onClose = [] {};
};
