// The proxy settings of the Preferences page: "Set up proxy manually" with the web proxy's address and
// port, and "Proxy server requires password" with user name and password. Turning a switch off keeps the
// typed values (they are saved with it); the page's Save validates them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "UI/Settings/PreferencesGroup.h"

class QCheckBox;
class QLineEdit;
class TwoStateTextField;

// Main queue only.
class ProxyPreferencesGroup final : public PreferencesGroup {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "ProxyPreferencesGroup"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<PreferencesViewModel>, PreferencesGroupsContainer&, QWidget*)>;
    ProxyPreferencesGroup(std::shared_ptr<PreferencesViewModel> viewModel, PreferencesGroupsContainer& container, QWidget* parent);
    void update() override;
    std::vector<QWidget*> keyViews() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void switchChanged();
    void updateViewModel();

    // Set once in the constructor.
    QCheckBox* m_setupProxy;
    QWidget* m_form;
    QLineEdit* m_address;
    QLineEdit* m_port;
    QCheckBox* m_useAuthentication;
    TwoStateTextField* m_setupProxyLabel;
    TwoStateTextField* m_requiresPasswordLabel;
    TwoStateTextField* m_usernameLabel;
    TwoStateTextField* m_passwordLabel;
    QLineEdit* m_username;
    QLineEdit* m_password;
};
