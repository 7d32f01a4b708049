/*
 * Narrows the transcript to the rows that have text under the chosen display content, and converts
 * row numbers between the transcript and what is left of it. The test and line() both index the
 * transcript's own list of lines by source row.
 */
#include "ui/translation/TranscriptFilter.h"

#include "translation/TranscriptListModel.h"

TranscriptFilter::TranscriptFilter(TranscriptListModel* transcript, QObject* parent)
    : QSortFilterProxyModel(parent), m_transcript(transcript)
{
    // Rows keep the transcript's order: nothing is ever sorted.
    setDynamicSortFilter(true);
    setSourceModel(transcript);
}

bool TranscriptFilter::hasText(const TranslationLine& line, TranslationDisplaySettings::Content content)
{
    using Content = TranslationDisplaySettings::Content;
    switch (content) {
    case Content::translation:
        return !line.translated.isEmpty();
    case Content::original:
        return !line.original.isEmpty();
    // A line with only its original is shown here, but under translation content it stays out
    // until its translated text arrives.
    case Content::bilingual:
        return !line.original.isEmpty() || !line.translated.isEmpty();
    }
    return false;
}

void TranscriptFilter::setContent(TranslationDisplaySettings::Content content)
{
    if (content != m_content) {
        m_content = content;
        invalidateFilter();
    }
}

const TranslationLine& TranscriptFilter::line(int row) const
{
    return m_transcript->lines().at(mapToSource(index(row, 0)).row());
}

int TranscriptFilter::rowOf(const QString& id) const
{
    return m_transcript ? rowOfSource(m_transcript->rowOf(id)) : -1;
}

int TranscriptFilter::rowOfSource(int sourceRow) const
{
    if (sourceRow < 0 || !m_transcript) {
        return -1;
    }
    // A row the filter has left out maps to an invalid index, which becomes -1.
    const QModelIndex shown = mapFromSource(m_transcript->index(sourceRow));
    return shown.isValid() ? shown.row() : -1;
}

bool TranscriptFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // The transcript is a flat list, so rows under a valid parent are refused.
    return !sourceParent.isValid() && sourceRow < m_transcript->lines().size() &&
           hasText(m_transcript->lines().at(sourceRow), m_content);
}
