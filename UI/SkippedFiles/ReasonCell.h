// A skipped file's reason cell: the reason as a link button (its help article; the pointer on it asks
// for the reason's hover tooltip), the time of the skip under it (the full date in its tooltip), and the
// row's more button at the right, which opens the row's menu. The parts are the outlets "reasonButton", "timestampTextField" and "moreButton" of
// reasonCellStyle.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QPoint>
#include <QWidget>

class HoverableButton;
class QLabel;
class QToolButton;

// What a reason cell shows.
struct ReasonCellViewModel {
    std::string message;
    std::string timestampInfo;
    std::optional<std::string> tooltip;
    friend bool operator==(const ReasonCellViewModel&, const ReasonCellViewModel&) = default;
};

// Main queue only.
class ReasonCell : public QWidget {
public:
    using Object = ReasonCellViewModel;
    static std::string reuseIdentifier() { return "ReasonCell"; }
    static ReasonCell* make() { return new ReasonCell; }

    explicit ReasonCell(QWidget* parent = nullptr);
    void configure(const ReasonCellViewModel& model);

    HoverableButton* reasonButton() const { return m_reasonButton; }
    QLabel* timestampTextField() const { return m_timestampTextField; }
    QToolButton* moreButton() const { return m_moreButton; }

    // The pointer came onto the reason button (at the global point), or left it or pressed it.
    std::function<void(QPoint global)> onReasonHovered;
    std::function<void()> onReasonLeft;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HoverableButton* m_reasonButton;
    QLabel* m_timestampTextField;
    QToolButton* m_moreButton;
};
