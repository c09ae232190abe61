// The cells the search results table puts over its rows: the file cell (the kind's icon or picture, the
// name with the query's match shaded, the folder under it; the name opens the hit, the folder reveals it)
// and the details cell (two lines, a placeholder when there is nothing to show, and a share button that
// shows on the row under the pointer only).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "Components/Search/SearchResultEntry.h"

class GenericActionButton;
class QLabel;
class QPushButton;
class Thumbnail;

// Main queue only.
class SearchFileCell final : public QWidget {
public:
    static constexpr const char* kMatchColour = "#d6e8fa";

    SearchFileCell(const std::string& name, SearchMatchRange match, const std::string& folder,
                   const std::shared_ptr<Thumbnail>& thumbnail, QWidget* parent = nullptr);

    // The name as rich text, the match's bytes (of the UTF-8 name) on the match colour; a range outside
    // the name shades nothing. Every part is escaped.
    static QString nameMarkup(const std::string& name, SearchMatchRange match);

    QPushButton& nameButton() const { return *m_nameButton; }
    QPushButton& pathButton() const { return *m_pathButton; }
    QLabel& nameLabel() const { return *m_nameLabel; }

    std::function<void()> onNameClicked;
    std::function<void()> onPathClicked;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The name as wide as its button: shortened with "…" when the column is narrower, the match shaded
    // where it shows.
    void elideName();

    // Set once in the constructor.
    const std::string m_name;
    const SearchMatchRange m_match;
    QPushButton* m_nameButton;
    QLabel* m_nameLabel;
    QPushButton* m_pathButton;
};

// Main queue only.
class SearchDetailsCell final : public QWidget {
public:
    struct Contents {
        std::string primaryText;
        std::string secondaryText;
        bool hidesShareButton = true;
        bool showsPlaceholder = false;
    };

    explicit SearchDetailsCell(const Contents& contents, QWidget* parent = nullptr);
    // The button keeps its room when hidden, so the texts do not move under the pointer.
    void setShareButtonHidden(bool hidden);
    GenericActionButton& shareButton() const { return *m_shareButton; }

    std::function<void()> onShareClicked;

private:
    GenericActionButton* m_shareButton;
};

// Every widget of the cell tracks the pointer without a pressed button, so the table sees moves over
// the cell's parts as well (Qt drops a bare move at a widget that does not track).
void trackPointerThroughout(QWidget& widget);
