#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

class QTranslator;

// A set of translated texts: one compiled translation table per localization, every text keyed by
// its English wording in one translation context. The tables are compiled into the program, so a
// missing table cannot happen at run time; a localization that lacks a key shows the English wording.
// The core has its bundle; each engine with user texts has one of its own, with its own context.
class InputTextBundle
{
public:
    // The one translation context of every core text.
    static constexpr const char* context = "VoiceInputCore";

    // Loads every "<baseName>_<localization>.qm" in `directory` ("quibrel_core_zh_Hans.qm" is the
    // localization "zh-Hans"), whose texts are looked up in `textContext`. A directory without
    // tables gives a bundle without localizations.
    InputTextBundle(const QString& directory, const QString& baseName, const char* textContext = context);
    ~InputTextBundle();
    InputTextBundle(const InputTextBundle&) = delete;
    InputTextBundle& operator=(const InputTextBundle&) = delete;

    // The core's own bundle, loaded on first use (thread-safe) and kept for the life of the process.
    // Stops the process when the program carries no table at all: the build is broken.
    static const InputTextBundle& core();

    // The localizations the bundle carries, as language tags ("en", "de", "zh-Hans"), sorted.
    QStringList localizations() const;
    bool hasLocalization(const QString& localization) const;

    // The localization that serves the preferred languages best, or "en" when none does.
    QString localizationFor(const QStringList& preferences) const;

    // `key` (UTF-8 English wording) in the given localization; the wording itself when the
    // localization is not carried or has no entry for the key.
    QString text(const char* key, const QString& localization) const;

    // `key` in the localization that the current locale's languages select (QLocale()).
    QString text(const char* key) const;

    // The localization that the current locale's languages select, or "en".
    QString currentLocalization() const;

    // Where a text is read from: one localization of a bundle, or (with an empty localization) the
    // bundle itself, which picks the localization for the current locale on every lookup.
    struct Table
    {
        const InputTextBundle* bundle = nullptr;
        QString localization;

        QString text(const char* key) const;
    };

    // The table of `localization` when the bundle carries it, otherwise the bundle itself.
    Table table(const QString& localization) const;

    // The location of a file of the bundle ("qrc:" URL), or none when the bundle holds no such file.
    std::optional<QUrl> resource(const QString& fileName) const;

    // The preferred languages of the user, most preferred first (the current locale's UI languages).
    static QStringList preferredLanguages();

private:
    const QTranslator* translator(const QString& localization) const;

    QString m_directory;
    const char* m_context;
    std::vector<std::pair<QString, std::unique_ptr<QTranslator>>> m_tables;
    mutable QMutex m_mutex;
    mutable QHash<QString, QString> m_chosen;
};
