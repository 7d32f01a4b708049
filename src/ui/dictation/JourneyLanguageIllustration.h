#pragma once

#include <QPointer>
#include <QWidget>

class AppModel;
class KitLabel;
class SymbolView;

// The illustration of the guide's language step: a large symbol for keeping or translating, the
// name of the output language in effect (that of the running dictation while one runs), what the
// choice means, and that the choice follows the account.
class JourneyLanguageIllustration : public QWidget
{
    Q_OBJECT
public:
    explicit JourneyLanguageIllustration(AppModel* model, QWidget* parent = nullptr);

    static constexpr int spacing = 22;
    static constexpr qreal symbolPixels = 48;

private:
    void refresh();

    QPointer<AppModel> m_model;
    SymbolView* m_keepSymbol;
    SymbolView* m_translateSymbol;
    KitLabel* m_name;
    KitLabel* m_meaning;
    KitLabel* m_sync;
};
