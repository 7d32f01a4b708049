#pragma once

#include <QWidget>

class ActionButton;
class AppModel;
class SymbolView;

// The home page's "Finish setup" section: a card with a Microphone and an Accessibility row, each
// with a check mark once it is done or an "Enable" button that asks for it. It only follows the
// model's permission flags; the page removes the whole section once setup is complete.
class SetupChecklist : public QWidget
{
    Q_OBJECT
public:
    explicit SetupChecklist(AppModel& model, QWidget* parent = nullptr);

    // The card's frame within the section.
    QRect cardGeometry() const;

    static constexpr int rowHeight = 58;
    static constexpr int rowPadding = 18;
    static constexpr int dividerInset = 52;
    static constexpr qreal cornerRadius = 14;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeRow(const QString& symbol, const QString& title, ActionButton*& enable, SymbolView*& done);
    void refresh();

    AppModel& m_model;
    QWidget* m_card;
    ActionButton* m_microphoneEnable = nullptr;
    ActionButton* m_accessibilityEnable = nullptr;
    SymbolView* m_microphoneDone = nullptr;
    SymbolView* m_accessibilityDone = nullptr;
};
