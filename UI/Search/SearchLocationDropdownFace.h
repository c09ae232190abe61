// The face of the search location dropdown: the chosen drive's name and a caret.
#pragma once

#include <QWidget>

#include "Components/Search/SearchLocation.h"
#include "UI/Kit/Dropdown/DropdownFace.h"

class QLabel;

// Main queue only.
class SearchLocationDropdownFace final : public QWidget, public DropdownFace<SearchLocation> {
public:
    explicit SearchLocationDropdownFace(QWidget* parent = nullptr);

    QLabel& driveNameLabel() const { return *m_driveNameLabel; }
    QLabel& caretImageView() const { return *m_caretImageView; }
    bool isFaceEnabled() const override { return m_isEnabled; }
    void setFaceEnabled(bool enabled) override;
    void update(const SearchLocation& location) override;
    void applyTheme(const Theme& theme) override;
    void setAccessibility(const std::string& identifier) override;

private:
    // Set once in the constructor; children.
    QLabel* m_driveNameLabel;
    QLabel* m_caretImageView;
    // Main queue only.
    bool m_isEnabled = true;
};
