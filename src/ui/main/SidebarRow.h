#pragma once

#include "dictation/AppModel.h"

#include <QAbstractButton>

// One page row of the sidebar, painted: the page's icon, its title in the row's font of 14 pixels
// (medium weight while highlighted) and, while a translation of the page's kind runs, a red 6-pixel
// dot ("Translating").
// The row does not keep its highlight: the column reads it from the model's page after every change,
// so a click the model refuses leaves the highlight where it was.
class SidebarRow : public QAbstractButton
{
    Q_OBJECT
public:
    SidebarRow(AppModel::Page page, QWidget* parent = nullptr);

    AppModel::Page page() const { return m_page; }
    void setHighlighted(bool highlighted);
    void setLiveIndicator(bool live);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr qreal titlePixels = 14;
    static constexpr int spacing = 10;
    static constexpr int verticalPadding = 5;
    static constexpr int horizontalInset = 10;
    static constexpr qreal dotSize = 6;
    static constexpr qreal highlightRadius = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateAccessibleText();

    AppModel::Page m_page;
    bool m_highlighted = false;
    bool m_live = false;
    bool m_hovered = false;
};
