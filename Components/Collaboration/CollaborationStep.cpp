/*
 * Supplies the comparison, badge, texts and image name of a progress step, mostly by a switch over
 * its kind or category. Equality looks only at the payload that belongs to the kind, and the
 * session screen relies on it to tell a real change from a repeated state. Badge texts pass
 * through collaborationCapitals, the same upper-casing the panel titles use.
 */
#include "Components/Collaboration/CollaborationStep.h"

#include <cmath>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "Components/OpenFileManager/Texts/CollaborationStrings.h"

bool CollaborationStepState::operator==(const CollaborationStepState& other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    // Compared exactly, with no tolerance, so even the smallest advance counts as a new state.
    case Kind::working: return !std::isnan(m_progress) && m_progress == other.m_progress;
    case Kind::failed: return m_reason == other.m_reason;
    // A new kind that carries a payload needs a case of its own; here two states of the same kind
    // are equal whatever they hold.
    default: return true;
    }
}

std::string CollaborationStepState::badgeText() const
{
    switch (m_kind) {
    case Kind::working: return collaborationCapitals(CollaborationStrings::stepStateWorking());
    case Kind::failed: return collaborationCapitals(CollaborationStrings::stepStateFailed());
    case Kind::ready: return collaborationCapitals(CollaborationStrings::stepStateReady());
    case Kind::next: return collaborationCapitals(CollaborationStrings::stepStateNext());
    case Kind::paused: return collaborationCapitals(CollaborationStrings::stepStatePaused());
    }
    return {};
}

std::uint32_t CollaborationStepState::badgeColor() const
{
    switch (m_kind) {
    case Kind::working: return 0x238B76;
    case Kind::failed: return 0xC60000;
    case Kind::ready: return 0x238B76;
    case Kind::next: return 0x4297FE;
    case Kind::paused: return 0xF5A623;
    }
    return 0;
}

std::string CollaborationStepState::description() const
{
    switch (m_kind) {
    // std::to_string writes a double with six decimals, so a progress of 0.5 gives
    // "working(0.500000)".
    case Kind::working: return "working(" + std::to_string(m_progress) + ")";
    case Kind::failed: return "failed(" + std::to_string(m_reason) + ")";
    case Kind::ready: return "ready";
    case Kind::next: return "next";
    case Kind::paused: return "paused";
    }
    return {};
}

std::string CollaborationStep::title(CollaborationStepCategory category)
{
    switch (category) {
    case CollaborationStepCategory::processingFile: return CollaborationStrings::processingFileStep();
    case CollaborationStepCategory::connectWithCloud: return CollaborationStrings::connectWithCloudStep();
    case CollaborationStepCategory::beginToCoEdit: return CollaborationStrings::beginToCoEditStep();
    }
    return {};
}

std::string CollaborationStep::imageName(CollaborationStepCategory category)
{
    switch (category) {
    case CollaborationStepCategory::processingFile: return "office_step_ic";
    case CollaborationStepCategory::connectWithCloud: return "web_step_ic";
    case CollaborationStepCategory::beginToCoEdit: return "collaboration_step_ic";
    }
    return {};
}

// Relies on the enum counting from 0 in the window's order: beginToCoEdit is 2 and gives "3".
// Reordering the enum would renumber the rows.
std::string CollaborationStep::numberText(CollaborationStepCategory category) { return std::to_string(static_cast<int>(category) + 1); }

std::string collaborationCapitals(const std::string& text)
{
    auto unicode = icu::UnicodeString::fromUTF8(text);
    // The root locale keeps the result the same for every user language; Turkish rules, for
    // instance, would turn "i" into a dotted capital. The text can grow, as "ß" becomes "SS".
    unicode.toUpper(icu::Locale::getRoot());
    std::string result;
    // toUTF8String appends to its argument, so result has to start empty.
    unicode.toUTF8String(result);
    return result;
}
