// The labels of the Preferences page's groups: two-state text fields in the theme's preferences label
// style, dark while their control can be used and in the disabled text colour while it cannot.
#pragma once

#include <string>

class QWidget;
class TwoStateTextField;

class PreferencesLabel {
public:
    PreferencesLabel() = delete;
    // A new label with the text and accessibility identifier (none: empty), owned by the parent.
    static TwoStateTextField* make(const std::string& text, const char* identifier, QWidget* parent);
};
