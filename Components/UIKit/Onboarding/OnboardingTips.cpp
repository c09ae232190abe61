#include "Components/UIKit/Onboarding/OnboardingTips.h"

#include <algorithm>

#include "Common/Logger/Logger.h"
#include "Platform/UserDefaults/UserDefaults.h"

bool OnboardingTipsStorage::isTipEnabled(const OnboardingTip& tip) const
{
    switch (tipState(tip.id.id)) {
    case OnboardingTipState::enabled:
        return true;
    case OnboardingTipState::done:
        return false;
    case OnboardingTipState::undecided:
        break;
    }
    return tip.enabledByDefault;
}

UserDefaultsTipsStorage::UserDefaultsTipsStorage(std::shared_ptr<UserDefaults> defaults) : m_defaults(std::move(defaults)) {}

void UserDefaultsTipsStorage::enableTip(const std::string& id)
{
    if (auto stored = m_defaults->setObject(id, static_cast<int>(OnboardingTipState::enabled)); !stored)
        Logger::sharedLogger()->error("Cannot record the onboarding tip", {{"tip", id}, {"error", stored.error().message}});
}

void UserDefaultsTipsStorage::disableTip(const std::string& id)
{
    if (auto stored = m_defaults->setObject(id, static_cast<int>(OnboardingTipState::done)); !stored)
        Logger::sharedLogger()->error("Cannot record the onboarding tip", {{"tip", id}, {"error", stored.error().message}});
}

OnboardingTipState UserDefaultsTipsStorage::tipState(const std::string& id) const
{
    auto value = m_defaults->objectForKey(id);
    if (!value.is_number_integer())
        return OnboardingTipState::undecided;
    switch (value.get<std::int64_t>()) {
    case 1:
        return OnboardingTipState::done;
    case 2:
        return OnboardingTipState::enabled;
    default:
        return OnboardingTipState::undecided;
    }
}

InMemoryTipsStorage::InMemoryTipsStorage(std::set<std::string> enabledIdentifiers) : m_enabled(std::move(enabledIdentifiers)) {}

void InMemoryTipsStorage::enableTip(const std::string& id)
{
    m_done.erase(id);
    m_enabled.insert(id);
}

void InMemoryTipsStorage::disableTip(const std::string& id)
{
    m_enabled.erase(id);
    m_done.insert(id);
}

OnboardingTipState InMemoryTipsStorage::tipState(const std::string& id) const
{
    if (m_done.contains(id))
        return OnboardingTipState::done;
    return m_enabled.contains(id) ? OnboardingTipState::enabled : OnboardingTipState::undecided;
}

bool InMemoryTipsStorage::isTipEnabled(const OnboardingTip& tip) const { return m_enabled.contains(tip.id.id); }

std::shared_ptr<OnboardingTipsCenter> OnboardingTipsCenter::create(std::shared_ptr<OnboardingTipsStorage> storage,
                                                                   std::shared_ptr<OnboardingTipPresenter> presenter)
{
    return std::shared_ptr<OnboardingTipsCenter>(new OnboardingTipsCenter(std::move(storage), std::move(presenter)));
}

OnboardingTipsCenter::OnboardingTipsCenter(std::shared_ptr<OnboardingTipsStorage> storage, std::shared_ptr<OnboardingTipPresenter> presenter)
    : m_storage(std::move(storage)), m_presenter(std::move(presenter))
{
}

void OnboardingTipsCenter::showTip(OnboardingTip tip, std::shared_ptr<OnboardingTipAnchor> anchor, TipPopoverStyle style)
{
    if (!m_storage->isTipEnabled(tip))
        return;
    if (m_shown && m_shown->entry.tip.id == tip.id)
        return;
    if (isQueued(tip.id.id))
        return;
    Entry entry{std::move(tip), std::move(anchor), std::move(style)};
    if (m_shown)
        return m_queue.push_back(std::move(entry));
    present(std::move(entry));
}

void OnboardingTipsCenter::present(Entry entry)
{
    if (!entry.anchor || !entry.anchor->isInWindow() || !m_presenter)
        return;
    std::weak_ptr<OnboardingTipsCenter> weak = weak_from_this();
    // The answer works on copies: closing the tip destroys the presentation that holds this callback.
    auto answered = [weak, tip = entry.tip](OnboardingTip::ActionOrigin origin) {
        auto self = weak.lock();
        auto ownTip = tip;
        if (self)
            self->answered(ownTip, origin);
        else if (ownTip.action)
            ownTip.action(origin);
    };
    auto presentation = m_presenter->present(entry.tip, entry.anchor, entry.style, std::move(answered));
    if (!presentation)
        return;
    m_shown = Shown{std::move(entry), std::move(presentation)};
}

void OnboardingTipsCenter::answered(const OnboardingTip& tip, OnboardingTip::ActionOrigin origin)
{
    markTipAsDone(tip.id.id);
    if (tip.action)
        tip.action(origin);
}

void OnboardingTipsCenter::markTipAsDone(const std::string& id)
{
    if (m_shown && m_shown->entry.tip.id.id == id)
        closeShownTip();
    else
        std::erase_if(m_queue, [&](const Entry& entry) { return entry.tip.id.id == id; });
    m_storage->disableTip(id);
}

void OnboardingTipsCenter::closeShownTip()
{
    if (!m_shown)
        return;
    auto shown = std::move(*m_shown);
    m_shown.reset();
    shown.presentation->close();
    if (m_queue.empty())
        return;
    auto next = std::move(m_queue.front());
    m_queue.pop_front();
    present(std::move(next));
}

void OnboardingTipsCenter::dismissAllTips()
{
    m_queue.clear();
    closeShownTip();
}

void OnboardingTipsCenter::representShownTip()
{
    if (!m_shown)
        return;
    auto shown = std::move(*m_shown);
    m_shown.reset();
    shown.presentation->close();
    present(std::move(shown.entry));
}

std::optional<std::string> OnboardingTipsCenter::shownTipId() const
{
    if (!m_shown)
        return std::nullopt;
    return m_shown->entry.tip.id.id;
}

bool OnboardingTipsCenter::isQueued(const std::string& id) const
{
    return std::any_of(m_queue.begin(), m_queue.end(), [&](const Entry& entry) { return entry.tip.id.id == id; });
}
