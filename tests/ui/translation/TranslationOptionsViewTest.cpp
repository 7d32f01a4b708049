/*
 * Checks the translation options panel in both directions: which sections a mode shows, what its
 * controls write to the model, and how changes in the model come back to an open panel. The
 * inherited fixture supplies the model and the steps that drive a session, make() builds the panel
 * on that model, and part() looks up its pieces by object name. Model changes that take time are
 * awaited with serveUntil before anything is asserted. Several tests build the panel before they
 * change the model, so that a live update is tested and not just the first build.
 */
#include "ui/translation/TranslationOptionsView.h"

#include "TranslationViewFixture.h"
#include "support/ActionButtonLook.h"
#include "support/FindWidget.h"
#include "support/ScopedLocale.h"
#include "support/WidgetScreenshot.h"
#include "translation/TranslationPresentation.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/SwitchToggle.h"
#include "ui/kit/SymbolView.h"
#include "ui/translation/TranslationDisplaySettingsView.h"

#include <QComboBox>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

// Shared start of the panel's object names; part("speed") looks for "translation-options-speed".
const QString translationOptionsViewTestPrefix = QStringLiteral("translation-options-");

// Holds the panel as a member of the derived fixture. C++ destroys derived members before base
// members, so the panel goes before the inherited model it points to.
class TranslationOptionsViewTest : public TranslationViewFixture
{
protected:
    // Replaces the current panel, so references and child pointers taken from an earlier one
    // dangle after this call. Settings that the first build should reflect must be in the model
    // beforehand.
    TranslationOptionsView& make(TranslationMode mode)
    {
        view = std::make_unique<TranslationOptionsView>(model.get(), mode);
        view->show();
        return *view;
    }

    // The tests read a null result as "this piece is not showing", so it is compared with nullptr
    // for absence and must not be dereferenced where absence is possible.
    template <typename T = QWidget>
    T* part(const QString& name)
    {
        return shown<T>(*view, translationOptionsViewTestPrefix + name);
    }

    // The three voice controls are usable.
    bool voiceEnabled()
    {
        // Uses findChild rather than part() and dereferences the result unchecked, so the three
        // controls must exist in the panel. Callers turn speaking on before building it, which
        // brings in the speed control. isEnabled() also turns false when a parent is disabled, so
        // locking a whole section counts.
        bool all = true;
        for (const char* name : {"speak", "noise", "speed"}) {
            all = all &&
                  view->findChild<QWidget*>(translationOptionsViewTestPrefix + QString::fromLatin1(name))->isEnabled();
        }
        return all;
    }

    std::unique_ptr<TranslationOptionsView> view;
};

// One row of the section test: the first three fields set up the panel, the rest are what it must
// show.
struct OptionsCase
{
    const char* name;
    TranslationMode mode;
    // Whether a file is opened before the panel is built; it is the sole difference in setup
    // between the two media rows.
    bool file;
    const char* title;
    const char* symbol;
    bool voice;
    // Expected presence of the languages button together with the media divider.
    bool languages;
};

// Adds the parameter through WithParamInterface because the fixture already brings in
// ::testing::Test; TestWithParam would add a second copy of that base.
class OptionsSections : public TranslationOptionsViewTest, public ::testing::WithParamInterface<OptionsCase>
{
};

TEST_P(OptionsSections, ShowTheHeaderTheDisplaySettingsAndOnlyTheSectionsOfTheMode)
{
    const OptionsCase& c = GetParam();
    if (c.file) {
        model->begin(TranslationMode::media);
        openFile();
    }
    // Each mode gets a transcript font size of its own, so the slider tells whose settings show.
    const auto sizeOf = [](TranslationMode mode) { return 14 + 2 * int(mode); };
    // The values must differ between modes: an enumerator of value 1 gets 16 and one of value 2
    // gets 18. A panel reading another mode's settings would then show the wrong number.
    for (const TranslationMode mode : allTranslationModes) {
        TranslationDisplaySettings settings = model->presentation()->displaySettings(mode);
        settings.fontSize = sizeOf(mode);
        model->presentation()->setDisplaySettings(settings, mode);
    }
    make(c.mode);
    EXPECT_EQ(part<KitLabel>(QStringLiteral("title"))->text(), QString::fromUtf8(c.title));
    EXPECT_EQ(part<SymbolView>(QStringLiteral("symbol"))->symbol(), QString::fromLatin1(c.symbol));
    auto* display = view->findChild<TranslationDisplaySettingsView*>();
    ASSERT_NE(display, nullptr);
    auto* size = find<QSlider>(display, QStringLiteral("translation-display-transcript-size"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->value(), sizeOf(c.mode));
    // The whole settings, the transcript's font among them.
    EXPECT_NE(find(display, QStringLiteral("translation-display-transcript-font")), nullptr);
    // Comparing presence with the flag lets one line cover both outcomes: the section must be
    // there when the flag is true and missing when it is false.
    EXPECT_EQ(part(QStringLiteral("voice")) != nullptr, c.voice);
    EXPECT_EQ(part(QStringLiteral("voice-divider")) != nullptr, c.voice);
    EXPECT_EQ(part(QStringLiteral("languages")) != nullptr, c.languages);
    EXPECT_EQ(part(QStringLiteral("media-divider")) != nullptr, c.languages);
    // The note goes with locked voice options, and the rows that have a voice section start no
    // session.
    EXPECT_EQ(part(QStringLiteral("voice-note")), nullptr);
}

// The last argument names each instance after its row, so a failure reads as MediaWithFile and not
// as an index. Names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    TranslationOptionsView, OptionsSections,
    ::testing::Values(
        OptionsCase{"Microphone", TranslationMode::microphone, false, "Live interpretation", "mic.fill", true, false},
        OptionsCase{"Conversation", TranslationMode::conversation, false, "Conversation",
                    "bubble.left.and.bubble.right.fill", true, false},
        OptionsCase{"SystemAudio", TranslationMode::systemAudio, false, "App audio", "play.tv.fill", false, false},
        OptionsCase{"MediaWithoutFile", TranslationMode::media, false, "Video & audio files", "film.fill", false,
                    false},
        OptionsCase{"MediaWithFile", TranslationMode::media, true, "Video & audio files", "film.fill", false, true}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) { return std::string(info.param.name); });

// Equal minimum and maximum sizes pin the panel, so a layout cannot stretch or shrink it.
TEST_F(TranslationOptionsViewTest, IsAScrollAreaOfExactly360By540)
{
    make(TranslationMode::microphone);
    EXPECT_EQ(view->size(), QSize(360, 540));
    EXPECT_EQ(view->minimumSize(), QSize(360, 540));
    EXPECT_EQ(view->maximumSize(), QSize(360, 540));
}

TEST_F(TranslationOptionsViewTest, TheLanguagesButtonAppearsWithAFileAndIsLockedOnlyWhileStopping)
{
    model->begin(TranslationMode::media);
    make(TranslationMode::media);
    EXPECT_EQ(part(QStringLiteral("languages")), nullptr);
    // The file arrives while the panel is already open, so the button has to appear without a
    // rebuild.
    openFile();
    // The same pointer is used until the end of the test, so the button must survive the state
    // changes and not be recreated by them.
    auto* languages = part<ActionButton>(QStringLiteral("languages"));
    ASSERT_NE(languages, nullptr);
    EXPECT_EQ(languages->text(), QStringLiteral("Change translation languages"));
    EXPECT_TRUE(drawnAs(*languages, ActionButtonLook::plain()));
    EXPECT_TRUE(languages->isEnabled());
    model->start();
    ASSERT_TRUE(serveUntil([this] { return model->state() == TranslationModel::State::running; }));
    hearSentence();
    EXPECT_TRUE(languages->isEnabled());
    // Keeps the session in its stopping state until finishStopping(), which gives the test time to
    // see the locked button.
    holdInStopping();
    EXPECT_FALSE(languages->isEnabled());
    finishStopping();
    EXPECT_TRUE(languages->isEnabled());
}

TEST_F(TranslationOptionsViewTest, TheLanguagesButtonStopsTheMediaSessionAndBringsBackTheSetup)
{
    run(TranslationMode::media);
    make(TranslationMode::media);
    ASSERT_FALSE(model->mediaSetupPresented());
    // Counted before the click, because ending the session must add exactly one record.
    const qsizetype recordsBefore = model->records().size();
    QTest::mouseClick(part<ActionButton>(QStringLiteral("languages")), Qt::LeftButton);
    // The setup comes back only after the session has ended, which takes event processing; the
    // checks below rely on that wait.
    ASSERT_TRUE(serveUntil([this] { return model->mediaSetupPresented(); }));
    EXPECT_EQ(model->state(), TranslationModel::State::idle);
    EXPECT_TRUE(model->fileURL().has_value());
    EXPECT_EQ(model->records().size(), recordsBefore + 1);
}

TEST_F(TranslationOptionsViewTest, TheLanguagesButtonOutlivesItsPopoverClosing)
{
    run(TranslationMode::media);
    make(TranslationMode::media);
    QTest::mouseClick(part<ActionButton>(QStringLiteral("languages")), Qt::LeftButton);
    // Destroys the panel and the clicked button before any further events are served. The stop
    // begun by the click must therefore finish without either of them.
    view.reset();
    ASSERT_TRUE(serveUntil([this] { return model->mediaSetupPresented(); }));
}

// Relies on speaking being off in a new model: the first checks expect no speed row, and one click
// turns it on.
TEST_F(TranslationOptionsViewTest, SpeakingOffHidesTheSpeedAndSwitchingItOnShowsBoth)
{
    make(TranslationMode::conversation);
    EXPECT_EQ(part(QStringLiteral("speed-row")), nullptr);
    EXPECT_EQ(part(QStringLiteral("speed")), nullptr);
    QTest::mouseClick(part<SwitchToggle>(QStringLiteral("speak")), Qt::LeftButton);
    EXPECT_TRUE(model->speak());
    EXPECT_NE(part(QStringLiteral("speed-row")), nullptr);
    EXPECT_NE(part(QStringLiteral("speed")), nullptr);
    EXPECT_EQ(part<KitLabel>(QStringLiteral("speed-label"))->text(), QStringLiteral("1.0×"));
    EXPECT_EQ(part<QSlider>(QStringLiteral("speed"))->accessibleName(), QStringLiteral("Voice speed"));
}

TEST_F(TranslationOptionsViewTest, NoiseReductionChoosesSmartOrStrong)
{
    make(TranslationMode::microphone);
    auto* noise = part<QComboBox>(QStringLiteral("noise"));
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->currentText(), QStringLiteral("Smart"));
    // On a closed combo box the Down key selects the next entry, here from Smart to Strong. The
    // later setter call tests the opposite way, from model to box.
    QTest::keyClick(noise, Qt::Key_Down);
    EXPECT_TRUE(model->strongNoiseReduction());
    EXPECT_EQ(noise->currentText(), QStringLiteral("Strong"));
    model->setStrongNoiseReduction(false);
    EXPECT_EQ(noise->currentText(), QStringLiteral("Smart"));
}

TEST_F(TranslationOptionsViewTest, EverySpeedStepReadsOneFractionDigitAndStoresItsTenths)
{
    model->setSpeak(true);
    make(TranslationMode::microphone);
    auto* slider = part<QSlider>(QStringLiteral("speed"));
    auto* label = part<KitLabel>(QStringLiteral("speed-label"));
    // Home jumps to the slider's minimum, so the first reading is taken there. Fifteen steps to
    // the right add fifteen more, sixteen in all.
    QTest::keyClick(slider, Qt::Key_Home);
    QStringList read{label->text()};
    QList<double> stored{model->speechSpeed()};
    for (int step = 0; step < 15; ++step) {
        QTest::keyClick(slider, Qt::Key_Right);
        read.append(label->text());
        stored.append(model->speechSpeed());
    }
    QStringList expected;
    QList<double> speeds;
    // Builds the expected text from integers: 5 gives 5 / 10 = 0 and 5 % 10 = 5, so "0.5×", and 20
    // gives "2.0×".
    for (int tenths = 5; tenths <= 20; ++tenths) {
        expected.append(QStringLiteral("%1.%2×").arg(tenths / 10).arg(tenths % 10));
        speeds.append(tenths / 10.0);
    }
    EXPECT_EQ(read, expected);
    // Compares doubles exactly, so a stored speed must equal tenths / 10.0. Adding 0.1 repeatedly
    // would gather rounding errors and fail. Index 10 is 5 + 10 = 15 tenths, hence 1.5.
    EXPECT_EQ(stored, speeds);
    EXPECT_EQ(stored.at(10), 1.5);
}

TEST_F(TranslationOptionsViewTest, TheSpeedReadsWithTheLocalesDecimalSeparator)
{
    const ScopedLocale german(QStringLiteral("de_DE"));
    model->setSpeak(true);
    model->setSpeechSpeed(1.0);
    make(TranslationMode::microphone);
    EXPECT_EQ(part<KitLabel>(QStringLiteral("speed-label"))->text(), QStringLiteral("1,0×"));
    // The slider counts in tenths, so 15 means 1.5; the label writes it with a comma while the
    // stored number is unaffected.
    part<QSlider>(QStringLiteral("speed"))->setValue(15);
    EXPECT_EQ(model->speechSpeed(), 1.5);
    EXPECT_EQ(part<KitLabel>(QStringLiteral("speed-label"))->text(), QStringLiteral("1,5×"));
}

TEST_F(TranslationOptionsViewTest, AnActiveOrPausedSessionLocksTheVoiceOptionsWithTheNote)
{
    model->setSpeak(true);
    make(TranslationMode::microphone);
    EXPECT_TRUE(voiceEnabled());
    // Starts the session after the panel was built, so the lock and the note must reach controls
    // already on screen.
    run(TranslationMode::microphone);
    EXPECT_FALSE(voiceEnabled());
    auto* note = part<KitLabel>(QStringLiteral("voice-note"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("Stop translation to change voice options."));
    EXPECT_TRUE(note->wordWrap());
    pause();
    EXPECT_FALSE(voiceEnabled());
    EXPECT_NE(part(QStringLiteral("voice-note")), nullptr);
    model->stop(false);
    ASSERT_TRUE(serveUntil([this] { return model->state() == TranslationModel::State::idle; }));
    EXPECT_TRUE(voiceEnabled());
    EXPECT_EQ(part(QStringLiteral("voice-note")), nullptr);
}

TEST_F(TranslationOptionsViewTest, ScreenshotsOfTheMicrophoneAndMediaOptions)
{
    const auto background = [](bool dark) { return Palette::surface(dark ? Appearance::dark : Appearance::light); };
    model->setSpeak(true);
    run(TranslationMode::microphone);
    make(TranslationMode::microphone);
    // Scrolls to the end so that the lower part of the fixed-height panel is in the picture; the
    // pending events are handled before it is taken.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    screenshotsInLightAndDark(*view, *source, QStringLiteral("options-microphone-running"), background);
    // Drops the panel and waits for idle, so the media session does not start on top of the
    // microphone one.
    view.reset();
    model->stop(false);
    ASSERT_TRUE(serveUntil([this] { return model->state() == TranslationModel::State::idle; }));
    run(TranslationMode::media);
    make(TranslationMode::media);
    screenshotsInLightAndDark(*view, *source, QStringLiteral("options-media"), background);
}

} // namespace
