#pragma once

#include <QWidget>

class AppModel;
class InputPreferencesLinks;
class InputProductivityView;
class KeyCap;
class KitLabel;
class LinkButton;
class PracticeCard;
class SetupChecklist;

// The home page, the dashboard of voice input: a heading with a way back into the voice-input guide,
// the practice card, a reminder of the chosen shortcut, the voice-input links, the productivity card
// once the user has dictated and the setup checklist while a permission or the shortcut is missing.
// It holds no state: everything follows the model, every action is the model's.
class HomeView : public QWidget
{
    Q_OBJECT
public:
    explicit HomeView(AppModel& model, QWidget* parent = nullptr);

    static constexpr int spacing = 28;
    static constexpr int shortcutSpacing = 24;
    static constexpr int keyGroupSpacing = 10;
    static constexpr QSize shortcutDivider{1, 30};
    static constexpr qreal linksRadius = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The key label of the shortcut row for the model's shortcut choice.
    QString keyLabel() const;
    QWidget* makeKeyGroup(KeyCap*& key, const QString& caption);
    void refreshSetupGuide();
    void refreshShortcut();
    void refreshProductivity();
    void refreshChecklist();

    AppModel& m_model;
    LinkButton* m_setupGuide;
    PracticeCard* m_practice;
    QWidget* m_shortcutRow;
    KeyCap* m_holdKey = nullptr;
    KeyCap* m_doubleTapKey = nullptr;
    QWidget* m_divider;
    QWidget* m_linksBackground;
    InputPreferencesLinks* m_links;
    InputProductivityView* m_productivity;
    SetupChecklist* m_checklist;
};
