// Accessibility identifiers of the widgets ("Owner-Element"): the object name, which tests find widgets
// by, and the accessible name, which assistive tools read.
#pragma once

#include <string>

#include <QWidget>

class AccessibilityIdentifier {
public:
    static void set(QWidget& widget, const std::string& identifier)
    {
        auto text = QString::fromStdString(identifier);
        widget.setObjectName(text);
        widget.setAccessibleName(text);
    }
    // "Owner-Element".
    static std::string make(const std::string& owner, const std::string& element) { return owner + "-" + element; }
};
