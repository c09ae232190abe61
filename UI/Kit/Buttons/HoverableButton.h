// A borderless text button that behaves like a link: while the pointer is over it (and it is enabled)
// its title is underlined and the pointer takes the button's cursor; leaving, or being disabled, removes
// the underline and restores the basic arrow. It can be made inert to hovering (no underline, no cursor
// change) or to clicks (clicks and pointer events reach what lies behind it), and its title can be
// shifted inside the button.
#pragma once

#include <QPushButton>

// Main queue only.
class HoverableButton : public QPushButton {
public:
    explicit HoverableButton(const QString& title = QString(), QWidget* parent = nullptr);

    // Set when the pointer enters (default: the arrow; the styles set the pointing hand).
    void setHoverCursor(Qt::CursorShape shape) { m_cursor = shape; }
    Qt::CursorShape hoverCursor() const { return m_cursor; }
    // Set when the pointer leaves and when the button is disabled: always the arrow.
    static constexpr Qt::CursorShape kBasicCursor = Qt::ArrowCursor;

    void setShouldHover(bool flag) { m_shouldHover = flag; }
    bool shouldHover() const { return m_shouldHover; }
    // False: the button lets clicks and pointer events through to the view behind it.
    void setShouldHitTest(bool flag);
    bool shouldHitTest() const { return m_shouldHitTest; }
    // Shifts of the title inside the button, in points (negative moves it left or up).
    void setTextPaddingLeft(double padding);
    void setTextPaddingTop(double padding);
    double textPaddingLeft() const { return m_textPaddingLeft; }
    double textPaddingTop() const { return m_textPaddingTop; }
    // A disabled button draws its title in the enabled colours (its styled title) instead of the
    // palette's disabled text colour.
    void setShouldUseStyledTitleWhenDisabled(bool flag);
    // How the title sits and is cut when it is wider than the button (left, cut at the end by default).
    void setTitleAlignment(Qt::Alignment alignment) { m_alignment = alignment; update(); }
    void setTitleElideMode(Qt::TextElideMode mode) { m_elideMode = mode; update(); }

    // Whether the title is underlined now (hovered).
    bool isTitleUnderlined() const { return font().underline(); }
    // Where the title is drawn: the button less 2 points on either side, moved by the paddings.
    QRect titleRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setUnderlined(bool underlined);

    Qt::CursorShape m_cursor = Qt::ArrowCursor;
    bool m_shouldHover = true;
    bool m_shouldHitTest = true;
    double m_textPaddingLeft = 0;
    double m_textPaddingTop = 0;
    bool m_shouldUseStyledTitleWhenDisabled = false;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};

// A button that sets its cursor (the arrow) on every pointer movement over it, so the cursor of a
// surrounding view (a text view's I-beam, a link's hand) never shows over the button.
class CursorAwareButton : public QPushButton {
public:
    explicit CursorAwareButton(const QString& title = QString(), QWidget* parent = nullptr);
    void setMovementCursor(Qt::CursorShape shape) { m_cursor = shape; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Qt::CursorShape m_cursor = Qt::ArrowCursor;
};
