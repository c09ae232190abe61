// The face of the language dropdown: a globe, the chosen language's own name and a caret, 192 wide.
#pragma once

#include <QWidget>

#include "Components/LanguageSettings/DKLanguageSettings.h"
#include "UI/Kit/Dropdown/DropdownFace.h"
#include "UI/Kit/Views/NamedImage.h"

class QLabel;

// Main queue only.
class LanguageDropdownFace final : public QWidget, public DropdownFace<Language> {
public:
    static constexpr int kWidth = 192;
    static constexpr QSize kGlobeSize{12, 14};
    static constexpr QSize kCaretSize = NamedImage::kDropdownCaretSize;
    static constexpr const char* kGlobeImage = "dropdown_globe_ic";
    static constexpr const char* kCaretImage = NamedImage::kDropdownCaretImage;

    explicit LanguageDropdownFace(QWidget* parent = nullptr);

    QLabel& label() const { return *m_label; }
    QLabel& globeImageView() const { return *m_globeImageView; }
    QLabel& caretImageView() const { return *m_caretImageView; }
    bool isFaceEnabled() const override { return m_isEnabled; }
    void setFaceEnabled(bool enabled) override { m_isEnabled = enabled; }
    void update(const Language& language) override;
    void applyTheme(const Theme& theme) override;
    void setAccessibility(const std::string& identifier) override;

private:
    // Set once in the constructor; children.
    QLabel* m_label;
    QLabel* m_caretImageView;
    QLabel* m_globeImageView;
    // Main queue only.
    bool m_isEnabled = true;
};
