// The state every login form shares: the error shown under its field and whether a request runs, each
// with the handler its view installs. A view installs both when it loads and applies the current values.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Components/Authentication/Model/Username.h"
#include "Platform/Error.h"

// Queue: main.
class LoginFormViewModel {
public:
    using ErrorHandler = std::function<void(const std::optional<Error>&)>;
    using LoadingHandler = std::function<void(bool)>;
    using Completion = std::function<void(std::optional<Error>)>;

    virtual ~LoginFormViewModel() = default;

    void setErrorHandler(ErrorHandler handler) { m_errorHandler = std::move(handler); }
    void setLoadingHandler(LoadingHandler handler) { m_loadingHandler = std::move(handler); }
    const std::optional<Error>& error() const { return m_error; }
    bool isLoading() const { return m_isLoading; }
    // The error's text as the error label shows it ("" without an error).
    std::string errorText() const { return m_error ? m_error->localizedDescription() : std::string(); }

    // The text of a plain or e-mail name; "" for a name single sign-on provides, or none.
    static std::string usernameText(const std::optional<Username>& username)
    {
        return username && username->kind != Username::Kind::ssoProvided ? username->text : std::string();
    }

protected:
    explicit LoginFormViewModel(std::optional<Error> error) : m_error(std::move(error)) {}
    void setError(std::optional<Error> error)
    {
        m_error = std::move(error);
        if (m_errorHandler)
            m_errorHandler(m_error);
    }
    void setLoading(bool loading)
    {
        m_isLoading = loading;
        if (m_loadingHandler)
            m_loadingHandler(loading);
    }
    // Loading until the completion; its error, when it brings one, is shown. Holds nothing of the view
    // model but a weak reference (the caller passes it).
    template <typename Self>
    static Completion loadingCompletion(std::weak_ptr<Self> weak)
    {
        return [weak](std::optional<Error> error) {
            auto alive = weak.lock();
            if (!alive)
                return;
            LoginFormViewModel& self = *alive;
            self.setLoading(false);
            if (error)
                self.setError(std::move(error));
        };
    }

private:
    ErrorHandler m_errorHandler;
    LoadingHandler m_loadingHandler;
    std::optional<Error> m_error;
    bool m_isLoading = false;
};
