#pragma once

#include <QPointer>
#include <QWidget>

class AppModel;
class KitLabel;
class SymbolLabel;

// The summary of the guide's completion step: the output language in effect and the shortcut, and
// where the guide can be opened again.
class JourneyCompleteStep : public QWidget
{
    Q_OBJECT
public:
    explicit JourneyCompleteStep(AppModel* model, QWidget* parent = nullptr);

    static constexpr int spacing = 12;
    static constexpr qreal textPixels = 15;

private:
    void refresh();

    QPointer<AppModel> m_model;
    SymbolLabel* m_language;
    SymbolLabel* m_shortcut;
    KitLabel* m_reopen;
};
