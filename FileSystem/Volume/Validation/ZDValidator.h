// One node of a validator chain: a check of an object, the test that stops the chain at a result, and
// the node after it. Running a node runs the checks from it on, each over the object given, until the
// head's break test accepts a result; the last result is the answer.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

// Thread-safe: nodes are appended only while the owner builds the chain; validate() may run on many
// threads (`next` is atomic).
template <typename Result>
class ZDValidator : public std::enable_shared_from_this<ZDValidator<Result>> {
public:
    using Validation = std::function<Result(const std::string& object)>;
    using BreakTest = std::function<bool(const Result& result)>;

    ZDValidator(Validation validator, BreakTest breakValidation)
        : m_validator(std::move(validator)), m_breakValidation(std::move(breakValidation))
    {
    }

    // Appends `node` after the last node reachable from this one and answers it; none: nothing.
    std::shared_ptr<ZDValidator> chain(std::shared_ptr<ZDValidator> node)
    {
        if (!node)
            return nullptr;
        ZDValidator* last = this;
        while (auto following = last->next())
            last = following.get();
        last->m_next.store(node);
        return node;
    }

    Result validate(const std::string& object) const
    {
        Result result{};
        for (const ZDValidator* node = this; node;) {
            result = node->m_validator ? node->m_validator(object) : Result{};
            // The head's test decides for every node (chains use one test throughout).
            if (m_breakValidation && m_breakValidation(result))
                return result;
            auto following = node->next();
            node = following.get();
            if (!node)
                break;
        }
        return result;
    }

    std::shared_ptr<ZDValidator> next() const { return m_next.load(); }

private:
    // Set once in the constructor.
    const Validation m_validator;
    const BreakTest m_breakValidation;
    std::atomic<std::shared_ptr<ZDValidator>> m_next;
};
