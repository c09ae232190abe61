#include "UI/Login/TwoFactorAuthenticationViewController.h"

#include <QPointer>
#include <QSslCertificate>
#include <QWebEngineCertificateError>
#include <QVBoxLayout>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include "Common/Logger/Logger.h"
#include "Modules/Networking/APIClient/BackendProvider/DKBackendProvider.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/ProgressIndicators.h"

TwoFactorAuthenticationViewController::TwoFactorAuthenticationViewController(
    std::shared_ptr<TwoFactorAuthenticationViewModel> viewModel, QWidget* parent)
    : LoginBaseViewController(parent), m_viewModel(std::move(viewModel))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_progressIndicatorView = new SpinnerView(this);
    m_progressIndicatorView->setFixedSize(32, 32);
    layout->addWidget(m_progressIndicatorView, 0, Qt::AlignCenter);
    m_webview = new QWebEngineView(this);
    AccessibilityIdentifier::set(*m_webview, "TwoFactorAuthenticationView-WebView");
    layout->addWidget(m_webview, 1);
    m_progressIndicatorView->hide();
}

void TwoFactorAuthenticationViewController::didLoad()
{
    QPointer<TwoFactorAuthenticationViewController> weak = this;
    m_viewModel->setLoadInProgressHandler([weak](bool inProgress) {
        if (weak)
            weak->showLoadInProgress(inProgress);
    });
    // The page's load and address signals reach us queued, from the event loop: run inside the web engine's
    // own call, our handlers would have the engine's library on their stack, and the leak check (which
    // skips that library's leaks, scripts/lsan.supp) would skip theirs too.
    connect(m_webview->page(), &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            return m_viewModel->didStartProvisionalNavigation();
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            m_finishedLoading = true;
            return m_viewModel->didFinishNavigation(info.url().toString().toStdString());
        case QWebEngineLoadingInfo::LoadFailedStatus: {
            m_finishedLoading = true;
            std::string text = info.errorString().toStdString();
            Logger::sharedLogger()->error("Two-factor page did not load",
                                          {{"error", text}, {"code", info.errorCode()}, {"host", info.url().host().toStdString()}});
            return m_viewModel->didFailNavigation(
                Error::make("TwoFactorAuthenticationView", info.errorCode(), text, {{Error::kLocalizedDescriptionKey, text}}));
        }
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            return;
        }
    }, Qt::QueuedConnection);
    // The page is trusted as the service's requests are: the system's authorities, plus the certificates
    // of the additional trust file when one is set. Any other certificate error fails the load. The answer
    // is due within the engine's call, so this handler runs there; it keeps nothing beyond its own values.
    connect(m_webview->page(), &QWebEnginePage::certificateError, this, [](QWebEngineCertificateError error) {
        auto trustedFile = DKBackendProvider::trustedCertificatesFromEnvironment();
        if (trustedFile.empty())
            return error.rejectCertificate();
        auto trusted = QSslCertificate::fromPath(QString::fromStdString(trustedFile.string()));
        for (const auto& presented : error.certificateChain())
            if (trusted.contains(presented))
                return error.acceptCertificate();
        error.rejectCertificate();
    });
    connect(m_webview, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
        if (!url.isEmpty())
            m_viewModel->handleNavigation(url.toString().toStdString());
    }, Qt::QueuedConnection);
    m_viewModel->loadPage(*this);
}

void TwoFactorAuthenticationViewController::load(const URLRequest& request, const std::optional<std::string>& documentEndScript)
{
    if (documentEndScript) {
        QWebEngineScript script;
        script.setSourceCode(QString::fromStdString(*documentEndScript));
        script.setInjectionPoint(QWebEngineScript::DocumentReady);
        script.setRunsOnSubFrames(false);
        script.setWorldId(QWebEngineScript::MainWorld);
        m_webview->page()->scripts().insert(script);
    }
    QWebEngineHttpRequest pageRequest(QUrl(QString::fromStdString(request.url)),
                                      request.httpMethod == "POST" ? QWebEngineHttpRequest::Post : QWebEngineHttpRequest::Get);
    for (const auto& [name, value] : request.headers.fields())
        pageRequest.setHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    if (request.httpBody)
        pageRequest.setPostData(QByteArray::fromStdString(*request.httpBody));
    m_webview->load(pageRequest);
}

void TwoFactorAuthenticationViewController::showLoadInProgress(bool inProgress)
{
    m_webview->setVisible(!inProgress);
    m_progressIndicatorView->setVisible(inProgress);
    if (inProgress)
        m_progressIndicatorView->startAnimation();
    else
        m_progressIndicatorView->stopAnimation();
}
