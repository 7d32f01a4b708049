#pragma once

#include "core/InputPreferences.h"
#include "platform/DesktopSettings.h"
#include "store/InputCache.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AccountSession;
class AppUpdates;
class InputRepository;
class LoginItemService;

// The signed-in user's own words and settings: the cached copy of their preferences, dictionary and
// snippets with its synchronisation (`syncBusy`, the conflict and its reload, the capabilities), the
// edits of that copy (output language, style instructions, language hints and favourites, words and
// snippets), launch at login, and the desktop's and the web site's pages the settings open.
//
// Owned by the central model, on the UI thread. An edit changes the local copy first, publishes it
// and then synchronises; a problem ends as the host's message. The user and their store are the
// account's; the editor reads them from it.
class PreferencesEditor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(InputCache cache READ cache NOTIFY cacheChanged)
    Q_PROPERTY(bool syncBusy READ syncBusy NOTIFY syncBusyChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin NOTIFY launchAtLoginChanged)

public:
    // What the editor asks of the central model.
    class Host
    {
    public:
        virtual ~Host() = default;
        // A dictation runs (or its start is being checked): its preferences are not edited meanwhile.
        virtual bool dictationBusy() const = 0;
        virtual void showMessage(const std::optional<QString>& message) = 0;
        // Reads the microphone and accessibility permissions again.
        virtual QCoro::Task<void> rereadPermissions() = 0;
        virtual bool microphoneGranted() const = 0;
    };

    struct Services
    {
        std::shared_ptr<AppUpdates> updates;
        std::shared_ptr<LoginItemService> loginItem;
        // The desktop's own settings, where the user allows the microphone and accessibility.
        std::shared_ptr<DesktopSettings> desktopSettings;
        // The product web site's base address, and how a page of it reaches the user's browser.
        QUrl website;
        std::function<bool(const QUrl&)> openURL;
    };

    PreferencesEditor(Services services, AccountSession& account, Host& host, QObject* parent = nullptr);
    ~PreferencesEditor() override;

    const InputCache& cache() const { return m_cache; }
    bool syncBusy() const { return m_syncBusy; }
    bool launchAtLogin() const { return m_launchAtLogin; }
    // A queued change of the cache conflicts with the service's version.
    bool hasSyncConflict() const;

    // Shows a copy of the user's store read elsewhere (the opened store, a job's snapshot), or the
    // default copy once signed out.
    void publishCache(const InputCache& cache);

    // Synchronises the cache with the service, then reads the voice-input capabilities. One run at a
    // time: requests during a run cause exactly one further run.
    QCoro::Task<void> refreshCapabilities();
    // Takes the service's version after a conflict: drops the queued changes the service refused as
    // stale, synchronises and publishes the result for the same user; a failure becomes the message.
    // It counts as a synchronisation (syncBusy); while another runs it does nothing.
    QCoro::Task<void> reloadCache();

    // Applies `mutation` to the user's preferences, saves them and synchronises; refused while a
    // dictation runs or an update installs.
    QCoro::Task<void> updatePreferences(std::function<void(InputPreferences&)> mutation);
    // Sets the output language: a tag chooses that language, none keeps the spoken one.
    static void applyOutputLanguage(InputPreferences& preferences, const std::optional<QString>& tag);
    QCoro::Task<void> setOutputLanguage(std::optional<QString> tag);
    // The cached output language is the default one: the same kind and the same tag (both absent, or
    // equal). Any other, a target without a tag included, translates.
    bool keepsSpokenLanguage() const;
    // Translating the voice starts with English; a translation already chosen stays.
    QCoro::Task<void> translateVoice();
    // The style instructions, cut to the length their editor allows.
    QCoro::Task<void> setCustomPrompt(QString text);
    QCoro::Task<void> saveCustomPrompt(QString text);
    // Adds or removes a spoken-language hint (at most three) or a favourite language (at most six).
    QCoro::Task<void> toggleInputLanguageHint(QString code);
    QCoro::Task<void> toggleFavoriteLanguage(QString code);
    // Adds a word of the personal dictionary or a snippet; true when saved.
    QCoro::Task<bool> saveDictionaryEntry(QString term);
    QCoro::Task<bool> saveSnippet(QString trigger, QString expansion);
    // Deletes a word (`dictionary`) or a snippet of the user's store; true when the store took it. The
    // returned copy is shown only while the same user is signed in; a refusal ends as the message.
    QCoro::Task<bool> deleteVocabularyEntry(QUuid id, qint64 revision, bool dictionary);

    void setLaunchAtLogin(bool enabled);

    // Reads the microphone permission again; where it is missing, opens the desktop's sound settings.
    QCoro::Task<void> requestMicrophoneAccess();
    // The desktop's settings for "Privacy_Microphone" (its sound settings) or "Privacy_Accessibility"
    // (its accessibility settings, after turning the session's accessibility switch on). Where the
    // desktop has no such settings program, the message says where to look instead.
    QCoro::Task<void> openPrivacySettings(QString anchor);
    // The desktop's sound settings, where the microphone is chosen.
    QCoro::Task<void> openSoundSettings();
    // The desktop's keyboard settings, where the Fn key is kept from opening anything else.
    QCoro::Task<void> openKeyboardSettings();
    // The product web site's contact page in the user's browser.
    void openContactPage();
    // A page of the product web site ("/privacy-policy") in the user's browser; only over https, so a
    // site base of any other scheme opens nothing. False when nothing was opened.
    bool openWebsitePage(const QString& path);

signals:
    void cacheChanged();
    void syncBusyChanged();
    void launchAtLoginChanged();

private:
    // Publishes a saved cache and synchronises it.
    void publishSaved(const InputCache& cache);
    // Runs `save` on the user's store and publishes what it saved while that user is still the one
    // signed in. `settled` runs once the save has ended, either way, if the editor is still there.
    // False when the editor has gone or the save failed (its message then shown).
    QCoro::Task<bool> saveThenPublish(std::shared_ptr<InputRepository> repository,
                                      std::function<QCoro::Task<InputCache>(InputRepository&)> save,
                                      std::function<void()> settled = {});
    QCoro::Task<void> openDesktopSettings(DesktopSettings::Pane pane, bool enableAccessibility);
    void setSyncBusy(bool busy);

    Services m_services;
    AccountSession& m_account;
    Host& m_host;
    InputCache m_cache;
    bool m_syncBusy = false;
    bool m_syncAgain = false;
    // Edits published so far: a sync that saw this change while it ran reads the stored cache again.
    quint64 m_cacheEdits = 0;
    // The preferences last handed to a repository by edits whose saves have not returned yet: a
    // further edit of the same user builds on them, so that quick edits in a row do not undo each other.
    std::optional<InputPreferences> m_editedPreferences;
    std::shared_ptr<InputRepository> m_editedRepository;
    int m_preferenceSaves = 0;
    bool m_launchAtLogin = false;
};
