// The progress dialog of the windows' dialog centre: a message over a spinning indicator while a long
// step runs (preparing the support logs, for one). Its opener dismisses it when the step is done.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

class QLabel;
class SpinnerView;
class Theme;
class ThemeProvider;
class ThemeToken;

// Main queue only.
class ProgressDialog final : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "ProgressDialog"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(const std::string& message, QWidget* parent)>;
    // The message label answers to the confirmation dialog's message name.
    static constexpr const char* kMessageIdentifier = "ConfirmationDialog-Message";

    // The indicator spins from the start until the dialog goes; the theme is observed as long as it lives.
    ProgressDialog(const std::string& message, QWidget* parent = nullptr,
                   std::shared_ptr<ThemeProvider> themeProvider = nullptr);
    ~ProgressDialog() override;

    const std::string& message() const { return m_message; }
    QLabel& messageLabel() const { return *m_messageLabel; }
    SpinnerView& progressIndicatorView() const { return *m_progressIndicatorView; }

private:
    void applyTheme(const Theme& theme);

    // Set once in the constructor.
    const std::string m_message;
    QLabel* m_messageLabel;                  // a child
    SpinnerView* m_progressIndicatorView;    // a child
    const std::shared_ptr<QPointer<ProgressDialog>> m_themeOwner;
    const std::shared_ptr<ThemeProvider> m_themeProvider;
    std::unique_ptr<ThemeToken> m_themeToken;
};
