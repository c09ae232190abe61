// The face of the options dropdowns: the current option's title and a caret, in a bordered box that
// dims when disabled. Its look comes from a pair of styles that a screen may replace (the co-editing
// dialog's face is blue with a white caret).
#pragma once

#include <functional>

#include <QWidget>

#include "UI/Kit/Dropdown/DropdownFace.h"
#include "UI/Kit/Dropdown/DropdownOption.h"
#include "UI/Kit/Views/NamedImage.h"

class QLabel;
class OptionsDropdownFace;

// Value type: what styles the face itself and what styles its label.
struct OptionsDropdownFaceStyles {
    std::function<void(OptionsDropdownFace&)> faceStyle;
    std::function<void(QLabel&)> labelStyle;
};

// Main queue only.
class OptionsDropdownFace final : public QWidget, public DropdownFace<DropdownOptionItem> {
public:
    using StyleGetter = std::function<OptionsDropdownFaceStyles(const Theme&)>;

    static constexpr int kLabelLeading = 10;
    static constexpr int kCaretTrailing = 9;
    static constexpr int kBetweenLabelAndCaret = 4;
    static constexpr QSize kCaretSize = NamedImage::kDropdownCaretSize;
    // The images of the caret: the grey one of the bordered face and the white one of the blue face.
    static constexpr const char* kCaretImage = NamedImage::kDropdownCaretImage;
    static constexpr const char* kPopupCaretImage = "popup_dropdown_caret_ic";

    // The theme's two looks of the face: bordered in the input fields' grey on white, at half strength
    // while disabled; and the co-editing dialog's, white on the action blue with the white caret.
    static OptionsDropdownFaceStyles optionsDropdownFaceStyle(const Theme& theme);
    static OptionsDropdownFaceStyles collaborationDropdownFaceStyle(const Theme& theme);

    explicit OptionsDropdownFace(QWidget* parent = nullptr);

    // Whether a new choice replaces the label's text (true at first).
    void setAutoUpdateLabelText(bool autoUpdate) { m_autoUpdateLabelText = autoUpdate; }
    // Where the face's styles come from (the options look at first); read at each theme application.
    void setStyleGetter(StyleGetter getter) { m_styleGetter = std::move(getter); }
    QLabel& label() const { return *m_label; }
    QLabel& caretImageView() const { return *m_caretImageView; }

    bool isFaceEnabled() const override { return m_isEnabled; }
    void setFaceEnabled(bool enabled) override { m_isEnabled = enabled; }
    void update(const DropdownOptionItem& option) override;
    void applyTheme(const Theme& theme) override;
    void setAccessibility(const std::string& identifier) override;

private:
    // Set once in the constructor; children.
    QLabel* m_label;
    QLabel* m_caretImageView;
    // Main queue only.
    bool m_isEnabled = true;
    bool m_autoUpdateLabelText = true;
    StyleGetter m_styleGetter = &OptionsDropdownFace::optionsDropdownFaceStyle;
};
