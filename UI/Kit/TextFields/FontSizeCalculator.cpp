/*
 * Two searches that step a font's point size down until text fits. One measures a fixed list of
 * texts wrapped in a width and returns a font, changing no widget; the other measures one label's
 * text on a single line and sets the font on the label itself.
 */
#include "UI/Kit/TextFields/FontSizeCalculator.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>

#include "Platform/Localization/LocalizedStrings.h"

const FontSizeCalculator& FontSizeCalculator::shared()
{
    // Built on the first call and kept, so the texts stay in the language that was active then.
    static const FontSizeCalculator calculator([] {
        QStringList texts;
        for (auto [key, text] : {std::pair{"com.orvane.drives.status.connected", "Connected"},
                                 std::pair{"com.orvane.drives.status.connecting", "Connecting..."},
                                 std::pair{"com.orvane.drives.status.disconnected", "Disconnected"},
                                 std::pair{"com.orvane.drives.status.vortiqConnected", "Hybrid Connected"},
                                 std::pair{"com.orvane.drives.status.vortiqOffline", "Hybrid Offline"},
                                 std::pair{"com.orvane.drives.status.disconnecting", "Disconnecting..."}})
            texts << QString::fromStdString(localizedString("Drives", key, text));
        return texts;
    }());
    return calculator;
}

QFont FontSizeCalculator::fittingFont(const QFont& font, int maximumHeightRatio, int width, int minimumSize) const
{
    if (font.pointSizeF() <= 0)
        return font;
    // A fractional size is cut to a whole one first: 12.5 starts at 12.
    for (int size = static_cast<int>(font.pointSizeF());; --size) {
        QFont candidate = font;
        candidate.setPointSize(size);
        if (!m_texts.isEmpty()) {
            const QFontMetrics metrics(candidate);
            int tallest = 0;
            int shortest = 0;
            for (const auto& text : m_texts) {
                const int height = metrics.boundingRect(QRect(0, 0, std::max(width - 2, 1), 100000), Qt::TextWordWrap, text).height();
                tallest = std::max(tallest, height);
                shortest = shortest == 0 ? height : std::min(shortest, height);
            }
            // With a ratio of 2, heights of 16 and 32 are accepted, while 16 and 48 lead to the
            // next smaller size.
            if (shortest > 0 && tallest <= maximumHeightRatio * shortest)
                return candidate;
        }
        // The minimum itself is tried: from 12 with minimum 10 the sizes are 12, 11 and 10. A font
        // already below the minimum is tried once and returned at that size.
        if (size - 1 < minimumSize)
            return candidate;
    }
}

void FontSizeCalculator::shrinkFontToFit(QLabel& label, int minimumSize)
{
    QFont font = label.font();
    if (font.pointSizeF() <= 0)
        return;
    for (int size = static_cast<int>(font.pointSizeF());;) {
        if (QFontMetrics(font).horizontalAdvance(label.text()) <= label.width())
            return;  // fits
        // Here the minimum is not reached: from 13 with minimum 10 the label gets 12, then 11, and
        // stays at 11 even if the text is still too wide.
        if (--size <= minimumSize)
            return;
        font.setPointSize(size);
        label.setFont(font);
    }
}
