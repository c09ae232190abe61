// The face of the options dropdowns: the current option's title and a caret, in a bordered box that
// dims when disabled.
#pragma once

#include <QWidget>

#include "UI/Kit/Dropdown/DropdownFace.h"
#include "UI/Kit/Dropdown/DropdownOption.h"

class QLabel;

// Main queue only.
class OptionsDropdownFace final : public QWidget, public DropdownFace<DropdownOptionItem> {
public:
    static constexpr int kLabelLeading = 10;
    static constexpr int kCaretTrailing = 9;
    static constexpr int kBetweenLabelAndCaret = 4;

    explicit OptionsDropdownFace(QWidget* parent = nullptr);

    // Whether a new choice replaces the label's text (true at first).
    void setAutoUpdateLabelText(bool autoUpdate) { m_autoUpdateLabelText = autoUpdate; }
    QLabel& label() const { return *m_label; }

    bool isFaceEnabled() const override { return m_isEnabled; }
    void setFaceEnabled(bool enabled) override { m_isEnabled = enabled; }
    void update(const DropdownOptionItem& option) override;
    void applyTheme(const Theme& theme) override;
    void setAccessibility(const std::string& identifier) override;

private:
    // Set once in the constructor; children.
    QLabel* m_label;
    QLabel* m_caret;
    // Main queue only.
    bool m_isEnabled = true;
    bool m_autoUpdateLabelText = true;
};
