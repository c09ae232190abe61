/*
 * Builds the privacy-policy address from an environment setting and switches an error label and
 * its field's look together.
 */
#include "UI/Login/LoginPageTexts.h"

#include <cstdlib>

#include <QLabel>
#include <QLineEdit>

#include "UI/Login/LoginStyles.h"

namespace loginpages {
std::string privacyPolicyURL()
{
    // An empty variable counts as unset: both give the default host.
    const char* host = std::getenv("ORVANE_WEB_HOST");
    return std::string("https://") + (host && *host ? host : "www.orvane.com") + "/corp/privacy_policy.html";
}

void showError(QLabel& errorLabel, QLineEdit* field, const std::optional<Error>& error)
{
    errorLabel.setVisible(error.has_value());
    errorLabel.setText(error ? qt(error->localizedDescription()) : QString());
    // A null field means that just the label changes.
    if (field)
        LoginStyles::textField(*field, error.has_value());
}
}  // namespace loginpages
