/*
 * Checks the merge rules of TranslationTranscript in two ways: a table of hand-written cases, and
 * long random sequences held step by step against walkMerge, a plain linear form of the same
 * rules. Both load lines with assign, feed results through merge and compare the complete list
 * afterwards, so a neighbouring line that moved or changed fails too. The random test carries its
 * transcript and its expected list from step to step, so both must get the same assign, clear and
 * merge calls in the same order.
 */
#include "translation/TranslationTranscript.h"
#include "TranslationLinePrinting.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>

namespace {

// The end follows from the start, so 100 gives 200, and two lines with different starts differ in
// their ends as well. A case that expects no change from an update with the same texts therefore
// has to repeat the start.
TranslationLine translationTranscriptTestLine(const char* id, qint64 start, const char* language, const char* original,
                                              const char* translated, bool final)
{
    // Designated initializers must follow the order in which TranslationLine declares its members,
    // or this does not compile.
    return TranslationLine{.id = QString::fromUtf8(id),
                           .start = start,
                           .end = start + 100,
                           .original = QString::fromUtf8(original),
                           .translated = QString::fromUtf8(translated),
                           .language = QString::fromUtf8(language),
                           .final = final};
}

// One row of the table: merging `merged` into `before` must leave `after`. The table fills the
// fields by position, so a new field anywhere but at the end shifts the values of every case.
struct MergeCase
{
    // Also becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    QList<TranslationLine> before;
    TranslationLine merged;
    // When true, a line with the same start and language counts as a match even if its id differs;
    // when false, only the id decides.
    bool mediaRule;
    QList<TranslationLine> after;
    // True for an inserted line as well as for an updated one; false when the result was dropped
    // or left the existing line equal.
    bool changed;
    // googletest finds this through argument-dependent lookup and prints the name in place of the
    // bytes of the struct.
    friend void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }
};

class TranscriptMerging : public testing::TestWithParam<MergeCase>
{
};

TEST_P(TranscriptMerging, FollowsTheFirstMatch)
{
    const MergeCase& c = GetParam();
    TranslationTranscript transcript;
    // The order given here has to survive: one case assigns starts 300 and 100 and expects them
    // still in that order after the merge.
    transcript.assign(c.before);
    // The merge has to run before the lines are read below. The cast reduces the returned Touched
    // to whether anything happened; its kind and row are checked by the random test.
    EXPECT_EQ(bool(transcript.merge(c.merged, c.mediaRule)), c.changed);
    EXPECT_EQ(transcript.lines(), c.after);
}

// In MediaSameMomentReplaces, t2:0 takes the row of t1:5 with its own id and "Hallo!", but keeps
// "Hello" because it brings no translation. In FirstMatchOfEitherKind, the new line matches row 0
// by start and language and row 1 by id; row 0 wins, so two rows end up with the id t2:2.
INSTANTIATE_TEST_SUITE_P(
    Rules, TranscriptMerging,
    testing::Values(MergeCase{"UpdateTakesEverythingNew",
                              {translationTranscriptTestLine("p:1", 100, "de", "Hal", "", false)},
                              translationTranscriptTestLine("p:1", 120, "en", "Hallo", "Hello", true),
                              false,
                              {translationTranscriptTestLine("p:1", 120, "en", "Hallo", "Hello", true)},
                              true},
                    MergeCase{"EmptyTextsKeepTheExisting",
                              {translationTranscriptTestLine("p:1", 100, "de", "Hallo", "Hello", false)},
                              translationTranscriptTestLine("p:1", 100, "de", "", "", false),
                              false,
                              {translationTranscriptTestLine("p:1", 100, "de", "Hallo", "Hello", false)},
                              false},
                    MergeCase{"EmptyOriginalKeepsTheExisting",
                              {translationTranscriptTestLine("p:1", 100, "de", "Hallo", "Hi", false)},
                              translationTranscriptTestLine("p:1", 100, "de", "", "Hello", true),
                              false,
                              {translationTranscriptTestLine("p:1", 100, "de", "Hallo", "Hello", true)},
                              true},
                    MergeCase{"FinalNotReplacedByOpen",
                              {translationTranscriptTestLine("p:1", 100, "de", "Hallo", "Hello", true)},
                              translationTranscriptTestLine("p:1", 100, "de", "Hallo Welt", "Hello world", false),
                              false,
                              {translationTranscriptTestLine("p:1", 100, "de", "Hallo", "Hello", true)},
                              false},
                    MergeCase{"FinalReplacedByFinal",
                              {translationTranscriptTestLine("p:1", 100, "de", "Hallo", "Hello", true)},
                              translationTranscriptTestLine("p:1", 100, "de", "Hallo Welt", "Hello world", true),
                              false,
                              {translationTranscriptTestLine("p:1", 100, "de", "Hallo Welt", "Hello world", true)},
                              true},
                    MergeCase{"UpdateStaysInPlace",
                              {translationTranscriptTestLine("p:1", 100, "de", "a", "", false),
                               translationTranscriptTestLine("p:2", 200, "de", "b", "", false)},
                              translationTranscriptTestLine("p:1", 300, "de", "a", "A", true),
                              false,
                              {translationTranscriptTestLine("p:1", 300, "de", "a", "A", true),
                               translationTranscriptTestLine("p:2", 200, "de", "b", "", false)},
                              true},
                    MergeCase{"MediaSameMomentReplaces",
                              {translationTranscriptTestLine("t1:5", 1000, "de", "Hallo", "Hello", false)},
                              translationTranscriptTestLine("t2:0", 1000, "de", "Hallo!", "", false),
                              true,
                              {translationTranscriptTestLine("t2:0", 1000, "de", "Hallo!", "Hello", false)},
                              true},
                    MergeCase{"LiveSameMomentGoesBeside",
                              {translationTranscriptTestLine("t1:5", 1000, "de", "Hallo", "Hello", true),
                               translationTranscriptTestLine("t1:6", 2000, "de", "b", "", false)},
                              translationTranscriptTestLine("t2:0", 1000, "de", "Hallo!", "", false),
                              false,
                              {translationTranscriptTestLine("t1:5", 1000, "de", "Hallo", "Hello", true),
                               translationTranscriptTestLine("t2:0", 1000, "de", "Hallo!", "", false),
                               translationTranscriptTestLine("t1:6", 2000, "de", "b", "", false)},
                              true},
                    MergeCase{"MediaOtherLanguageGoesBeside",
                              {translationTranscriptTestLine("t1:5", 1000, "de", "Hallo", "Hello", true)},
                              translationTranscriptTestLine("t2:0", 1000, "fr", "Salut", "", false),
                              true,
                              {translationTranscriptTestLine("t1:5", 1000, "de", "Hallo", "Hello", true),
                               translationTranscriptTestLine("t2:0", 1000, "fr", "Salut", "", false)},
                              true},
                    MergeCase{"MediaFinalNotReplacedByOpenOfSameMoment",
                              {translationTranscriptTestLine("t1:5", 1000, "de", "Hallo", "Hello", true)},
                              translationTranscriptTestLine("t2:0", 1000, "de", "Hallo!", "", false),
                              true,
                              {translationTranscriptTestLine("t1:5", 1000, "de", "Hallo", "Hello", true)},
                              false},
                    MergeCase{"FirstMatchOfEitherKind",
                              {translationTranscriptTestLine("t1:1", 500, "de", "x", "", false),
                               translationTranscriptTestLine("t2:2", 100, "de", "y", "", false)},
                              translationTranscriptTestLine("t2:2", 500, "de", "z", "", false),
                              true,
                              {translationTranscriptTestLine("t2:2", 500, "de", "z", "", false),
                               translationTranscriptTestLine("t2:2", 100, "de", "y", "", false)},
                              true},
                    MergeCase{"FirstOfRepeatedIds",
                              {translationTranscriptTestLine("p:1", 100, "de", "x", "", false),
                               translationTranscriptTestLine("p:1", 200, "de", "y", "", false)},
                              translationTranscriptTestLine("p:1", 150, "de", "z", "", false),
                              false,
                              {translationTranscriptTestLine("p:1", 150, "de", "z", "", false),
                               translationTranscriptTestLine("p:1", 200, "de", "y", "", false)},
                              true},
                    MergeCase{"EqualStartGoesAfter",
                              {translationTranscriptTestLine("p:1", 100, "de", "a", "", false),
                               translationTranscriptTestLine("p:2", 100, "de", "b", "", false),
                               translationTranscriptTestLine("p:3", 200, "de", "c", "", false)},
                              translationTranscriptTestLine("p:4", 100, "de", "d", "", false),
                              false,
                              {translationTranscriptTestLine("p:1", 100, "de", "a", "", false),
                               translationTranscriptTestLine("p:2", 100, "de", "b", "", false),
                               translationTranscriptTestLine("p:4", 100, "de", "d", "", false),
                               translationTranscriptTestLine("p:3", 200, "de", "c", "", false)},
                              true},
                    MergeCase{"BeforeTheFirstLaterInUnsortedLines",
                              {translationTranscriptTestLine("p:1", 300, "de", "a", "", false),
                               translationTranscriptTestLine("p:2", 100, "de", "b", "", false)},
                              translationTranscriptTestLine("p:3", 200, "de", "c", "", false),
                              false,
                              {translationTranscriptTestLine("p:3", 200, "de", "c", "", false),
                               translationTranscriptTestLine("p:1", 300, "de", "a", "", false),
                               translationTranscriptTestLine("p:2", 100, "de", "b", "", false)},
                              true},
                    MergeCase{"AppendedWhenNoneStartsLater",
                              {translationTranscriptTestLine("p:1", 100, "de", "a", "", false)},
                              translationTranscriptTestLine("p:2", 100, "de", "b", "", false),
                              false,
                              {translationTranscriptTestLine("p:1", 100, "de", "a", "", false),
                               translationTranscriptTestLine("p:2", 100, "de", "b", "", false)},
                              true},
                    MergeCase{"IntoNoLines",
                              {},
                              translationTranscriptTestLine("p:1", 100, "de", "a", "", false),
                              true,
                              {translationTranscriptTestLine("p:1", 100, "de", "a", "", false)},
                              true}),
    [](const testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

// The rules as a plain walk over the lines, to hold the indexed transcript against; reports the row
// it touched as the transcript does.
using Touched = TranslationTranscript::Touched;
// Changes at most one row: the first match is updated or left alone, and only without a match is
// the line inserted.
Touched walkMerge(QList<TranslationLine>& lines, const TranslationLine& line, bool mediaRule)
{
    // The order of the rows decides between several matches: with p:1 at 100 and again at 200, an
    // update of p:1 to 150 goes into row 0 and leaves row 1 as it was.
    for (qsizetype row = 0; row < lines.size(); ++row) {
        TranslationLine& existing = lines[row];
        // The id counts under both rules. The second test needs equal languages, so "fr" at 1000
        // does not match "de" at 1000, while two empty languages do match.
        if (existing.id == line.id ||
            (mediaRule && existing.start == line.start && existing.language == line.language)) {
            // An open result never overwrites a final line, whatever texts it brings; a final one
            // may.
            if (existing.final && !line.final) {
                // Returning here also ends the search, so the dropped result neither updates a
                // later match nor gets inserted as a new line.
                return {};
            }
            // Starting from the new line means that id, start, end, language and final come from
            // it, even an empty language; only the two texts can be carried over.
            TranslationLine merged = line;
            // An empty text means nothing new, not a deletion: "Hallo"/"Hi" merged with ""/"Hello"
            // gives "Hallo"/"Hello".
            if (merged.original.isEmpty()) {
                merged.original = existing.original;
            }
            // Decided apart from the original, so a changed original can stand beside the older
            // translation until a new one arrives.
            if (merged.translated.isEmpty()) {
                merged.translated = existing.translated;
            }
            // Must be compared before the assignment below, after which both are equal. The
            // carried-over texts are already in place, so an update with nothing but empty texts
            // can count as no change.
            const bool changed = merged != existing;
            // The row stays where it is even if its start moves: p:1 going from 100 to 300 remains
            // ahead of p:2 at 200. The list is therefore not always sorted by start.
            existing = merged;
            return changed ? Touched{Touched::Kind::changed, row} : Touched{};
        }
    }
    // Strictly later, so equal starts keep their order of arrival: 100 into 100, 100, 200 lands at
    // row 2. The search has to be linear because the lines may be unsorted: 200 into 300, 100
    // lands at row 0.
    const auto later =
        std::find_if(lines.begin(), lines.end(), [&](const TranslationLine& e) { return e.start > line.start; });
    // Taken before the insertion, which invalidates the iterator. If no line starts later, this
    // equals the old size and the line is appended.
    const qsizetype row = later - lines.begin();
    lines.insert(later, line);
    return Touched{Touched::Kind::inserted, row};
}

// Which value of mediaRule the steps of a sequence pass to merge; mixed draws it anew for each
// step.
enum class Rule
{
    live,
    media,
    mixed,
};

struct RandomCase
{
    unsigned seed;
    Rule rule;
    // How many distinct ids and starts the results draw from: few give many repeats and equal starts.
    int ids;
    int starts;
    friend void PrintTo(const RandomCase& c, std::ostream* out)
    {
        *out << "seed " << c.seed << " rule " << int(c.rule) << " ids " << c.ids << " starts " << c.starts;
    }
};

class TranscriptAgainstWalk : public testing::TestWithParam<RandomCase>
{
};

// Random results (repeated ids and sentences whose start moves, equal starts, open and final
// updates, empty texts, assigned lines out of order with repeated ids) give the same lines and the
// same answers and the same touched rows as the walk, after every merge.
TEST_P(TranscriptAgainstWalk, MatchesThePlainWalk)
{
    const RandomCase& c = GetParam();
    // A fixed seed repeats the same sequence on every run with one standard library; the
    // distribution's results may differ between libraries.
    std::mt19937 random(c.seed);
    // Gives 0 to count - 1, so count must be at least 1. Each call advances the shared generator,
    // so adding or removing one changes everything drawn after it.
    const auto pick = [&](int count) { return int(std::uniform_int_distribution<int>(0, count - 1)(random)); };
    const char* const languages[] = {"de", "en", ""};
    // One text in four is empty, which keeps the carrying over of existing texts in play.
    const char* const texts[] = {"", "a", "b", "c"};
    const auto randomLine = [&] {
        const QString task = QStringLiteral("t%1").arg(pick(3));
        // With ids at 8 this draws from t0:0 to t2:7, 24 ids in all; with starts at 6, from 0 to
        // 200 in steps of 40. Braced initializers run in order, which fixes the order of the
        // draws.
        return TranslationLine{.id = task + ':' + QString::number(pick(c.ids)),
                               .start = qint64(pick(c.starts)) * 40,
                               .end = 0,
                               .original = QString::fromUtf8(texts[pick(4)]),
                               .translated = QString::fromUtf8(texts[pick(4)]),
                               .language = QString::fromUtf8(languages[pick(3)]),
                               .final = pick(3) == 0};
    };

    TranslationTranscript transcript;
    QList<TranslationLine> expected;
    for (int step = 0; step < 4000; ++step) {
        // Steps 1000, 2000 and 3000 assign over a transcript already in use, so anything left from
        // the earlier lines would show up as a difference.
        if (step % 1000 == 0) {
            // Lines as a saved record may hold them: any order, repeated ids.
            QList<TranslationLine> assigned;
            // The count is drawn once, from 0 to 59, so the assigned list can also be empty.
            for (int i = pick(60); i > 0; --i) {
                assigned.append(randomLine());
            }
            transcript.assign(assigned);
            expected = assigned;
        } else if (step == 2500) {
            // The steps from here to 2999 build the lines up again from none, beginning with the
            // merge in this same step.
            transcript.clear();
            expected.clear();
        }
        const TranslationLine next = randomLine();
        // Only mixed draws a number here, because the other rules settle the condition first.
        const bool mediaRule = c.rule == Rule::media || (c.rule == Rule::mixed && pick(2) == 0);
        const Touched touched = walkMerge(expected, next, mediaRule);
        const Touched merged = transcript.merge(next, mediaRule);
        // Stops at the first difference: once the two lists diverge, later steps would only report
        // consequences of it.
        ASSERT_EQ(merged.kind, touched.kind) << "step " << step;
        ASSERT_EQ(merged.row, touched.row) << "step " << step;
        ASSERT_EQ(transcript.lines(), expected) << "step " << step;
    }
}

// Small ranges such as 8 and 6 make most results hit existing lines, while 300 and 200 lead to
// more insertions and longer lists. The last two cases pull the ranges apart: many ids with few
// starts, then few ids with many starts.
INSTANTIATE_TEST_SUITE_P(Sequences, TranscriptAgainstWalk,
                         testing::Values(RandomCase{1, Rule::live, 8, 6}, RandomCase{2, Rule::media, 8, 6},
                                         RandomCase{3, Rule::mixed, 8, 6}, RandomCase{4, Rule::live, 300, 200},
                                         RandomCase{5, Rule::media, 300, 200}, RandomCase{6, Rule::mixed, 300, 40},
                                         RandomCase{7, Rule::mixed, 40, 300}));

} // namespace
