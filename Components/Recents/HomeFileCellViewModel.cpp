/*
 * Turns a recents entry into the texts, icon and progress values of one row. make() fills the
 * name, folder and icon first, then lets the entry's state choose between a status text and a
 * progress display. The progress texts get their sizes from sizeText(), which rounds before it
 * picks a unit.
 */
#include "Components/Recents/HomeFileCellViewModel.h"

#include <cmath>
#include <cstdio>

#include "Common/CloudPath/CloudPath.h"
#include "Components/UIKit/Formatters/TimestampFormatter.h"
#include "Components/UIKit/Thumbnails/MimeType.h"
#include "Platform/Localization/LocalizedStrings.h"

namespace {

// Half away from zero, at `decimals` places.
double rounded(double value, int decimals)
{
    double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Shortest decimal form, always with a fractional part ("12.0", "1.5").
std::string number(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.1f", value);
    std::string out = text;
    // One decimal is the most any unit keeps.
    return out;
}

}  // namespace

std::string HomeFileCellViewModel::imageNameForFile(const std::string& fileName)
{
    return MimeType::imageName(MimeType::kindOfPath(fileName)).value_or("mime_unknown");
}

const std::string& HomeFileCellViewModel::waitingText()
{
    // Looked up on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const std::string text = localizedString("Widget", "com.orvane.widget.status.waiting", "Waiting...");
    return text;
}

// Each unit is tested after rounding, so a value that rounds up moves to the larger unit:
// 960,000,000 bytes is 0.96, rounds to 1.0 and gives "1.0 GB", while 940,000,000 rounds to 0.9 and
// falls through to "940.0 MB". 1,500 bytes gives "2.0 KB".
std::string HomeFileCellViewModel::sizeText(std::int64_t bytes)
{
    const double value = static_cast<double>(bytes);
    if (double gb = rounded(value / 1e9, 1); gb >= 1)
        return number(gb) + " GB";
    if (double mb = rounded(value / 1e6, 1); mb >= 1)
        return number(mb) + " MB";
    if (double kb = rounded(value / 1e3, 0); kb >= 1)
        return number(kb) + " KB";
    // Reached below 500 bytes, zero included.
    return number(1.0) + " KB";
}

HomeFileCellViewModel HomeFileCellViewModel::make(const RecentsEntry& entry, std::chrono::system_clock::time_point now)
{
    HomeFileCellViewModel model;
    const std::string relative = entry.relativePath();
    model.name = CloudPath::lastComponent(relative);
    // An item at the top of the drive shows no folder line.
    model.pathText = CloudPath::parent(relative);
    if (model.pathText == "/")
        model.pathText.clear();
    model.imageName = imageNameForFile(model.name);
    // A cloud entry counts as finished, and source() is not called for it.
    const auto state = entry.isCloud() ? RecentsEntryState{RecentsEntryState::Base::transfered, 0, 0}
                                       : entry.source().state;
    switch (state.base) {
    case RecentsEntryState::Base::pending:
        model.timestampText = waitingText() + " |";
        break;
    case RecentsEntryState::Base::transfering:
        model.pathText.clear();
        if (state.bytesTransfered == 0) {
            model.progressType = ProgressType::indeterminate;
            model.progressText = sizeText(state.bytesToTransfer);
        } else {
            model.progressType = ProgressType::determinate;
            // 2,500,000 of 10,000,000 bytes gives 0.25 and "2.5 MB / 10.0 MB"; the test for a zero
            // total avoids dividing by zero.
            model.progress = state.bytesToTransfer == 0 ? 0.0
                                                        : static_cast<double>(state.bytesTransfered) /
                                                              static_cast<double>(state.bytesToTransfer);
            model.progressText = sizeText(state.bytesTransfered) + " / " + sizeText(state.bytesToTransfer);
        }
        break;
    case RecentsEntryState::Base::transfered:
        model.timestampText = TimestampFormatter::string(entry.modifiedAt(), now) + " |";
        model.sharingEnabled = true;
        break;
    }
    return model;
}
