#pragma once

#include <QPointer>
#include <QWidget>

// The page area of the product tour: it takes whatever height the tour leaves it, reports that
// height whenever it changes (the explore page turns compact below a threshold), and lays its one
// page out at exactly its own size. The page never pushes back on the area's size.
class TourPageArea : public QWidget
{
    Q_OBJECT
public:
    explicit TourPageArea(QWidget* parent = nullptr);

    // Shows `page` in place of the page before (which the caller disposes of).
    void setPage(QWidget* page);

    QSize sizeHint() const override { return {0, 0}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

signals:
    void heightChanged(int height);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_page;
};
