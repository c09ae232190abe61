/*
 * Keeps the name typed on the first login page and hands it to the flow delegate, with the loading
 * flag raised first so that a repeated submit is ignored.
 */
#include "Components/Authentication/LoginScreens/UsernameOrEmailViewModel.h"

// Without an earlier name the page starts from an empty plain one, so username() has a value to
// return.
UsernameOrEmailViewModel::UsernameOrEmailViewModel(std::optional<Username> username, std::optional<Error> error,
                                                   std::weak_ptr<UsernameOrEmailFlowDelegate> flowDelegate)
    : LoginFormViewModel(std::move(error)), m_username(username.value_or(Username::plain(""))),
      m_flowDelegate(std::move(flowDelegate))
{
}

void UsernameOrEmailViewModel::updateUsername(const std::string& text)
{
    setError(std::nullopt);
    m_username = Username::fromText(text);
}

void UsernameOrEmailViewModel::continueLogin()
{
    if (isLoading())
        return;
    setLoading(true);
    if (auto delegate = m_flowDelegate.lock())
        delegate->continueLoginWithUsername(m_username, loadingCompletion(weak_from_this()));
}

void UsernameOrEmailViewModel::openPrivacyPolicy(const std::string& url)
{
    if (auto delegate = m_flowDelegate.lock())
        delegate->open(url);
}
