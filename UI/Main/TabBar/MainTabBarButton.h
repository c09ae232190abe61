// The main tab bar's two small views. `MainTabBarButton`: a borderless tab button over a round
// background in its highlight colour that fades in while the pointer is over it (0.4 s in, 0.1 s out; the
// last hover event wins). `MainTabBarSelectionIndicator`: a 30 by 2 point bar 9 points under the tabs'
// row that slides under the selected tab, centred under it whatever the tab's width.
#pragma once

#include <QColor>
#include <QPointer>
#include <QToolButton>

class QVariantAnimation;

// Main queue only.
class MainTabBarButton : public QToolButton {
public:
    explicit MainTabBarButton(QWidget* parent = nullptr);

    // Black until the theme's style sets it.
    void setHighlightColor(const QColor& color);
    QColor highlightColor() const { return m_highlightColor; }
    // The background's opacity now: 0 off the pointer, 1 once the fade-in ended.
    double backgroundOpacity() const { return m_backgroundOpacity; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fadeBackground(double to, int milliseconds);

    QColor m_highlightColor = Qt::black;
    double m_backgroundOpacity = 0;
    QVariantAnimation* m_fade;  // a child
};

// Main queue only. A child of the tab row's parent; `anchor` is the row of tab buttons.
class MainTabBarSelectionIndicator : public QWidget {
public:
    static constexpr int kTopSpacing = 9;
    static constexpr int kHeight = 2;
    static constexpr int kWidth = 30;

    explicit MainTabBarSelectionIndicator(QWidget* anchor);

    // Centres the bar under the tab (a tab in the anchor's row); animated: slides there in 0.25 s.
    void moveTo(QWidget* tab, bool animated);
    // Takes its place again after the row was laid out anew.
    void follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPoint target(QWidget* tab) const;

    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_tab;
    QVariantAnimation* m_slide;  // a child
};
