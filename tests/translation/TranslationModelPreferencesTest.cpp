#include "translation/TranslationModel.h"

#include "support/ScriptedFilePanels.h"
#include "support/VirtualClock.h"
#include "translation/TranscriptExport.h"
#include "translation/TranslationPreferences.h"
#include "translation/TranslationSessionHost.h"
#include "translation/UserDefaultsPreferenceStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using Settings = TranslationDisplaySettings;

TranslationLine translationModelPreferencesTestLine(const QString& id, qint64 start, const QString& original,
                                                    const QString& translated)
{
    return TranslationLine{id, start, start + 900, original, translated, QStringLiteral("en"), true};
}

// A model over a settings file of the test's own and the scripted file panels.
class TranslationModelPreferencesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        settings = openSettings();
        model = makeModel();
    }

    std::shared_ptr<QSettings> openSettings() const
    {
        return std::make_shared<QSettings>(folder.filePath(QStringLiteral("Quibrel.conf")), QSettings::IniFormat);
    }

    std::unique_ptr<TranslationModel> makeModel()
    {
        TranslationModel::Services services;
        services.clock = std::make_shared<VirtualClock>();
        services.preferences = std::make_shared<UserDefaultsPreferenceStore>(settings);
        services.filePanels = panels;
        return std::make_unique<TranslationModel>(std::move(services));
    }

    QVariantMap stored() const { return settings->value(TranslationPreferences::key(account)).toMap(); }

    Settings storedSettings(const QString& mode) const
    {
        const QJsonObject all = QJsonDocument::fromJson(stored().value("displaySettings").toByteArray()).object();
        return Settings::fromJson(all.value(mode).toObject()).value_or(Settings{});
    }

    QTemporaryDir folder;
    std::shared_ptr<QSettings> settings;
    std::shared_ptr<ScriptedFilePanels> panels = std::make_shared<ScriptedFilePanels>();
    std::unique_ptr<TranslationModel> model;

    // The session side of the model, as a flow has it.
    TranslationSessionHost host() const { return TranslationSessionHost(model.get()); }
    const QUuid account = QUuid::fromString(QStringLiteral("5f0c1d2e-3a4b-4c5d-8e6f-7a8b9c0d1e2f"));
};

TEST_F(TranslationModelPreferencesTest, WithoutAnEntryTheDefaultsApplyAndNothingIsWritten)
{
    model->configure(account);
    EXPECT_EQ(model->source(), QStringLiteral("en"));
    EXPECT_EQ(model->target(), QStringLiteral("zh"));
    EXPECT_FALSE(model->speak());
    EXPECT_EQ(model->speechSpeed(), 1.0);
    EXPECT_FALSE(model->strongNoiseReduction());
    for (const TranslationMode mode : allTranslationModes) {
        EXPECT_EQ(model->presentation()->displaySettings(mode), Settings{}) << rawValue(mode).toStdString();
    }
    EXPECT_EQ(model->loadPreferences(account), std::nullopt);
    EXPECT_TRUE(settings->allKeys().isEmpty());
}

TEST_F(TranslationModelPreferencesTest, SignedOutChangesStayInTheModel)
{
    model->configure(std::nullopt);
    model->setTarget(QStringLiteral("de"));
    model->presentation()->setDisplaySettings(
        Settings{Settings::Layout::text, Settings::Content::original, 40, true, 10, true}, TranslationMode::media);
    EXPECT_EQ(model->target(), QStringLiteral("de"));
    EXPECT_EQ(model->presentation()->displaySettings(TranslationMode::media).fontSize, 32);
    EXPECT_TRUE(settings->allKeys().isEmpty());
}

TEST_F(TranslationModelPreferencesTest, AnEarlierEntryIsReadAndTheFirstSaveWritesTheCurrentKeys)
{
    settings->setValue(TranslationPreferences::key(account),
                       QVariantMap{{"original", false}, {"size", 40}, {"target", "ja"}, {"speed", qQNaN()}});
    model->configure(account);
    EXPECT_EQ(model->target(), QStringLiteral("ja"));
    EXPECT_EQ(model->speechSpeed(), 1.0);
    for (const TranslationMode mode : allTranslationModes) {
        EXPECT_EQ(model->presentation()->displaySettings(mode).content, Settings::Content::translation);
        EXPECT_EQ(model->presentation()->displaySettings(mode).overlayFontSize, 36);
    }
    // Applying what was stored saves nothing back.
    EXPECT_TRUE(stored().contains("original"));

    // Every assignment saves, also one that changes nothing.
    model->setSpeak(false);
    EXPECT_EQ(stored().keys(),
              (QStringList{"displaySettings", "source", "speak", "speed", "strongNoiseReduction", "target"}));
    EXPECT_EQ(stored().value("target"), QVariant(QStringLiteral("ja")));
    EXPECT_EQ(storedSettings("systemAudio").content, Settings::Content::translation);

    for (const auto& assign : std::initializer_list<std::function<void()>>{
             [&] { model->setSource(QStringLiteral("fr")); }, [&] { model->setTarget(QStringLiteral("ja")); },
             [&] { model->setSpeak(true); }, [&] { model->setSpeechSpeed(1.5); },
             [&] { model->setStrongNoiseReduction(true); }}) {
        settings->remove(TranslationPreferences::key(account));
        assign();
        EXPECT_TRUE(settings->contains(TranslationPreferences::key(account)));
    }
    EXPECT_EQ(TranslationPreferences::apply(stored()).speechSpeed, 1.5);
    EXPECT_EQ(stored().value("strongNoiseReduction"), QVariant(true));
}

TEST_F(TranslationModelPreferencesTest, SetDisplaySettingsClampsAndSavesAtOnce)
{
    model->configure(account);
    const Settings chosen{Settings::Layout::text, Settings::Content::original, 40, true, 10, true};
    model->presentation()->setDisplaySettings(chosen, TranslationMode::conversation);
    const Settings expected{Settings::Layout::text, Settings::Content::original, 32, true, 14, true};
    EXPECT_EQ(model->presentation()->displaySettings(TranslationMode::conversation), expected);
    EXPECT_EQ(storedSettings("conversation"), expected);
    EXPECT_EQ(storedSettings("media"), Settings{});
}

TEST_F(TranslationModelPreferencesTest, CurrentDisplaySettingsAreThoseOfTheCurrentMode)
{
    model->configure(account);
    host().setMode(TranslationMode::conversation);
    int changes = 0;
    QObject::connect(model->presentation(), &TranslationPresentation::currentDisplaySettingsChanged,
                     [&] { ++changes; });
    EXPECT_EQ(model->presentation()->currentDisplaySettings(), Settings{});

    model->presentation()->setCurrentDisplaySettings(
        Settings{Settings::Layout::text, Settings::Content::original, 40, true, 10, true});
    const Settings expected{Settings::Layout::text, Settings::Content::original, 32, true, 14, true};
    EXPECT_EQ(model->presentation()->currentDisplaySettings(), expected);
    EXPECT_EQ(model->presentation()->displaySettings(TranslationMode::conversation), expected);
    EXPECT_EQ(model->presentation()->displaySettings(TranslationMode::microphone), Settings{});
    EXPECT_EQ(storedSettings("conversation"), expected);
    EXPECT_EQ(changes, 1);

    // Another mode's change, or a mode with the same settings, leaves the current ones as they are.
    model->presentation()->setDisplaySettings(expected, TranslationMode::media);
    EXPECT_EQ(changes, 1);
    host().setMode(TranslationMode::media);
    EXPECT_EQ(changes, 1);
    host().setMode(TranslationMode::microphone);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(model->presentation()->currentDisplaySettings(), Settings{});
    EXPECT_EQ(model->property("currentDisplaySettings").value<Settings>(), Settings{});
}

TEST_F(TranslationModelPreferencesTest, PreferencesComeBackFromTheReopenedSettingsFile)
{
    model->configure(account);
    model->setSource(QStringLiteral("de"));
    model->setSpeechSpeed(0.8);
    model->presentation()->setDisplaySettings(
        Settings{Settings::Layout::text, Settings::Content::translation, 26, false, 30, true}, TranslationMode::media);
    settings->sync();
    model.reset();

    settings = openSettings();
    model = makeModel();
    model->configure(account);
    EXPECT_EQ(model->source(), QStringLiteral("de"));
    EXPECT_EQ(model->speechSpeed(), 0.8);
    EXPECT_EQ(model->presentation()->displaySettings(TranslationMode::media),
              (Settings{Settings::Layout::text, Settings::Content::translation, 26, false, 30, true}));
    const std::optional<QVariantMap> entry = model->loadPreferences(account);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->value("speed").typeId(), QMetaType::Double);
    EXPECT_EQ(entry->value("displaySettings").typeId(), QMetaType::QByteArray);
}

TEST_F(TranslationModelPreferencesTest, ExportWithoutLinesShowsNoPanel)
{
    model->configure(account);
    model->exportTranscript(TranscriptExport::Format::srt);
    EXPECT_TRUE(panels->shown.isEmpty());
}

TEST_F(TranslationModelPreferencesTest, ExportWritesTheTextsTheModeShows)
{
    model->configure(account);
    host().setMode(TranslationMode::conversation);
    model->presentation()->setDisplaySettings(
        Settings{Settings::Layout::subtitles, Settings::Content::original, 20, false, 22, false},
        TranslationMode::conversation);
    host().setLines(
        {translationModelPreferencesTestLine("b", 2000, QStringLiteral("日本語"), QStringLiteral("Japanese")),
         translationModelPreferencesTestLine("a", 0, QStringLiteral("Hallo"), QStringLiteral("Hello"))});
    const QString path = folder.filePath(QStringLiteral("Quibrel.srt"));
    panels->answer = QUrl::fromLocalFile(path);

    model->exportTranscript(TranscriptExport::Format::srt);
    ASSERT_EQ(panels->shown.size(), 1);
    EXPECT_EQ(panels->shown.first().save->proposedName, QStringLiteral("Quibrel.srt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path); }, 5000));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()),
              QStringLiteral("1\n00:00:00,000 --> 00:00:00,900\nHallo\n\n2\n00:00:02,000 --> 00:00:02,900\n日本語\n"));
    EXPECT_EQ(model->message(), std::nullopt);
}

TEST_F(TranslationModelPreferencesTest, ACancelledExportChangesNothing)
{
    model->configure(account);
    host().setLines({translationModelPreferencesTestLine("a", 0, QStringLiteral("Hallo"), QStringLiteral("Hello"))});
    model->exportTranscript(TranscriptExport::Format::plainText);
    ASSERT_TRUE(panels->isWaiting());
    EXPECT_EQ(panels->shown.first().save->nameFilter, QStringLiteral("*.txt"));
    panels->choose(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(model->message(), std::nullopt);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).filter(QStringLiteral(".txt")).isEmpty());
}

TEST_F(TranslationModelPreferencesTest, AFailedExportShowsTheMessageAndNothingElseChanges)
{
    model->configure(account);
    const QList<TranslationLine> lines{
        translationModelPreferencesTestLine("a", 0, QStringLiteral("Hallo"), QStringLiteral("Hello"))};
    host().setLines(lines);
    const auto state = model->state();
    // The superuser, whom the test may run as, writes through permissions; no one creates files in /proc.
    const QString locked = folder.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString path = (::geteuid() == 0 ? QStringLiteral("/proc") : locked) + QStringLiteral("/Quibrel.srt");
    panels->answer = QUrl::fromLocalFile(path);

    model->exportTranscript(TranscriptExport::Format::srt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->message().has_value(); }, 5000));
    EXPECT_EQ(model->message(), QStringLiteral("Unable to export. Choose another location and try again."));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(model->lines(), lines);
    EXPECT_EQ(model->state(), state);
}

TEST_F(TranslationModelPreferencesTest, AnExportAnsweredAfterTheModelIsGoneStillWrites)
{
    model->configure(account);
    host().setLines({translationModelPreferencesTestLine("a", 0, QStringLiteral("Hallo"), QStringLiteral("Hello"))});
    model->exportTranscript(TranscriptExport::Format::plainText);
    model.reset();
    const QString path = folder.filePath(QStringLiteral("late.txt"));
    panels->choose(QUrl::fromLocalFile(path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path); }, 5000));
}

} // namespace
