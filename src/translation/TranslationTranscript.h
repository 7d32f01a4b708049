#pragma once

#include "translation/TranslationLine.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <vector>

// The ordered lines of a transcript and the merging of a new result into them.
//
// Merging finds the first line that matches the new one (the same id; in a media session also the
// same start and language) and updates it in place, or inserts the new line before the first line
// that starts later. Updates in place may move a line's start, so the lines need not stay sorted;
// the rule is still "the first such line in list order". Indexes on the id, on the start with the
// language and on the running maximum of the starts answer both questions without walking the
// lines, and give the same answers a walk would.
class TranslationTranscript
{
public:
    const QList<TranslationLine>& lines() const { return m_lines; }
    void assign(QList<TranslationLine> lines);
    // The position of the last line with `id`, from the index; -1 when no line has it.
    qsizetype rowOf(const QString& id) const;
    void clear();

    // What a merge did to the lines: nothing, one line inserted at `row`, or the line at `row`
    // changed in place. True when the lines changed.
    struct Touched
    {
        enum class Kind
        {
            none,
            inserted,
            changed,
        };
        Kind kind = Kind::none;
        qsizetype row = -1;

        explicit operator bool() const { return kind != Kind::none; }
        friend bool operator==(const Touched&, const Touched&) = default;
    };

    // A merge worked out but not yet made: what it will touch and the line that will stand there.
    // Lets a list model announce the row before the lines change.
    struct Merge
    {
        Touched touched;
        TranslationLine line;
    };

    // Merges one line: a matching line takes its id, times, language and final flag, and keeps its
    // own texts where the new ones are empty; a final line is never replaced by one that is not
    // final. Without a match the line is inserted in start order, after lines of the same start.
    // mediaRule also matches a line of the same start and language. Reports the row it touched.
    Touched merge(const TranslationLine& line, bool mediaRule);
    // The two halves of merge: what it would do, and doing it (nothing for a merge that touches
    // nothing). A planned merge must be applied before the lines change in any other way.
    Merge plan(const TranslationLine& line, bool mediaRule) const;
    void apply(Merge merge);

private:
    // A line's stable number, kept while insertions move its position.
    using Handle = int;
    // The lines holding one key, in list order (insertions never reorder existing lines).
    using Holders = QVarLengthArray<Handle, 1>;

    struct Moment
    {
        qint64 start = 0;
        QString language;
        friend bool operator==(const Moment&, const Moment&) = default;
        friend size_t qHash(const Moment& moment, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, moment.start, moment.language);
        }
    };

    qsizetype firstMatch(const TranslationLine& line, bool mediaRule) const;
    template <typename Key>
    void addHolder(QHash<Key, Holders>& index, const Key& key, Handle handle);
    template <typename Key>
    void removeHolder(QHash<Key, Holders>& index, const Key& key, Handle handle);
    void replaceAt(qsizetype position, TranslationLine line);
    void insertAt(qsizetype position, const TranslationLine& line);
    void refreshRunningMaximum(qsizetype from);
    void rebuild();

    QList<TranslationLine> m_lines;
    // Per position: the handle of the line there, and the largest start up to and including it.
    std::vector<Handle> m_handles;
    std::vector<qint64> m_runningMaximum;
    // Per handle: the line's current position.
    std::vector<qsizetype> m_positions;
    QHash<QString, Holders> m_byId;
    QHash<Moment, Holders> m_byMoment;
};
