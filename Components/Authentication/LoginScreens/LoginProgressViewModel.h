// The progress page of the login window: "Setting up your drive..." while a finished login becomes a
// drive. When the drive operation fails the page says so and offers to close the window, so that it
// never waits for good.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

// Implemented by the login window's renderer. Queue: main.
class LoginProgressFlowDelegate {
public:
    virtual ~LoginProgressFlowDelegate() = default;
    virtual void closeLogin() = 0;
};

// Owned by its view (std::shared_ptr). Queue: main.
class LoginProgressViewModel final {
public:
    // "com.orvane.login.errors.driveSetupFailed" of the "Login" table.
    static std::string driveSetupFailedText();

    LoginProgressViewModel(std::string message, std::optional<std::string> failure,
                           std::weak_ptr<LoginProgressFlowDelegate> flowDelegate);

    const std::string& message() const { return m_message; }
    // The failure shown under the message; none while the drive is being set up.
    const std::optional<std::string>& failure() const { return m_failure; }
    bool isWorking() const { return !m_failure; }
    void closeLogin();

private:
    const std::string m_message;
    const std::optional<std::string> m_failure;
    std::weak_ptr<LoginProgressFlowDelegate> m_flowDelegate;
};
