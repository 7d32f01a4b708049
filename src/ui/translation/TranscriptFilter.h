#pragma once

#include "translation/TranslationDisplaySettings.h"
#include "translation/TranslationLine.h"

#include <QSortFilterProxyModel>

class TranscriptListModel;

// The transcript's lines that show text under one display content, in transcript order: a filter over
// the translation model's list, so that a pane reads the lines where they are kept and hears of each
// row the list inserts or changes. Lines are read and rows found without copying or walking them.
class TranscriptFilter final : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TranscriptFilter(TranscriptListModel* transcript, QObject* parent = nullptr);

    // Whether `line` shows text under `content` (emptiness is a length of zero; whitespace counts).
    static bool hasText(const TranslationLine& line, TranslationDisplaySettings::Content content);

    TranslationDisplaySettings::Content content() const { return m_content; }
    // Filters anew when the content differs.
    void setContent(TranslationDisplaySettings::Content content);

    int count() const { return rowCount(); }
    const TranslationLine& line(int row) const;
    // The row of the last line with `id`; -1 when it is not shown.
    int rowOf(const QString& id) const;
    // The row the transcript's row `sourceRow` is shown in; -1 when it is not shown.
    int rowOfSource(int sourceRow) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    TranscriptListModel* m_transcript;
    TranslationDisplaySettings::Content m_content = TranslationDisplaySettings::Content::bilingual;
};
