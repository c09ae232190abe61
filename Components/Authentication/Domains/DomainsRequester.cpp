// Domain lookup across the sign-in services.
#include "Components/Authentication/Domains/DomainsRequester.h"

#include "Modules/Networking/APIClient/BackendService/Requests/SignInRequests.h"
#include "Platform/Dispatch/DispatchGroup.h"

namespace {
// The results of one lookup; touched only on the lookup's serial queue.
struct LookupState {
    // Domains of the successful replies, in the order the replies arrive; nothing removes
    // duplicates when two backends name the same domain.
    std::vector<Domain> domains;
    // A later failure overwrites an earlier one, so with several failing backends the caller gets
    // the last error applied.
    std::optional<DomainsError> error;
};
}  // namespace

DomainsRequester::DomainsRequester(std::string deviceId, std::vector<std::shared_ptr<OVBackendService>> backends)
    : m_deviceId(std::move(deviceId)), m_backends(std::move(backends))
{
}

std::expected<std::vector<Domain>, DomainsError> DomainsRequester::domainsFromReply(const nlohmann::json& reply)
{
    // On a reply that is not a JSON object, find returns end(), so null or an array also gives an
    // empty list instead of an exception.
    auto list = reply.find("domains");
    if (list == reply.end() || !list->is_array())
        return std::vector<Domain>{};
    // One element that is not an object empties the whole result: ["x", {...}] gives no domains,
    // not one domain and not a parsing error. Only lists made entirely of objects reach
    // decodeList, whose failures do become parsing errors.
    for (const auto& element : *list)
        if (!element.is_object())
            return std::vector<Domain>{};
    auto domains = Domain::decodeList(*list);
    if (!domains)
        return std::unexpected(DomainsError{.kind = DomainsError::Kind::parsing, .error = domains.error()});
    return std::move(*domains);
}

void DomainsRequester::domains(const std::string& email, Completion completion)
{
    auto state = std::make_shared<LookupState>();
    auto group = DispatchGroup::create();
    auto queue = DispatchQueue::createSerial("DomainsRequester.domains");
    // Shared by the success and failure callbacks of each backend. Its copies keep the state,
    // group and queue alive after domains() has returned.
    auto apply = [state, group, queue](std::expected<std::vector<Domain>, DomainsError> result) {
        queue->sync([&] {
            if (result)
                state->domains.insert(state->domains.end(), result->begin(), result->end());
            else
                state->error = result.error();
        });
        // Leaves only after the result is merged; leaving earlier could let the notification read
        // the state before this reply is in it.
        group->leave();
    };
    for (const auto& backend : m_backends) {
        // Entered before the request starts, so that a reply arriving at once cannot leave a group
        // it has not entered.
        group->enter();
        backend->jsonMetadata(
            std::make_shared<AssociatedDomainsRequest>(m_deviceId, email),
            [apply](nlohmann::json reply, ResponsePtr) { apply(domainsFromReply(reply)); },
            [apply](BackendError error, ResponsePtr) { apply(std::unexpected(DomainsError::fromBackend(error))); });
    }
    group->notify(DispatchQueue::global(), [state, queue, completion = std::move(completion)] {
        std::expected<std::vector<Domain>, DomainsError> result;
        queue->sync([&] {
            // An error wins over domains already collected from other backends; the caller never
            // gets a partial list.
            if (state->error)
                result = std::unexpected(*state->error);
            else
                result = state->domains;
        });
        completion(std::move(result));
    });
}
