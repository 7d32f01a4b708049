#pragma once

#include <QWidget>

class KitLabel;

// A setting's title (14 px, wrapping) with its control at the trailing edge, at least 38 px tall.
class SettingRow : public QWidget
{
    Q_OBJECT
public:
    SettingRow(const QString& title, QWidget* control, QWidget* parent = nullptr);

    KitLabel* titleLabel() const { return m_title; }

private:
    KitLabel* m_title;
};

// A small caption above a group of settings: 13 px semibold, secondary, padded 3 at the sides.
class SectionCaption : public QWidget
{
    Q_OBJECT
public:
    explicit SectionCaption(const QString& title, QWidget* parent = nullptr);
};
