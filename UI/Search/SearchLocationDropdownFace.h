// The face of the search location dropdown: the connection icon of the chosen drive (the folder icon for
// a folder inside it), the drive's or the folder's name, and a caret.
#pragma once

#include <QColor>
#include <QWidget>

#include "Components/Search/SearchLocation.h"
#include "UI/Kit/Dropdown/DropdownFace.h"
#include "UI/Kit/Views/ConnectionStateIcon.h"
#include "UI/Kit/Views/NamedImage.h"

class QLabel;

// Main queue only.
class SearchLocationDropdownFace final : public QWidget, public DropdownFace<SearchLocation> {
public:
    static constexpr QSize kStatusImageSize = ConnectionStateIcon::kSize;
    // The dropdowns' caret, drawn in the name's blue; its shape stands kCaretInset inside the image's
    // left and right edges.
    static constexpr const char* kCaretImage = NamedImage::kDropdownCaretImage;
    static constexpr QSize kCaretSize = NamedImage::kDropdownCaretSize;
    static constexpr int kCaretInset = 1;
    static inline const QColor kCaretColor{0x0a, 0x6e, 0xd1};

    explicit SearchLocationDropdownFace(QWidget* parent = nullptr);

    QLabel& driveNameLabel() const { return *m_driveNameLabel; }
    QLabel& caretImageView() const { return *m_caretImageView; }
    QLabel& statusImageView() const { return *m_statusImageView; }
    bool isFaceEnabled() const override { return m_isEnabled; }
    void setFaceEnabled(bool enabled) override;
    void update(const SearchLocation& location) override;
    void applyTheme(const Theme& theme) override;
    void setAccessibility(const std::string& identifier) override;

private:
    // Set once in the constructor; children.
    QLabel* m_driveNameLabel;
    QLabel* m_caretImageView;
    QLabel* m_statusImageView;
    // Main queue only.
    bool m_isEnabled = true;
};
