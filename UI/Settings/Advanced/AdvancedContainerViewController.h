// The content of a drive's advanced window: the title "Advanced" over a container in which one page
// controller (the tab bar of the drive's pages) is embedded, at the size it is configured with.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

class QLabel;
class Theme;
class ThemeProvider;
class ThemeToken;

// Main queue only.
class AdvancedContainerViewController final : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "AdvancedContainerViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(QWidget* parent)>;

    explicit AdvancedContainerViewController(QWidget* parent = nullptr);
    ~AdvancedContainerViewController() override;

    // Keeps the provider (observing its theme from the first showing on) and takes the size.
    void configure(std::shared_ptr<ThemeProvider> themeProvider, int width, int height);
    // Lays the page out in the container, filling it, in place of the page embedded before (which its
    // owner keeps); the container takes the page as its child.
    void embed(QWidget* page);

    QLabel& titleLabel() const { return *m_titleLabel; }
    QWidget& containerView() const { return *m_containerView; }
    QWidget* contentViewController() const { return m_contentViewController.data(); }
    bool isObservingTheme() const { return m_themeToken != nullptr; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Observes the provider's theme once (from the first showing on).
    void observeTheme();
    void applyTheme(const Theme& theme);

    // Set once in the constructor; children.
    QLabel* m_titleLabel;
    QWidget* m_containerView;
    const std::shared_ptr<QPointer<AdvancedContainerViewController>> m_themeOwner;
    // Main queue only.
    std::shared_ptr<ThemeProvider> m_themeProvider;
    std::unique_ptr<ThemeToken> m_themeToken;
    QPointer<QWidget> m_contentViewController;
};
