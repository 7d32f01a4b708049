#include "translation/TranslationTranscript.h"

#include <algorithm>
#include <limits>

void TranslationTranscript::assign(QList<TranslationLine> lines)
{
    m_lines = std::move(lines);
    rebuild();
}

void TranslationTranscript::clear()
{
    m_lines.clear();
    rebuild();
}

TranslationTranscript::Touched TranslationTranscript::merge(const TranslationLine& line, bool mediaRule)
{
    Merge planned = plan(line, mediaRule);
    const Touched touched = planned.touched;
    apply(std::move(planned));
    return touched;
}

TranslationTranscript::Merge TranslationTranscript::plan(const TranslationLine& line, bool mediaRule) const
{
    using Kind = Touched::Kind;
    const qsizetype match = firstMatch(line, mediaRule);
    if (match < 0) {
        // The first line that starts later is the first whose running maximum exceeds the start,
        // and the running maximum never falls, sorted lines or not.
        const auto later = std::upper_bound(m_runningMaximum.begin(), m_runningMaximum.end(), line.start);
        return Merge{Touched{Kind::inserted, later - m_runningMaximum.begin()}, line};
    }
    const TranslationLine& existing = m_lines.at(match);
    if (existing.final && !line.final) {
        return {};
    }
    TranslationLine merged = line;
    if (merged.original.isEmpty()) {
        merged.original = existing.original;
    }
    if (merged.translated.isEmpty()) {
        merged.translated = existing.translated;
    }
    if (merged == existing) {
        return {};
    }
    return Merge{Touched{Kind::changed, match}, std::move(merged)};
}

void TranslationTranscript::apply(Merge merge)
{
    switch (merge.touched.kind) {
    case Touched::Kind::none:
        return;
    case Touched::Kind::inserted:
        insertAt(merge.touched.row, merge.line);
        return;
    case Touched::Kind::changed:
        replaceAt(merge.touched.row, std::move(merge.line));
        return;
    }
}

qsizetype TranslationTranscript::firstMatch(const TranslationLine& line, bool mediaRule) const
{
    qsizetype first = -1;
    const auto byId = m_byId.constFind(line.id);
    if (byId != m_byId.cend()) {
        first = m_positions[size_t(byId->front())];
    }
    if (mediaRule) {
        const auto byMoment = m_byMoment.constFind(Moment{line.start, line.language});
        if (byMoment != m_byMoment.cend()) {
            const qsizetype position = m_positions[size_t(byMoment->front())];
            first = first < 0 ? position : std::min(first, position);
        }
    }
    return first;
}

template <typename Key>
void TranslationTranscript::addHolder(QHash<Key, Holders>& index, const Key& key, Handle handle)
{
    Holders& holders = index[key];
    const auto before = [this](Handle a, Handle b) { return m_positions[size_t(a)] < m_positions[size_t(b)]; };
    holders.insert(std::lower_bound(holders.begin(), holders.end(), handle, before), handle);
}

template <typename Key>
void TranslationTranscript::removeHolder(QHash<Key, Holders>& index, const Key& key, Handle handle)
{
    const auto found = index.find(key);
    Holders& holders = *found;
    holders.erase(std::find(holders.begin(), holders.end(), handle));
    if (holders.isEmpty()) {
        index.erase(found);
    }
}

void TranslationTranscript::replaceAt(qsizetype position, TranslationLine line)
{
    TranslationLine& existing = m_lines[position];
    const Handle handle = m_handles[size_t(position)];
    if (existing.id != line.id) {
        removeHolder(m_byId, existing.id, handle);
        addHolder(m_byId, line.id, handle);
    }
    const bool moved = existing.start != line.start;
    if (moved || existing.language != line.language) {
        removeHolder(m_byMoment, Moment{existing.start, existing.language}, handle);
        addHolder(m_byMoment, Moment{line.start, line.language}, handle);
    }
    existing = std::move(line);
    if (moved) {
        refreshRunningMaximum(position);
    }
}

void TranslationTranscript::insertAt(qsizetype position, const TranslationLine& line)
{
    const auto handle = Handle(m_positions.size());
    m_lines.insert(position, line);
    m_handles.insert(m_handles.begin() + position, handle);
    m_runningMaximum.insert(m_runningMaximum.begin() + position, line.start);
    m_positions.push_back(position);
    for (size_t later = size_t(position) + 1; later < m_handles.size(); ++later) {
        m_positions[size_t(m_handles[later])] = qsizetype(later);
    }
    refreshRunningMaximum(position);
    addHolder(m_byId, line.id, handle);
    addHolder(m_byMoment, Moment{line.start, line.language}, handle);
}

// Recomputes the running maximum from a position whose start changed, up to the first position
// where it comes out as before (from there on nothing changes).
void TranslationTranscript::refreshRunningMaximum(qsizetype from)
{
    qint64 maximum = from > 0 ? m_runningMaximum[size_t(from) - 1] : std::numeric_limits<qint64>::min();
    for (auto position = size_t(from); position < m_runningMaximum.size(); ++position) {
        maximum = std::max(maximum, m_lines.at(qsizetype(position)).start);
        if (position > size_t(from) && m_runningMaximum[position] == maximum) {
            return;
        }
        m_runningMaximum[position] = maximum;
    }
}

void TranslationTranscript::rebuild()
{
    const auto count = size_t(m_lines.size());
    m_handles.resize(count);
    m_positions.resize(count);
    m_runningMaximum.resize(count);
    m_byId.clear();
    m_byMoment.clear();
    qint64 maximum = std::numeric_limits<qint64>::min();
    for (size_t position = 0; position < count; ++position) {
        const TranslationLine& line = m_lines.at(qsizetype(position));
        m_handles[position] = Handle(position);
        m_positions[position] = qsizetype(position);
        maximum = std::max(maximum, line.start);
        m_runningMaximum[position] = maximum;
        // In list order, so each key's holders come out in order.
        m_byId[line.id].append(Handle(position));
        m_byMoment[Moment{line.start, line.language}].append(Handle(position));
    }
}

qsizetype TranslationTranscript::rowOf(const QString& id) const
{
    const auto holders = m_byId.constFind(id);
    if (holders == m_byId.cend() || holders->isEmpty()) {
        return -1;
    }
    // Holders stay in list order: the last one is the last line with the id.
    return m_positions[size_t(holders->back())];
}
