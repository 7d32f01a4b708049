#pragma once

#include "core/TranslationMode.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class ActionButton;
class AppModel;
class Card;
class DisclosureButton;
class FnShortcutHelp;
class InputPreferencesLinks;
class LanguageMenu;
class LinkButton;
class MacSegmentedPicker;
class PageHeading;
class QComboBox;

class QVBoxLayout;
class SwitchToggle;
class TranslationDisplaySettingsView;
class UpdatePreferences;

// The settings page: the heading with "Setup guide", the writing preferences of voice input, the
// display settings of a chosen translation mode, the options of this computer (dictation shortcut,
// floating bar, launch at login), a privacy note, the updates and the sign-out with its confirmation.
//
// It keeps only which mode's display settings it edits and whether the sign-out confirmation shows;
// everything else is the model's, read again whenever the model announces a change, so that a
// dictation, a sign-out or a new shortcut shows at once. The page is at most 680 wide, leading aligned.
class PreferencesView : public QWidget
{
    Q_OBJECT
public:
    explicit PreferencesView(AppModel& model, QWidget* parent = nullptr);
    ~PreferencesView() override;

    static constexpr int maximumWidth = 680;
    static constexpr int spacing = 28;
    static constexpr int sectionSpacing = 10;
    static constexpr int cardSpacing = 16;
    static constexpr int shortcutWidth = 170;

private:
    void setTranslationMode(TranslationMode mode);
    bool confirmingSignOut() const;
    // The conditions the page derives from the model.
    bool dictating() const;
    bool translationActive() const;
    bool signedIn() const;
    // A caption over a card, added to the page.
    Card* addSection(const QString& caption);
    void startSetupGuide();
    void confirmSignOut();
    void refresh();

    AppModel& m_model;
    TranslationMode m_translationMode = TranslationMode::microphone;

    QVBoxLayout* m_column;
    QWidget* m_content;
    PageHeading* m_heading;
    ActionButton* m_setupGuide;
    Card* m_writingCard;
    LanguageMenu* m_languageMenu;
    InputPreferencesLinks* m_links;
    Card* m_translationCard;
    MacSegmentedPicker* m_translationPicker;
    TranslationDisplaySettingsView* m_displaySettings;
    QComboBox* m_shortcut;
    FnShortcutHelp* m_fnHelp;
    SwitchToggle* m_showBar;
    SwitchToggle* m_launchAtLogin;
    DisclosureButton* m_privacyHeader;
    QWidget* m_privacyBody;
    LinkButton* m_reviewPermissions;
    UpdatePreferences* m_updates;
    ActionButton* m_signOut;
    QPointer<QMessageBox> m_confirmSignOut;
};
