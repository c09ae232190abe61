/*
 * Keeps the typed password and sends it to the delegate when the user continues. Errors and the
 * loading flag go through the base class, which tells the view's handlers about each change.
 */
#include "Components/Authentication/LoginScreens/PasswordViewModel.h"

#include "Components/Authentication/Strings/LoginStrings.h"

Error PasswordViewModel::validationError(ValidationError error)
{
    // One text serves as both message and localized description, the latter being what errorText()
    // asks for.
    std::string text = LoginStrings::invalidPassword();
    return Error::make(kValidationErrorDomain, static_cast<int>(error), text, {{Error::kLocalizedDescriptionKey, text}});
}

PasswordViewModel::PasswordViewModel(std::optional<Username> username, std::string domainName, std::string domainUrl,
                                     bool allowsRestarting, std::optional<Error> error,
                                     std::weak_ptr<PasswordFlowDelegate> flowDelegate)
    : LoginFormViewModel(std::move(error)), m_username(std::move(username)), m_domainName(std::move(domainName)),
      m_domainUrl(std::move(domainUrl)), m_allowsRestarting(allowsRestarting), m_flowDelegate(std::move(flowDelegate))
{
}

void PasswordViewModel::updatePassword(const std::string& password)
{
    setError(std::nullopt);
    m_password = password;
}

void PasswordViewModel::continueLogin()
{
    if (isLoading())
        return;
    // Checked before loading starts, so a refused attempt leaves the form idle. Only zero length
    // is refused: a single space is sent.
    if (m_password.empty())
        return setError(validationError(ValidationError::invalidPassword));
    // Loading must be on before the delegate runs, since its completion switches it off and may
    // come at once.
    setLoading(true);
    if (auto delegate = m_flowDelegate.lock())
        delegate->continueLoginWithPassword(m_password, loadingCompletion(weak_from_this()));
}

void PasswordViewModel::forgotPassword()
{
    if (auto delegate = m_flowDelegate.lock())
        delegate->forgotPassword();
}

void PasswordViewModel::openPrivacyPolicy(const std::string& url)
{
    if (auto delegate = m_flowDelegate.lock())
        delegate->open(url);
}

void PasswordViewModel::startOver()
{
    if (auto delegate = m_flowDelegate.lock())
        delegate->startOver();
}
