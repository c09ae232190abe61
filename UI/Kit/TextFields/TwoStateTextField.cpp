/*
 * Colours a label by rebuilding its palette from the one captured at construction. The setters and
 * a change of the enabled state all lead to updateColor, which picks the colour for the present
 * state.
 */
#include "UI/Kit/TextFields/TwoStateTextField.h"

#include <QEvent>

TwoStateTextField::TwoStateTextField(const QString& text, QWidget* parent) : QLabel(text, parent), m_ownPalette(palette())
{
    setTextFormat(Qt::PlainText);
}

void TwoStateTextField::setEnabledColor(std::optional<QColor> color)
{
    m_enabledColor = color;
    updateColor();
}

void TwoStateTextField::setDisabledColor(std::optional<QColor> color)
{
    m_disabledColor = color;
    updateColor();
}

std::optional<QColor> TwoStateTextField::textColor() const { return isEnabled() ? m_enabledColor : m_disabledColor; }

void TwoStateTextField::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        updateColor();
}

void TwoStateTextField::updateColor()
{
    // Starts from the captured palette, not the current one, so moving to a state with no colour
    // drops the colour set for the other state.
    QPalette colors = m_ownPalette;
    if (auto color = textColor()) {
        // Both groups: a disabled label paints with the disabled group.
        colors.setColor(QPalette::Active, QPalette::WindowText, *color);
        colors.setColor(QPalette::Inactive, QPalette::WindowText, *color);
        colors.setColor(QPalette::Disabled, QPalette::WindowText, *color);
    }
    setPalette(colors);
}
