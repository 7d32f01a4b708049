#include "ui/onboarding/TourPageArea.h"

#include <QResizeEvent>

TourPageArea::TourPageArea(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TourPageArea::setPage(QWidget* page)
{
    m_page = page;
    if (!page) {
        return;
    }
    page->setParent(this);
    page->setGeometry(rect());
    // Shown now rather than at the next turn of the event loop; a hidden area shows it with itself.
    if (isVisible()) {
        page->show();
    }
}

void TourPageArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_page) {
        m_page->setGeometry(rect());
    }
    if (event->size().height() != event->oldSize().height()) {
        emit heightChanged(event->size().height());
    }
}
