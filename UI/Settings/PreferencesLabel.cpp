/*
 * Builds a label in three steps: optional identifier, theme style if there is one, then a fixed
 * colour for each of its two states.
 */
#include "UI/Settings/PreferencesLabel.h"

#include <QColor>

#include "Components/UIKit/Theme/ThemeProvider.h"
#include "UI/Kit/TextFields/TwoStateTextField.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

namespace {

constexpr const char* kEnabledColor = "#333333";
// The light look's disabled text, which the windows keep in every desktop appearance.
constexpr const char* kDisabledColor = "#a0a0a0";

}  // namespace

TwoStateTextField* PreferencesLabel::make(const std::string& text, const char* identifier, QWidget* parent)
{
    auto* label = new TwoStateTextField(QString::fromStdString(text), parent);
    // A null or empty identifier leaves the label without one.
    if (identifier && *identifier)
        AccessibilityIdentifier::set(*label, identifier);
    // A theme lacking this style is tolerated: the label still gets its two colours.
    if (auto style = ThemeProvider::shared()->currentTheme().textStyle("preferencesLabelStyle"))
        ThemeStyles::apply(*style, *label);
    label->setEnabledColor(QColor(kEnabledColor));
    label->setDisabledColor(QColor(kDisabledColor));
    return label;
}
