// The two-factor page: the service's verification page in an embedded web view, a spinner while it
// loads. The only file that knows the web engine; everything the page decides is the view model's.
#pragma once

#include <memory>

#include "Components/Authentication/LoginScreens/TwoFactorAuthenticationViewModel.h"
#include "UI/Login/LoginBaseViewController.h"

class QWebEngineView;
class SpinnerView;

class TwoFactorAuthenticationViewController : public LoginBaseViewController, public TwoFactorAuthenticationPage {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "TwoFactorAuthenticationViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(std::shared_ptr<TwoFactorAuthenticationViewModel> viewModel)>;
    TwoFactorAuthenticationViewController(std::shared_ptr<TwoFactorAuthenticationViewModel> viewModel, QWidget* parent = nullptr);

    // TwoFactorAuthenticationPage
    void load(const URLRequest& request, const std::optional<std::string>& documentEndScript) override;

    // Whether a load of the page ended (shown, or failed) since the page was asked for.
    bool hasFinishedLoading() const { return m_finishedLoading; }

private:
    void didLoad() override;
    void showLoadInProgress(bool inProgress);

    std::shared_ptr<TwoFactorAuthenticationViewModel> m_viewModel;
    SpinnerView* m_progressIndicatorView;
    QWebEngineView* m_webview;
    bool m_finishedLoading = false;
};
