#pragma once

#include <QWidget>

class KitLabel;

// The large title of a page (28 px, semibold, tracked −0.6, wrapping rather than cut); the
// subtitle is not drawn but shown as the heading's tooltip.
class PageHeading : public QWidget
{
    Q_OBJECT
public:
    PageHeading(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    KitLabel* titleLabel() const { return m_title; }

private:
    KitLabel* m_title;
};
