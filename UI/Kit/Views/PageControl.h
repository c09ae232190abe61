// A row of small dots: how many pages there are and which one is current.
#pragma once

#include <QColor>
#include <QWidget>

class QHBoxLayout;

// One dot: a disabled button drawn as a filled circle, dark when selected.
class PageControlIndicator : public QWidget {
public:
    explicit PageControlIndicator(int tag, QWidget* parent = nullptr);
    int tag() const { return m_tag; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_tag;
    bool m_selected = false;
    QColor m_selectedColor = Qt::black;
    QColor m_normalColor = Qt::gray;
    int m_size = 4;
};

class PageControl : public QWidget {
public:
    explicit PageControl(QWidget* parent = nullptr);
    // Rebuilds the dots (the first one selected); the same value again does nothing.
    void setNumberOfPages(int count);
    // Selects the dot of the page; none when no dot has that number.
    void setCurrentPage(int page);
    int numberOfPages() const { return m_numberOfPages; }
    int currentPage() const { return m_currentPage; }

private:
    void updateIndicators(int currentPage);

    QHBoxLayout* m_layout;
    int m_numberOfPages = 0;
    int m_currentPage = 0;
};
