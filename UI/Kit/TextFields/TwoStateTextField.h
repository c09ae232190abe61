// A label whose text colour follows its enabled state: the enabled colour while enabled, the disabled
// colour while not; without a colour for the state it keeps the palette's own.
#pragma once

#include <optional>

#include <QColor>
#include <QLabel>

// Main queue only.
class TwoStateTextField : public QLabel {
public:
    explicit TwoStateTextField(const QString& text = QString(), QWidget* parent = nullptr);

    void setEnabledColor(std::optional<QColor> color);
    void setDisabledColor(std::optional<QColor> color);
    // The colour the text has been given for the current state; none: the palette's own.
    std::optional<QColor> textColor() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateColor();

    // Main queue only.
    std::optional<QColor> m_enabledColor;
    std::optional<QColor> m_disabledColor;
    QPalette m_ownPalette;
};
