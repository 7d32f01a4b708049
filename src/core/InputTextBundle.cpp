/*
 * Loads the compiled Qt translation files of one directory and answers text lookups from them. The
 * constructor fills m_tables and nothing changes it later, so lookups read it without a lock. A
 * lookup runs from text() through translator() to QTranslator and ends at the English key when
 * nothing is found. Without a given localization, currentLocalization() picks one and remembers it
 * in m_chosen, which m_mutex guards.
 */
#include "core/InputTextBundle.h"

#include "core/InputLocalizationMatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>

#include <algorithm>

namespace {

const QString coreDirectory = QStringLiteral(":/i18n/core");
const QString coreBaseName = QStringLiteral("quibrel_core");

} // namespace

// Keeps the textContext pointer without copying the characters, so they must outlive the bundle,
// as a string literal does.
InputTextBundle::InputTextBundle(const QString& directory, const QString& baseName, const char* textContext)
    : m_directory(directory), m_context(textContext)
{
    const QString prefix = baseName + u'_';
    const QStringList files = QDir(directory).entryList({prefix + QStringLiteral("*.qm")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        QString localization = file.mid(prefix.size());
        // Cuts off ".qm": "quibrel_core_zh_Hans.qm" has become "zh_Hans.qm", is now "zh_Hans", and
        // ends as "zh-Hans".
        localization.chop(3);
        localization.replace(u'_', u'-');
        auto translator = std::make_unique<QTranslator>();
        // A file with nothing after the prefix, or one that does not load, is skipped without a
        // message.
        if (!localization.isEmpty() && translator->load(file, directory)) {
            m_tables.emplace_back(std::move(localization), std::move(translator));
        }
    }
}

// Defined here because the header only forward-declares QTranslator, and unique_ptr needs the full
// type to delete it.
InputTextBundle::~InputTextBundle() = default;

const InputTextBundle& InputTextBundle::core()
{
    static const InputTextBundle bundle(coreDirectory, coreBaseName);
    static const bool complete = [] {
        if (bundle.m_tables.empty()) {
            qFatal("unable to find the core's translation tables in %s", qPrintable(coreDirectory));
        }
        return true;
    }();
    Q_UNUSED(complete);
    return bundle;
}

QStringList InputTextBundle::localizations() const
{
    QStringList result;
    for (const auto& [localization, translator] : m_tables) {
        result.append(localization);
    }
    return result;
}

bool InputTextBundle::hasLocalization(const QString& localization) const
{
    return translator(localization) != nullptr;
}

QString InputTextBundle::localizationFor(const QStringList& preferences) const
{
    return InputLocalizationMatcher::bestMatch(localizations(), preferences).value_or(QStringLiteral("en"));
}

QString InputTextBundle::text(const char* key, const QString& localization) const
{
    if (const QTranslator* table = translator(localization)) {
        QString translated = table->translate(m_context, key);
        // QTranslator returns a null string for a missing entry; a translation that is empty but
        // not null is returned as it is.
        if (!translated.isNull()) {
            return translated;
        }
    }
    return QString::fromUtf8(key);
}

QString InputTextBundle::text(const char* key) const
{
    return text(key, currentLocalization());
}

QString InputTextBundle::currentLocalization() const
{
    // Matching the languages against the localizations costs far more than a lookup, so the choice
    // is remembered for each list of languages seen (a process sees one or two).
    const QString preferences = preferredLanguages().join(u',');
    QMutexLocker lock(&m_mutex);
    auto found = m_chosen.constFind(preferences);
    if (found == m_chosen.cend()) {
        found = m_chosen.insert(preferences, localizationFor(preferredLanguages()));
    }
    // The string is copied before the lock is released, so another thread's insert cannot
    // invalidate the iterator first.
    return *found;
}

InputTextBundle::Table InputTextBundle::table(const QString& localization) const
{
    return Table{this, hasLocalization(localization) ? localization : QString()};
}

QString InputTextBundle::Table::text(const char* key) const
{
    return localization.isEmpty() ? bundle->text(key) : bundle->text(key, localization);
}

std::optional<QUrl> InputTextBundle::resource(const QString& fileName) const
{
    const QFileInfo file(QDir(m_directory), fileName);
    if (!file.isFile()) {
        return std::nullopt;
    }
    const QString path = file.filePath();
    // ":/i18n/core/a" becomes "qrc:/i18n/core/a".
    return path.startsWith(u':') ? QUrl(QStringLiteral("qrc") + path) : QUrl::fromLocalFile(path);
}

QStringList InputTextBundle::preferredLanguages()
{
    return QLocale().uiLanguages();
}

const QTranslator* InputTextBundle::translator(const QString& localization) const
{
    // Tags must match exactly: "zh" does not find "zh-Hans".
    const auto found = std::find_if(m_tables.cbegin(), m_tables.cend(),
                                    [&](const auto& entry) { return entry.first == localization; });
    return found == m_tables.cend() ? nullptr : found->second.get();
}
