// Small helpers the login pages share: Qt text from UTF-8, the privacy-policy address, and the error
// area's pattern (shown with the error's text and the field's error look, hidden otherwise).
#pragma once

#include <optional>
#include <string>

#include <QString>

#include "Platform/Error.h"

class QLabel;
class QLineEdit;

namespace loginpages {
inline QString qt(const std::string& text) { return QString::fromStdString(text); }
// "https://" + the company's web host (the "ORVANE_WEB_HOST" setting, default "www.orvane.com") +
// "/corp/privacy_policy.html".
std::string privacyPolicyURL();
void showError(QLabel& errorLabel, QLineEdit* field, const std::optional<Error>& error);
}  // namespace loginpages
