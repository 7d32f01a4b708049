#pragma once

#include <QWidget>

class AppModel;
class SymbolButton;
class KitLabel;

// The model's current message above the page: an info symbol, the text (plain, selectable, wrapping)
// and a close button, "Dismiss message", that clears the message everywhere it is shown. On a faint
// accent fill (6.5 %) with corners of 12, padded 14. Hidden while there is no message.
class MessageBanner : public QWidget
{
    Q_OBJECT
public:
    explicit MessageBanner(AppModel& model, QWidget* parent = nullptr);

    static constexpr int padding = 14;
    static constexpr qreal cornerRadius = 12;
    static constexpr qreal fillOpacity = 0.065;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppModel& m_model;
    KitLabel* m_text;
    SymbolButton* m_dismiss;
};
