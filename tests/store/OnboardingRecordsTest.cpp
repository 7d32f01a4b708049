/*
 * Checks the onboarding records on their own, without a store directory or a service. The same
 * step values run through three groups of tests: text to step and back through the real coders,
 * the fixed order of the steps, and the moves that advance makes along that order. The practice
 * and keyboard presence tests then share one base time, document and user, and pass the current
 * time in as an argument, so their limits are checked to the second or millisecond whatever the
 * machine's clock says.
 */
#include "core/InputDecoder.h"
#include "core/InputEncoder.h"
#include "store/InputKeyboardPresence.h"
#include "store/InputOnboardingPractice.h"
#include "store/InputOnboardingProgress.h"
#include "store/InputOnboardingStep.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using Step = InputOnboardingStep;

// The order here carries no meaning; the test walks the list and looks at one text at a time.
const QStringList allRawValues{"welcome", "keyboardSettings", "microphone", "switchKeyboard", "firstDictation",
                               "email",   "whisper",          "privacy",    "languages",      "style",
                               "ready",   "personalize",      "incoming",   "overview",       "targetLanguage"};

// Goes through the real decoder instead of calling a parser for the step, so it also shows that
// progress reads without a practice language. A refused text comes back as nullopt; an exception
// of another type still escapes and fails the test.
std::optional<InputOnboardingProgress> progressFrom(const QString& step)
{
    // The step goes into the JSON unescaped, so a text with a quote or backslash would break the
    // document itself and be refused for the wrong reason.
    const QByteArray json = R"({"step":")" + step.toUtf8() + R"(","has_inserted_dictation":false})";
    try {
        return InputCoding::makeDecoder().decode<InputOnboardingProgress>(json);
    } catch (const InputDecodingError&) {
        return std::nullopt;
    }
}

TEST(InputOnboardingStepRaw, ReadsExactlyTheFifteenTexts)
{
    // Text to step and back to text: if two texts were read as the same step, one of them would
    // come back changed and fail here.
    for (const QString& raw : allRawValues) {
        const auto progress = progressFrom(raw);
        ASSERT_TRUE(progress) << raw.toStdString();
        EXPECT_EQ(onboardingStepRawValues.rawValue(progress->step), raw);
    }
    // Matching is exact: a capital letter, snake case or a trailing space is enough for a refusal,
    // with no fallback to a default step.
    for (const char* other : {"Welcome", "keyboard_settings", "ready ", "done", ""}) {
        EXPECT_FALSE(progressFrom(QString::fromUtf8(other))) << other;
    }
}

TEST(InputOnboardingStepOrder, EachStepStandsForOneStepOfTheOrder)
{
    // One step with what the order functions must answer for it.
    struct Row
    {
        Step step;
        // Several steps may share a position. For example email stands at 6 beside personalize,
        // and so has the same neighbours: incoming before it and ready after it.
        int position;
        // Names the one step that represents the next position: from targetLanguage at 3 it is
        // firstDictation, not microphone, although both stand at 4. The last step, ready, is its
        // own next.
        Step next;
        // Going back picks the representative step too, and stops at the start: welcome and
        // overview both answer overview.
        Step previous;
        bool needsKeyboard;
        bool postDictation;
    };
    // The rows are sorted by position, and the list of post-dictation steps compared below depends
    // on this order.
    const Row rows[] = {
        {Step::overview, 0, Step::keyboardSettings, Step::overview, false, false},
        {Step::welcome, 0, Step::keyboardSettings, Step::overview, false, false},
        {Step::keyboardSettings, 1, Step::switchKeyboard, Step::overview, false, false},
        {Step::switchKeyboard, 2, Step::targetLanguage, Step::keyboardSettings, true, false},
        {Step::targetLanguage, 3, Step::firstDictation, Step::switchKeyboard, false, false},
        {Step::firstDictation, 4, Step::incoming, Step::targetLanguage, true, false},
        {Step::microphone, 4, Step::incoming, Step::targetLanguage, true, false},
        {Step::incoming, 5, Step::personalize, Step::firstDictation, true, true},
        {Step::personalize, 6, Step::ready, Step::incoming, false, true},
        {Step::email, 6, Step::ready, Step::incoming, false, true},
        {Step::whisper, 6, Step::ready, Step::incoming, false, true},
        {Step::privacy, 6, Step::ready, Step::incoming, false, true},
        {Step::languages, 6, Step::ready, Step::incoming, false, true},
        {Step::style, 6, Step::ready, Step::incoming, false, true},
        {Step::ready, 7, Step::ready, Step::personalize, false, false},
    };
    QList<Step> postDictation;
    for (const Row& row : rows) {
        // Labels a failure with the step's text, since the loop reports the same source line for
        // whichever row is wrong.
        const std::string name = onboardingStepRawValues.rawValue(row.step).toStdString();
        EXPECT_EQ(InputOnboardingSteps::position(row.step), row.position) << name;
        EXPECT_EQ(InputOnboardingSteps::next(row.step), row.next) << name;
        EXPECT_EQ(InputOnboardingSteps::previous(row.step), row.previous) << name;
        EXPECT_EQ(InputOnboardingSteps::needsKeyboard(row.step), row.needsKeyboard) << name;
        EXPECT_EQ(InputOnboardingSteps::isPostDictation(row.step), row.postDictation) << name;
        if (InputOnboardingSteps::isPostDictation(row.step)) {
            postDictation.append(row.step);
        }
    }
    // A row dropped from the table would otherwise leave its step unchecked without a failure.
    EXPECT_EQ(std::size(rows), 15u);
    // The comparison is sensitive to order. Note that ready is absent: it comes last but does not
    // count as post-dictation.
    EXPECT_EQ(postDictation, (QList<Step>{Step::incoming, Step::personalize, Step::email, Step::whisper, Step::privacy,
                                          Step::languages, Step::style}));
}

// One call of advance: the starting step, its two inputs, then the expected answer, step and flag.
struct AdvanceCase
{
    Step from;
    bool keyboardActive;
    bool dictationInserted;
    bool answer;
    Step to;
    // Progress starts with the flag false, so true here means that this very call recorded the
    // insertion.
    bool insertedAfter;
};

// The instantiated suite is called "Steps/OnboardingAdvance", so the plain TEST further down can
// use the bare name without mixing two fixtures in one suite.
class OnboardingAdvance : public ::testing::TestWithParam<AdvanceCase>
{
};

// Checks the state as well as the answer, because a refused move must leave the step where it was.
TEST_P(OnboardingAdvance, MovesAsTheGuideSays)
{
    const AdvanceCase& c = GetParam();
    InputOnboardingProgress progress;
    progress.step = c.from;
    EXPECT_EQ(progress.advance(c.keyboardActive, c.dictationInserted), c.answer);
    EXPECT_EQ(progress.step, c.to);
    EXPECT_EQ(progress.hasInsertedDictation, c.insertedAfter);
}

// Two steps can hold the user back. switchKeyboard waits for an active keyboard, and a dictation
// reported there neither moves it nor sets the flag; firstDictation waits for a dictation, and an
// active keyboard is not enough. At ready the answer is true although the step stays.
INSTANTIATE_TEST_SUITE_P(
    Steps, OnboardingAdvance,
    ::testing::Values(AdvanceCase{Step::welcome, false, false, true, Step::keyboardSettings, false},
                      AdvanceCase{Step::overview, false, false, true, Step::keyboardSettings, false},
                      AdvanceCase{Step::keyboardSettings, false, false, true, Step::switchKeyboard, false},
                      AdvanceCase{Step::switchKeyboard, false, true, false, Step::switchKeyboard, false},
                      AdvanceCase{Step::switchKeyboard, true, false, true, Step::targetLanguage, false},
                      AdvanceCase{Step::targetLanguage, false, false, true, Step::firstDictation, false},
                      AdvanceCase{Step::firstDictation, true, false, false, Step::firstDictation, false},
                      AdvanceCase{Step::firstDictation, false, true, true, Step::incoming, true},
                      AdvanceCase{Step::microphone, false, true, true, Step::incoming, true},
                      AdvanceCase{Step::incoming, false, false, true, Step::personalize, false},
                      AdvanceCase{Step::style, false, false, true, Step::ready, false},
                      AdvanceCase{Step::email, false, false, true, Step::ready, false},
                      AdvanceCase{Step::ready, false, false, true, Step::ready, false}));

// A refused advance reports no dictation this time, which must not erase one recorded earlier.
TEST(OnboardingAdvance, WaitingFirstDictationKeepsAnEarlierInsertion)
{
    InputOnboardingProgress progress{Step::firstDictation, true, std::nullopt};
    EXPECT_FALSE(progress.advance(true, false));
    EXPECT_TRUE(progress.hasInsertedDictation);
    const InputOnboardingProgress defaults;
    EXPECT_EQ(defaults.step, Step::overview);
    EXPECT_FALSE(defaults.hasInsertedDictation);
    EXPECT_FALSE(defaults.practiceLanguage);
}

// Whole seconds in UTC, so comparisons after a round trip through JSON depend neither on the local
// time zone nor on how fractions are written.
const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC);
const QUuid document = QUuid::fromString(QStringLiteral("{11111111-2222-4333-8444-555555555555}"));
const QUuid user = QUuid::fromString(QStringLiteral("{66666666-7777-4888-8999-aaaaaaaaaaaa}"));

// The window is half open: 1799 seconds after the start is inside, 1800 is already outside.
// Another document is refused even at the very start.
TEST(OnboardingPractice, ActiveForItsDocumentForLessThanHalfAnHour)
{
    const InputOnboardingPractice practice(document, OutputLanguage::target(QStringLiteral("ja")), std::nullopt, t0);
    EXPECT_TRUE(practice.id);
    EXPECT_FALSE(practice.translationCompleted);
    EXPECT_TRUE(practice.isActive(document, t0.addSecs(1799)));
    EXPECT_FALSE(practice.isActive(document, t0.addSecs(1800)));
    EXPECT_FALSE(practice.isActive(QUuid::createUuid(), t0));
}

TEST(OnboardingPractice, DictationPracticeOverridesTheOutputLanguage)
{
    PreferencesResource settings;
    settings.revision = 7;
    settings.preferences.customPrompt = QStringLiteral("formal");
    const OutputLanguage japanese = OutputLanguage::target(QStringLiteral("ja"));

    const InputOnboardingPractice dictation(document, japanese, false, t0);
    // Only the output language is expected to change; the revision and the custom prompt must come
    // through, or a practice would lose the user's own settings.
    const PreferencesResource applied = dictation.applying(settings, document, t0.addSecs(60));
    EXPECT_EQ(applied.preferences.output.language, japanese);
    EXPECT_EQ(applied.revision, 7);
    EXPECT_EQ(applied.preferences.customPrompt, QStringLiteral("formal"));

    // Three ways to get the preferences back unchanged: the practice has run out, the document is
    // another one, or the practice is a typed one.
    EXPECT_EQ(dictation.applying(settings, document, t0.addSecs(1800)).preferences, settings.preferences);
    EXPECT_EQ(dictation.applying(settings, QUuid::createUuid(), t0).preferences, settings.preferences);
    const InputOnboardingPractice typed(document, japanese, true, t0);
    EXPECT_EQ(typed.applying(settings, document, t0).preferences, settings.preferences);
}

TEST(OnboardingPractice, StoredFormReadsBackEqual)
{
    InputOnboardingPractice practice(document, OutputLanguage::target(QStringLiteral("de")), true, t0);
    // Moved away from its initial false, so a coder that dropped the field would fail the equality
    // below.
    practice.translationCompleted = true;
    const QByteArray json = InputCoding::makeEncoder().encode(practice);
    // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever order the
    // encoder writes.
    EXPECT_EQ(QJsonDocument::fromJson(json).object().keys(),
              (QStringList{"document_id", "expires_at", "id", "language", "text_mode", "translation_completed"}));
    EXPECT_EQ(InputCoding::makeDecoder().decode<InputOnboardingPractice>(json), practice);
}

// A report from the shared user and document that has taken up no practice; tests vary the time
// and the access, and set further fields themselves.
InputKeyboardPresence presence(QDateTime observedAt, bool fullAccess = true)
{
    return {user, std::move(observedAt), fullAccess, document, std::nullopt};
}

TEST(KeyboardPresence, CurrentForLessThanFiveSecondsInsideTheWindow)
{
    // Leaves 100 seconds after t0, so the lower bound t0 does not interfere with the cases about
    // age.
    const QDateTime now = t0.addSecs(100);
    EXPECT_TRUE(presence(now.addMSecs(-4900)).isCurrent(user, t0, now));
    EXPECT_FALSE(presence(now.addMSecs(-5000)).isCurrent(user, t0, now));
    // A report from the future is refused even by one millisecond.
    EXPECT_FALSE(presence(now.addMSecs(1)).isCurrent(user, t0, now));
    // One second old is fresh enough, but the lower bound lies only half a second back, so the
    // report predates it.
    EXPECT_FALSE(presence(now.addSecs(-1)).isCurrent(user, now.addMSecs(-500), now)) << "observed before since";
    EXPECT_FALSE(presence(now, false).isCurrent(user, t0, now));
    EXPECT_FALSE(presence(now).isCurrent(QUuid::createUuid(), t0, now));
}

// Starts from a report that confirms and then breaks one condition at a time on a copy, so the
// original stays valid for the next case.
TEST(KeyboardPresence, ConfirmsOnlyTheTypedPracticeItTookUp)
{
    const QDateTime now = t0.addSecs(100);
    const InputOnboardingPractice typed(document, OutputLanguage::target(QStringLiteral("ja")), true, t0);
    InputKeyboardPresence report = presence(now);
    report.incomingPracticeId = typed.id;
    EXPECT_TRUE(report.confirmsIncoming(typed, user, t0, now));

    // A practice without an id can't be matched, even though the report names one.
    InputOnboardingPractice withoutId = typed;
    withoutId.id.reset();
    EXPECT_FALSE(report.confirmsIncoming(withoutId, user, t0, now));
    InputKeyboardPresence noDocument = report;
    noDocument.documentId.reset();
    EXPECT_FALSE(noDocument.confirmsIncoming(typed, user, t0, now));
    InputOnboardingPractice dictation = typed;
    dictation.textMode = false;
    EXPECT_FALSE(report.confirmsIncoming(dictation, user, t0, now));
    InputKeyboardPresence otherPractice = report;
    otherPractice.incomingPracticeId = QUuid::createUuid();
    EXPECT_FALSE(otherPractice.confirmsIncoming(typed, user, t0, now));
    // By now the practice has reached its 1800 seconds and the report is 1700 seconds old.
    EXPECT_FALSE(report.confirmsIncoming(typed, user, t0, t0.addSecs(1800)));
}

// The date is an inclusive upper limit: a report from that exact moment counts, one from a
// millisecond later does not.
TEST(KeyboardPresence, ConfirmsAccessUpToTheGivenDate)
{
    EXPECT_TRUE(presence(t0).confirmsAccess(user, t0));
    EXPECT_FALSE(presence(t0.addMSecs(1)).confirmsAccess(user, t0));
    EXPECT_FALSE(presence(t0, false).confirmsAccess(user, t0));
    EXPECT_FALSE(presence(t0).confirmsAccess(QUuid::createUuid(), t0));
}

} // namespace
