// A popover tooltip's content: a title line (hidden without a title) over a description, on the dark
// tooltip body, 199 pixels wide. A clickable one shows the pointing hand and answers a click.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "UI/Kit/Tooltips/PopoverTooltipProperties.h"

class QLabel;
class QVBoxLayout;
class PopoverTooltipView;

// Main queue only.
class PopoverTooltipViewController : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "PopoverTooltipViewController"; }
    static constexpr const char* kOwner = "PopoverTooltip";
    static constexpr int kContentWidth = 199;
    static constexpr int kTitleHeight = 34;     // the title line, when there is a title
    static constexpr int kDescriptionTop = 5;   // the description's distance below the title line

    explicit PopoverTooltipViewController(QWidget* parent = nullptr);

    // Takes the texts, the clickability and the click action of the properties.
    void apply(const PopoverTooltipProperties& properties);
    // Closes the window showing the tooltip, then tells onClose.
    void closeAction();
    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }

    PopoverTooltipView& contentView() const { return *m_contentView; }
    QLabel& titleLabel() const { return *m_titleLabel; }
    QLabel& descriptionLabel() const { return *m_descriptionLabel; }
    bool isClickable() const { return m_isClickable; }
    // The title line's height and the description's distance below it (both 0 without a title).
    int titleHeight() const;
    int descriptionTop() const;

private:
    void updateTitle();

    // Set once in the constructor; children.
    PopoverTooltipView* m_contentView;
    QLabel* m_titleLabel;
    QLabel* m_descriptionLabel;
    QVBoxLayout* m_layout;
    // Main queue only.
    bool m_isClickable = false;
    std::function<void()> m_onMouseDown;
    std::function<void()> m_onClose;
    std::optional<std::string> m_tooltipTitle;
    std::string m_tooltipDescription;
};
