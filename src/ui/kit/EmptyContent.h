#pragma once

#include <QWidget>

// A centred empty state: a symbol at 38 px in a 72 × 72 frame, the title at 17 px medium and, only
// when there is one, the detail at 14 px in the secondary colour, at most 330 px wide.
class EmptyContent : public QWidget
{
    Q_OBJECT
public:
    EmptyContent(const QString& symbol, const QString& title, const QString& detail, QWidget* parent = nullptr);
};
