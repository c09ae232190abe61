// The face of a search filter dropdown: the chosen value's title (cut at its end when too long) and a
// small caret, which a disabled face hides.
#pragma once

#include <QSize>
#include <QWidget>

#include "Components/Search/SearchFilter.h"
#include "UI/Kit/Dropdown/DropdownFace.h"
#include "UI/Kit/Views/NamedImage.h"

class QLabel;

// Main queue only.
class SearchFilterDropdownFace final : public QWidget, public DropdownFace<SearchFilterPtr> {
public:
    // The dropdowns' caret image and its size.
    static constexpr const char* kCaretImage = NamedImage::kDropdownCaretImage;
    static constexpr QSize kCaretSize = NamedImage::kDropdownCaretSize;

    explicit SearchFilterDropdownFace(QWidget* parent = nullptr);

    QLabel& filterNameLabel() const { return *m_filterNameLabel; }
    QLabel& caretImageView() const { return *m_caretImageView; }
    bool isFaceEnabled() const override { return m_isEnabled; }
    void setFaceEnabled(bool enabled) override;
    void update(const SearchFilterPtr& filter) override;
    void applyTheme(const Theme& theme) override;
    void setAccessibility(const std::string& identifier) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTitle();

    // Set once in the constructor; children.
    QLabel* m_filterNameLabel;
    QLabel* m_caretImageView;
    // Main queue only.
    QString m_title;
    bool m_isEnabled = true;
};
