// Fitting fonts to their space: shrinking a label's font until its text is no longer cut, and finding the
// largest size at which a fixed set of texts wrap to similar heights in a width, so labels showing any of
// them keep one size (the drive states' texts share the shared calculator).
#pragma once

#include <QFont>
#include <QStringList>

class QLabel;

// Main queue only.
class FontSizeCalculator {
public:
    explicit FontSizeCalculator(QStringList texts) : m_texts(std::move(texts)) {}
    // The drive states' texts, in the drive status order.
    static const FontSizeCalculator& shared();

    // The largest size from the font's own down to the minimum at which the tallest of the texts, wrapped
    // in the width, is at most maximumHeightRatio times the shortest; the minimum (or the last size tried)
    // when none is. A font without a point size is returned unchanged.
    QFont fittingFont(const QFont& font, int maximumHeightRatio, int width, int minimumSize) const;

    // Lowers the label's font size one point at a time while its text is cut at its width, never down to
    // the minimum itself.
    static void shrinkFontToFit(QLabel& label, int minimumSize);

private:
    // Set once in the constructor.
    const QStringList m_texts;
};
