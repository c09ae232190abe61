// The flat push button of every window: a rounded, bordered rectangle whose background follows the
// enabled, hover and pressed states and whose title colour follows the enabled state. Styles set the
// properties; the look stays light in every desktop appearance.
#pragma once

#include <optional>

#include <QColor>
#include <QFont>
#include <QPushButton>

class GenericActionButton : public QPushButton {
public:
    explicit GenericActionButton(const QString& title = QString(), QWidget* parent = nullptr);

    void setHorizontalInset(double inset);
    void setVerticalInset(double inset);
    void setBorderColor(const QColor& color);
    void setBorderWidth(double width);
    void setCornerRadius(double radius);
    void setEnabledBackgroundColor(const QColor& color);
    void setDisabledBackgroundColor(const QColor& color);
    void setHoverBackgroundColor(const QColor& color);
    void setHighlightBackgroundColor(const QColor& color);
    void setTextColor(std::optional<QColor> color);
    void setDisabledTextColor(std::optional<QColor> color);
    void setTextFont(std::optional<QFont> font);

    // The background the button paints now (tests and the gallery's states).
    QColor currentBackgroundColor() const;
    // The title's colour now: the text colour, or the disabled one while disabled (the text colour when
    // no disabled colour is set); without either, the palette's button text.
    QColor currentTitleColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double m_horizontalInset = 12;
    double m_verticalInset = 6;
    QColor m_borderColor = QColor(0x00, 0x7a, 0xff);
    double m_borderWidth = 0;
    double m_cornerRadius = 3;
    QColor m_enabledBackgroundColor = QColor(0x00, 0x7a, 0xff);
    QColor m_disabledBackgroundColor = QColor(0x00, 0x7a, 0xff);
    QColor m_hoverBackgroundColor = QColor(0x00, 0x7a, 0xff);
    QColor m_highlightBackgroundColor = QColor(0x00, 0x7a, 0xff);
    std::optional<QColor> m_textColor;
    std::optional<QColor> m_disabledTextColor;
    bool m_hovered = false;
};
