#include "dictation/PreferencesEditor.h"

#include "core/Background.h"
#include "core/DictationTexts.h"
#include "core/InputCapabilities.h"
#include "core/InputFailure.h"
#include "core/InputRequest.h"
#include "dictation/AccountSession.h"
#include "dictation/ErrorDescription.h"
#include "dictation/InputTextLimit.h"
#include "platform/LoginItemService.h"
#include "store/InputRepository.h"
#include "updates/AppUpdates.h"

#include <QPointer>

#include <utility>

namespace {

// Removes every copy of a present code, or appends a new one while the list has room.
void toggle(QStringList& list, const QString& code, qsizetype room)
{
    if (list.contains(code)) {
        list.removeAll(code);
    } else if (list.size() < room) {
        list.append(code);
    }
}

} // namespace

PreferencesEditor::PreferencesEditor(Services services, AccountSession& account, Host& host, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_account(account), m_host(host)
{
    // Read into the field directly: the setter would register or unregister the item.
    m_launchAtLogin = m_services.loginItem && m_services.loginItem->status() == LoginItemService::Status::enabled;
}

PreferencesEditor::~PreferencesEditor() = default;

bool PreferencesEditor::hasSyncConflict() const
{
    for (const InputMutation& change : m_cache.outbox) {
        if (change.conflict) {
            return true;
        }
    }
    return false;
}

void PreferencesEditor::publishCache(const InputCache& cache)
{
    m_cache = cache;
    emit cacheChanged();
}

void PreferencesEditor::setSyncBusy(bool busy)
{
    if (m_syncBusy == busy) {
        return;
    }
    m_syncBusy = busy;
    emit syncBusyChanged();
}

QCoro::Task<void> PreferencesEditor::requestMicrophoneAccess()
{
    // The desktop decides microphone access once and for all (there is no request to show): the
    // permission is read again, and where it is missing the user is sent to the sound settings.
    const QPointer<PreferencesEditor> self(this);
    auto refreshing = m_host.rereadPermissions();
    co_await refreshing;
    if (!self || m_host.microphoneGranted()) {
        co_return;
    }
    auto opening = openPrivacySettings(QStringLiteral("Privacy_Microphone"));
    co_await opening;
}

void PreferencesEditor::setLaunchAtLogin(bool enabled)
{
    LoginItemService* const item = m_services.loginItem.get();
    if (!item) {
        return;
    }
    QString error;
    const bool changed = enabled ? item->registerItem(&error) : item->unregisterItem(&error);
    if (!changed) {
        m_host.showMessage(error);
        return;
    }
    const bool launches = item->status() == LoginItemService::Status::enabled;
    if (m_launchAtLogin != launches) {
        m_launchAtLogin = launches;
        emit launchAtLoginChanged();
    }
    // Registered but not in effect (the desktop waits for the user): show where to allow it.
    if (enabled && !launches) {
        item->openLoginItemsSettings();
    }
}

QCoro::Task<void> PreferencesEditor::updatePreferences(std::function<void(InputPreferences&)> mutation)
{
    if (m_host.dictationBusy() || m_services.updates->installing()) {
        co_return;
    }
    const bool editing = m_editedPreferences && m_editedRepository && m_editedRepository == m_account.repository();
    InputPreferences preferences = editing ? *m_editedPreferences : m_cache.preferences.preferences;
    mutation(preferences);
    if (!m_account.repository()) {
        co_return;
    }

    m_editedPreferences = preferences;
    m_editedRepository = m_account.repository();
    ++m_preferenceSaves;
    auto save = [preferences](InputRepository& repository) { return repository.updatePreferences(preferences); };
    // The last save to end lets the next edit start from the saved copy again.
    auto settled = [this] {
        if (--m_preferenceSaves == 0) {
            m_editedPreferences.reset();
            m_editedRepository.reset();
        }
    };
    auto saving = saveThenPublish(m_account.repository(), std::move(save), std::move(settled));
    co_await saving;
}

void PreferencesEditor::applyOutputLanguage(InputPreferences& preferences, const std::optional<QString>& tag)
{
    const OutputLanguage language = tag ? OutputLanguage::target(*tag) : OutputLanguage::preserveKind();
    preferences.setOutput(language.kind, language.tag);
}

QCoro::Task<void> PreferencesEditor::setOutputLanguage(std::optional<QString> tag)
{
    auto updating = updatePreferences([tag](InputPreferences& preferences) { applyOutputLanguage(preferences, tag); });
    co_await updating;
}

bool PreferencesEditor::keepsSpokenLanguage() const
{
    return m_cache.preferences.preferences.output.language == OutputLanguage::preserveKind();
}

QCoro::Task<void> PreferencesEditor::translateVoice()
{
    if (!keepsSpokenLanguage()) {
        co_return;
    }
    auto setting = setOutputLanguage(QStringLiteral("en"));
    co_await setting;
}

QCoro::Task<void> PreferencesEditor::setCustomPrompt(QString text)
{
    // The editor never hands over more; a longer text from elsewhere would make an oversized cache.
    const QString prompt = InputTextLimit::capped(text, InputTextLimit::customPrompt);
    auto updating = updatePreferences([prompt](InputPreferences& preferences) { preferences.customPrompt = prompt; });
    co_await updating;
}

QCoro::Task<void> PreferencesEditor::saveCustomPrompt(QString text)
{
    auto setting = setCustomPrompt(std::move(text));
    co_await setting;
}

QCoro::Task<void> PreferencesEditor::toggleInputLanguageHint(QString code)
{
    auto updating = updatePreferences([code](InputPreferences& preferences) {
        toggle(preferences.inputLanguageHints, code, InputTextLimit::inputLanguageHints);
    });
    co_await updating;
}

QCoro::Task<void> PreferencesEditor::toggleFavoriteLanguage(QString code)
{
    auto updating = updatePreferences([code](InputPreferences& preferences) {
        toggle(preferences.favoriteLanguages, code, InputTextLimit::favoriteLanguages);
    });
    co_await updating;
}

QCoro::Task<bool> PreferencesEditor::saveDictionaryEntry(QString term)
{
    DictionaryEntry entry;
    entry.term = InputTextLimit::normalized(term);
    if (!InputTextLimit::withinLimit(entry.term, InputTextLimit::dictionaryTerm)) {
        m_host.showMessage(
            DictationTexts::localized(QT_TRANSLATE_NOOP("Dictation", "Use up to 80 characters for a word or name.")));
        co_return false;
    }
    if (!m_account.repository()) {
        co_return false;
    }
    auto save = [entry](InputRepository& repository) { return repository.saveDictionaryEntry(entry); };
    auto saving = saveThenPublish(m_account.repository(), std::move(save));
    const bool saved = co_await saving;
    co_return saved;
}

QCoro::Task<bool> PreferencesEditor::saveSnippet(QString trigger, QString expansion)
{
    InputSnippet snippet;
    snippet.trigger = InputTextLimit::normalized(trigger);
    snippet.expansion = InputTextLimit::normalized(expansion);
    if (!InputTextLimit::withinLimit(snippet.trigger, InputTextLimit::snippetTrigger) ||
        !InputTextLimit::withinLimit(snippet.expansion, InputTextLimit::snippetExpansion)) {
        m_host.showMessage(DictationTexts::localized(
            QT_TRANSLATE_NOOP("Dictation", "Use up to 80 characters for the phrase and 4,000 for the text.")));
        co_return false;
    }
    if (!m_account.repository()) {
        co_return false;
    }
    auto save = [snippet](InputRepository& repository) { return repository.saveSnippet(snippet); };
    auto saving = saveThenPublish(m_account.repository(), std::move(save));
    const bool saved = co_await saving;
    co_return saved;
}

QCoro::Task<bool> PreferencesEditor::deleteVocabularyEntry(QUuid id, qint64 revision, bool dictionary)
{
    if (!m_account.repository()) {
        co_return false;
    }
    const auto collection =
        dictionary ? InputRepository::Collection::dictionary : InputRepository::Collection::snippets;
    auto remove = [id, revision, collection](InputRepository& repository) {
        return repository.deleteEntry(id, revision, collection);
    };
    auto removing = saveThenPublish(m_account.repository(), std::move(remove));
    const bool removed = co_await removing;
    co_return removed;
}

void PreferencesEditor::publishSaved(const InputCache& cache)
{
    ++m_cacheEdits;
    publishCache(cache);
    auto refreshing = refreshCapabilities();
    Q_UNUSED(refreshing);
}

QCoro::Task<bool> PreferencesEditor::saveThenPublish(std::shared_ptr<InputRepository> repository,
                                                     std::function<QCoro::Task<InputCache>(InputRepository&)> save,
                                                     std::function<void()> settled)
{
    const QPointer<PreferencesEditor> self(this);
    std::optional<InputCache> saved;
    std::exception_ptr error;
    try {
        auto saving = save(*repository);
        saved = co_await saving;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        co_return false;
    }
    if (settled) {
        settled();
    }
    if (error) {
        m_host.showMessage(ErrorDescription::localized(error));
        co_return false;
    }
    // Signed out, or another user, meanwhile: the saved copy is not theirs to see.
    if (repository == m_account.repository()) {
        publishSaved(*saved);
    }
    co_return true;
}

QCoro::Task<void> PreferencesEditor::openPrivacySettings(QString anchor)
{
    if (anchor == u"Privacy_Accessibility") {
        auto opening = openDesktopSettings(DesktopSettings::Pane::accessibility, true);
        co_await opening;
    } else if (anchor == u"Privacy_Microphone") {
        auto opening = openDesktopSettings(DesktopSettings::Pane::sound, false);
        co_await opening;
    }
}

QCoro::Task<void> PreferencesEditor::openSoundSettings()
{
    auto opening = openDesktopSettings(DesktopSettings::Pane::sound, false);
    co_await opening;
}

QCoro::Task<void> PreferencesEditor::openKeyboardSettings()
{
    auto opening = openDesktopSettings(DesktopSettings::Pane::keyboard, false);
    co_await opening;
}

QCoro::Task<void> PreferencesEditor::openDesktopSettings(DesktopSettings::Pane pane, bool enableAccessibility)
{
    const std::shared_ptr<DesktopSettings> desktop = m_services.desktopSettings;
    bool opened = false;
    if (desktop) {
        // A session-bus call and a search of the program path: off the UI thread.
        auto opening = Background::run([desktop, pane, enableAccessibility] {
            if (enableAccessibility) {
                desktop->enableAccessibility();
            }
            return desktop->open(pane);
        });
        const QPointer<PreferencesEditor> self(this);
        try {
            opened = co_await opening;
        } catch (...) {
            opened = false;
        }
        if (!self) {
            co_return;
        }
    }
    if (opened) {
        co_return;
    }
    switch (pane) {
    case DesktopSettings::Pane::accessibility:
        m_host.showMessage(DictationTexts::localized(
            QT_TRANSLATE_NOOP("Dictation", "Open your desktop's accessibility settings and turn on "
                                           "assistive technologies, then try again.")));
        break;
    case DesktopSettings::Pane::sound:
        m_host.showMessage(DictationTexts::localized(
            QT_TRANSLATE_NOOP("Dictation", "Open your desktop's sound settings and choose and unmute "
                                           "your microphone, then try again.")));
        break;
    case DesktopSettings::Pane::keyboard:
        m_host.showMessage(DictationTexts::localized(
            QT_TRANSLATE_NOOP("Dictation", "Open your desktop's keyboard settings and make sure the Fn "
                                           "key opens nothing else, then try again.")));
        break;
    }
}

void PreferencesEditor::openContactPage()
{
    openWebsitePage(QStringLiteral("/contact-us"));
}

bool PreferencesEditor::openWebsitePage(const QString& path)
{
    const QUrl& site = m_services.website;
    if (!m_services.openURL || !site.isValid() || site.scheme() != u"https" || site.host().isEmpty()) {
        return false;
    }
    QUrl page = site;
    QString base = page.path();
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    page.setPath(base + path);
    return m_services.openURL(page);
}

QCoro::Task<void> PreferencesEditor::refreshCapabilities()
{
    if (!m_account.repository() || !m_account.userID()) {
        co_return;
    }
    const QUuid user = *m_account.userID();
    if (m_syncBusy) {
        m_syncAgain = true;
        co_return;
    }
    setSyncBusy(true);

    const QPointer<PreferencesEditor> self(this);
    const std::shared_ptr<InputRepository> repository = m_account.repository();
    const quint64 editsBefore = m_cacheEdits;
    const InputAPI api = m_account.makeAPI(user);
    std::optional<InputCache> synced;
    std::optional<InputCapabilities> capabilities;
    std::exception_ptr error;
    try {
        auto syncing = repository->sync();
        synced = co_await syncing;
        auto asking = api.request<InputCapabilities>(InputRequest{.path = QStringLiteral("input-capabilities")});
        capabilities = co_await asking;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        co_return;
    }

    // A sign-out under way drops the run's results as a finished one does: the session the run
    // worked with is being deleted, and its failures are no news to the user who leaves.
    const bool current = m_account.userID() == user && !m_account.signingOut();
    if (!error) {
        if (current) {
            // An edit published while the sync ran is newer than the copy the sync returned (the
            // capabilities request came after it): showing that copy would hide the edit, and the
            // next edit, which starts from what is shown, would undo it. The stored cache holds
            // both; it is read again until no edit lands during the read.
            InputCache latest = std::move(*synced);
            for (quint64 seen = editsBefore; m_cacheEdits != seen;) {
                seen = m_cacheEdits;
                auto reading = repository->snapshot();
                latest = co_await reading;
                if (!self) {
                    co_return;
                }
            }
            publishCache(latest);
            if (!capabilities->enabled) {
                const InputFailure failure(
                    capabilities->availabilityReason.value_or(QStringLiteral("INPUT_FEATURE_UNAVAILABLE")));
                m_host.showMessage(failure.userMessage());
            }
        }
    } else if (current) {
        auto checking = m_account.resetIfSessionEnded(error);
        const bool ended = co_await checking;
        if (!self) {
            co_return;
        }
        if (!ended && m_account.userID() == user && !m_account.signingOut()) {
            m_host.showMessage(ErrorDescription::localized(error));
        }
    }

    setSyncBusy(false);
    if (m_syncAgain) {
        m_syncAgain = false;
        auto again = refreshCapabilities();
        Q_UNUSED(again);
    }
}

QCoro::Task<void> PreferencesEditor::reloadCache()
{
    if (!m_account.repository() || !m_account.userID() || m_syncBusy) {
        co_return;
    }
    const QUuid user = *m_account.userID();
    setSyncBusy(true);
    const QPointer<PreferencesEditor> self(this);
    const std::shared_ptr<InputRepository> repository = m_account.repository();
    const quint64 editsBefore = m_cacheEdits;
    std::optional<InputCache> latest;
    std::exception_ptr error;
    try {
        auto syncing = repository->discardConflictsAndSync();
        latest = co_await syncing;
        // As after any synchronisation, an edit published meanwhile is newer than the synced copy:
        // the stored cache holds both.
        for (quint64 seen = editsBefore; self && m_cacheEdits != seen;) {
            seen = m_cacheEdits;
            auto reading = repository->snapshot();
            latest = co_await reading;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (m_account.userID() == user && !m_account.signingOut()) {
        if (error) {
            m_host.showMessage(ErrorDescription::localized(error));
        } else {
            publishCache(*latest);
        }
    }
    setSyncBusy(false);
    if (m_syncAgain) {
        m_syncAgain = false;
        auto again = refreshCapabilities();
        Q_UNUSED(again);
    }
}
