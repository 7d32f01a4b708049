#include "ui/dictation/JourneyStage.h"

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

JourneyStage::JourneyStage(QWidget* content, int maximumContentWidth, QWidget* parent)
    : QWidget(parent), m_content(content), m_maximumContentWidth(maximumContentWidth)
{
    content->setParent(this);
    // The window's layout gives the stage its height; the content never pushes back on it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

int JourneyStage::contentWidth() const
{
    return std::min(width(), m_maximumContentWidth);
}

int JourneyStage::contentHeight() const
{
    if (!m_content) {
        return 0;
    }
    int height = m_content->hasHeightForWidth() ? m_content->heightForWidth(contentWidth()) : -1;
    if (height < 0) {
        height = m_content->sizeHint().height();
    }
    return std::max(height, m_content->minimumSizeHint().height());
}

void JourneyStage::placeContent()
{
    if (!m_content) {
        return;
    }
    emit placing();
    const int width = contentWidth();
    const int height = contentHeight();
    // Centred in the whole area, overhanging it evenly when taller.
    m_content->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

bool JourneyStage::event(QEvent* event)
{
    // The content's wanted size changed.
    if (event->type() == QEvent::LayoutRequest) {
        placeContent();
    }
    return QWidget::event(event);
}

void JourneyStage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeContent();
    if (event->size().height() != event->oldSize().height()) {
        emit heightChanged(event->size().height());
    }
}
