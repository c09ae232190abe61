/*
 * Hands the reset request and the cancel to the login window's delegate, keeping the form loading
 * from the request until its completion runs.
 */
#include "Components/Authentication/LoginScreens/ForgotPasswordViewModel.h"

ForgotPasswordViewModel::ForgotPasswordViewModel(std::optional<Username> username, std::string domainName,
                                                 std::string domainUrl, std::weak_ptr<ForgotPasswordFlowDelegate> flowDelegate)
    : LoginFormViewModel(std::nullopt), m_username(std::move(username)), m_domainName(std::move(domainName)),
      m_domainUrl(std::move(domainUrl)), m_flowDelegate(std::move(flowDelegate))
{
}

void ForgotPasswordViewModel::sendResetEmail()
{
    if (isLoading())
        return;
    // Set before the delegate is called: a completion that runs at once then still leaves loading
    // off.
    setLoading(true);
    if (auto delegate = m_flowDelegate.lock())
        delegate->sendResetEmail(loadingCompletion(weak_from_this()));
}

void ForgotPasswordViewModel::cancel()
{
    if (auto delegate = m_flowDelegate.lock())
        delegate->cancelPasswordReset();
}
