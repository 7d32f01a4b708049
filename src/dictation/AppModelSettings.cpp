// The small actions of the central model behind the settings, vocabulary, onboarding and home
// views: microphone access, launch at login, preference and vocabulary edits, and the desktop's and
// the web site's pages.
#include "dictation/AppModel.h"

#include "core/Background.h"
#include "core/DictationTexts.h"
#include "dictation/ErrorDescription.h"
#include "dictation/InputTextLimit.h"
#include "platform/LoginItemService.h"
#include "store/InputRepository.h"
#include "updates/AppUpdates.h"

#include <QSettings>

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

QCoro::Task<void> AppModel::requestMicrophoneAccess()
{
    // The desktop decides microphone access once and for all (there is no request to show): the
    // permission is read again, and where it is missing the user is sent to the sound settings.
    const QPointer<AppModel> self(this);
    auto refreshing = refreshPermissions();
    co_await refreshing;
    if (!self || m_microphoneAllowed) {
        co_return;
    }
    auto opening = openPrivacySettings(QStringLiteral("Privacy_Microphone"));
    co_await opening;
}

void AppModel::setLaunchAtLogin(bool enabled)
{
    LoginItemService* const item = m_services.loginItem.get();
    if (!item) {
        return;
    }
    QString error;
    const bool changed = enabled ? item->registerItem(&error) : item->unregisterItem(&error);
    if (!changed) {
        setMessage(error);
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

QCoro::Task<void> AppModel::updatePreferences(std::function<void(InputPreferences&)> mutation)
{
    if (isBusy(m_dictation->phase()) || m_services.updates->installing()) {
        co_return;
    }
    const bool editing = m_editedPreferences && m_editedRepository && m_editedRepository == m_repository;
    InputPreferences preferences = editing ? *m_editedPreferences : m_cache.preferences.preferences;
    mutation(preferences);
    if (!m_repository) {
        co_return;
    }

    m_editedPreferences = preferences;
    m_editedRepository = m_repository;
    ++m_preferenceSaves;
    auto save = [preferences](InputRepository& repository) { return repository.updatePreferences(preferences); };
    // The last save to end lets the next edit start from the saved copy again.
    auto settled = [this] {
        if (--m_preferenceSaves == 0) {
            m_editedPreferences.reset();
            m_editedRepository.reset();
        }
    };
    auto saving = saveThenPublish(m_repository, std::move(save), std::move(settled));
    co_await saving;
}

void AppModel::applyOutputLanguage(InputPreferences& preferences, const std::optional<QString>& tag)
{
    const OutputLanguage language = tag ? OutputLanguage::target(*tag) : OutputLanguage::preserveKind();
    preferences.setOutput(language.kind, language.tag);
}

QCoro::Task<void> AppModel::setOutputLanguage(std::optional<QString> tag)
{
    auto updating = updatePreferences([tag](InputPreferences& preferences) { applyOutputLanguage(preferences, tag); });
    co_await updating;
}

QCoro::Task<void> AppModel::setCustomPrompt(QString text)
{
    // The editor never hands over more; a longer text from elsewhere would make an oversized cache.
    const QString prompt = InputTextLimit::capped(text, InputTextLimit::customPrompt);
    auto updating = updatePreferences([prompt](InputPreferences& preferences) { preferences.customPrompt = prompt; });
    co_await updating;
}

QCoro::Task<void> AppModel::saveCustomPrompt(QString text)
{
    auto setting = setCustomPrompt(std::move(text));
    co_await setting;
}

QCoro::Task<void> AppModel::toggleInputLanguageHint(QString code)
{
    auto updating = updatePreferences([code](InputPreferences& preferences) {
        toggle(preferences.inputLanguageHints, code, InputTextLimit::inputLanguageHints);
    });
    co_await updating;
}

QCoro::Task<void> AppModel::toggleFavoriteLanguage(QString code)
{
    auto updating = updatePreferences([code](InputPreferences& preferences) {
        toggle(preferences.favoriteLanguages, code, InputTextLimit::favoriteLanguages);
    });
    co_await updating;
}

QCoro::Task<bool> AppModel::saveDictionaryEntry(QString term)
{
    DictionaryEntry entry;
    entry.term = InputTextLimit::normalized(term);
    if (!InputTextLimit::withinLimit(entry.term, InputTextLimit::dictionaryTerm)) {
        setMessage(
            DictationTexts::localized(QT_TRANSLATE_NOOP("Dictation", "Use up to 80 characters for a word or name.")));
        co_return false;
    }
    if (!m_repository) {
        co_return false;
    }
    auto save = [entry](InputRepository& repository) { return repository.saveDictionaryEntry(entry); };
    auto saving = saveThenPublish(m_repository, std::move(save));
    const bool saved = co_await saving;
    co_return saved;
}

QCoro::Task<bool> AppModel::saveSnippet(QString trigger, QString expansion)
{
    InputSnippet snippet;
    snippet.trigger = InputTextLimit::normalized(trigger);
    snippet.expansion = InputTextLimit::normalized(expansion);
    if (!InputTextLimit::withinLimit(snippet.trigger, InputTextLimit::snippetTrigger) ||
        !InputTextLimit::withinLimit(snippet.expansion, InputTextLimit::snippetExpansion)) {
        setMessage(DictationTexts::localized(
            QT_TRANSLATE_NOOP("Dictation", "Use up to 80 characters for the phrase and 4,000 for the text.")));
        co_return false;
    }
    if (!m_repository) {
        co_return false;
    }
    auto save = [snippet](InputRepository& repository) { return repository.saveSnippet(snippet); };
    auto saving = saveThenPublish(m_repository, std::move(save));
    const bool saved = co_await saving;
    co_return saved;
}

QCoro::Task<bool> AppModel::deleteVocabularyEntry(QUuid id, qint64 revision, bool dictionary)
{
    if (!m_repository) {
        co_return false;
    }
    const auto collection =
        dictionary ? InputRepository::Collection::dictionary : InputRepository::Collection::snippets;
    auto remove = [id, revision, collection](InputRepository& repository) {
        return repository.deleteEntry(id, revision, collection);
    };
    auto removing = saveThenPublish(m_repository, std::move(remove));
    const bool removed = co_await removing;
    co_return removed;
}

void AppModel::publishSaved(const InputCache& cache)
{
    ++m_cacheEdits;
    setCache(cache);
    auto refreshing = refreshCapabilities();
    Q_UNUSED(refreshing);
}

QCoro::Task<bool> AppModel::saveThenPublish(std::shared_ptr<InputRepository> repository,
                                            std::function<QCoro::Task<InputCache>(InputRepository&)> save,
                                            std::function<void()> settled)
{
    const QPointer<AppModel> self(this);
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
        setMessage(ErrorDescription::localized(error));
        co_return false;
    }
    // Signed out, or another user, meanwhile: the saved copy is not theirs to see.
    if (repository == m_repository) {
        publishSaved(*saved);
    }
    co_return true;
}

QString AppModel::accountLabel() const
{
    const QVariant stored = m_services.settings->value(accountLabelKey.toString());
    if (stored.typeId() == QMetaType::QString) {
        return stored.toString();
    }
    return DictationTexts::localized(QT_TRANSLATE_NOOP("Dictation", "Quibrel account"));
}

QCoro::Task<void> AppModel::openPrivacySettings(QString anchor)
{
    if (anchor == u"Privacy_Accessibility") {
        auto opening = openDesktopSettings(DesktopSettings::Pane::accessibility, true);
        co_await opening;
    } else if (anchor == u"Privacy_Microphone") {
        auto opening = openDesktopSettings(DesktopSettings::Pane::sound, false);
        co_await opening;
    }
}

QCoro::Task<void> AppModel::openSoundSettings()
{
    auto opening = openDesktopSettings(DesktopSettings::Pane::sound, false);
    co_await opening;
}

QCoro::Task<void> AppModel::openKeyboardSettings()
{
    auto opening = openDesktopSettings(DesktopSettings::Pane::keyboard, false);
    co_await opening;
}

QCoro::Task<void> AppModel::openDesktopSettings(DesktopSettings::Pane pane, bool enableAccessibility)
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
        const QPointer<AppModel> self(this);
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
        setMessage(DictationTexts::localized(QT_TRANSLATE_NOOP("Dictation",
                                                               "Open your desktop's accessibility settings and turn on "
                                                               "assistive technologies, then try again.")));
        break;
    case DesktopSettings::Pane::sound:
        setMessage(DictationTexts::localized(
            QT_TRANSLATE_NOOP("Dictation", "Open your desktop's sound settings and choose and unmute "
                                           "your microphone, then try again.")));
        break;
    case DesktopSettings::Pane::keyboard:
        setMessage(DictationTexts::localized(
            QT_TRANSLATE_NOOP("Dictation", "Open your desktop's keyboard settings and make sure the Fn "
                                           "key opens nothing else, then try again.")));
        break;
    }
}

void AppModel::openContactPage()
{
    openWebsitePage(QStringLiteral("/contact-us"));
}

bool AppModel::openWebsitePage(const QString& path)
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
