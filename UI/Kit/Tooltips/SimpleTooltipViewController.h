// A hover tooltip of one plain line (a full modification date, a skip reason), styled by the theme's
// tooltip text style and restyled when the theme changes while it shows.
#pragma once

#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

class QLabel;
class Theme;
class ThemeProvider;
class ThemeToken;

// Main queue only.
class SimpleTooltipViewController final : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "SimpleTooltipViewController"; }
    static constexpr const char* kAccessibilityIdentifier = "SimpleTooltip";

    explicit SimpleTooltipViewController(QWidget* parent = nullptr);
    ~SimpleTooltipViewController() override;

    // Observes the provider's theme from now on (none: keeps its look).
    void setThemeProvider(std::shared_ptr<ThemeProvider> themeProvider);
    // The line; the label follows at once.
    void setText(const std::string& text);
    const std::string& text() const { return m_text; }
    QLabel& label() const { return *m_label; }

private:
    void applyTheme(const Theme& theme);

    // Set once in the constructor.
    QLabel* m_label;  // a child
    const std::shared_ptr<QPointer<SimpleTooltipViewController>> m_themeOwner;
    // Main queue only.
    std::string m_text;
    std::shared_ptr<ThemeProvider> m_themeProvider;
    std::unique_ptr<ThemeToken> m_themeToken;
};
