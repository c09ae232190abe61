// One link of a login's chain: looks at the context, may change it, then either passes it on with next()
// or ends the run with completion(step, error). Either may be called after an asynchronous request, from
// any thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Components/Authentication/Model/LoginContext.h"
#include "Platform/Error.h"

class LoginStepHandler {
public:
    using Next = std::function<void()>;
    using Completion = std::function<void(std::optional<LoginStep> step, std::optional<Error> error)>;

    virtual ~LoginStepHandler() = default;
    // Calls exactly one of `next` and `completion`, exactly once.
    virtual void handle(const LoginContextPtr& context, Next next, Completion completion) = 0;
};

using LoginStepHandlerPtr = std::shared_ptr<LoginStepHandler>;
using ContextPredicate = std::function<bool(const LoginContext&)>;
