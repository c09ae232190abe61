/*
 * Carries the progress page's message and optional failure, both fixed at construction, and passes
 * the closing on to the delegate.
 */
#include "Components/Authentication/LoginScreens/LoginProgressViewModel.h"

#include "Components/Authentication/Strings/LoginStrings.h"
#include "Platform/Localization/LocalizedStrings.h"

std::string LoginProgressViewModel::driveSetupFailedText()
{
    return localizedString(LoginStrings::kTable, "com.orvane.login.errors.driveSetupFailed",
                           "Your drive could not be set up. Please close this window and try again.");
}

// Any failure given here, even an empty string, makes isWorking() false for this object's whole
// life; showing a later failure takes a new view model.
LoginProgressViewModel::LoginProgressViewModel(std::string message, std::optional<std::string> failure,
                                               std::weak_ptr<LoginProgressFlowDelegate> flowDelegate)
    : m_message(std::move(message)), m_failure(std::move(failure)), m_flowDelegate(std::move(flowDelegate))
{
}

void LoginProgressViewModel::closeLogin()
{
    if (auto delegate = m_flowDelegate.lock())
        delegate->closeLogin();
}
