#pragma once

#include "translation/TranslationLine.h"
#include "translation/TranslationTranscript.h"

#include <QAbstractListModel>
#include <QList>

// The transcript of the translation model as a list a view can show: one row per line, in
// transcript order. A result that adds a sentence inserts its one row and a result that updates a
// sentence changes its one row, so a long transcript is never read again as a whole while it grows;
// only a transcript replaced whole (a new record, a cleared transcript, a saved record opened) resets
// the list. Only the translation model changes it.
class TranscriptListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        idRole = Qt::UserRole + 1,
        startRole,
        endRole,
        originalRole,
        translatedRole,
        languageRole,
        finalRole,
        // The whole TranslationLine.
        lineRole,
    };
    Q_ENUM(Role)

    explicit TranscriptListModel(QObject* parent = nullptr);

    const QList<TranslationLine>& lines() const { return m_transcript.lines(); }
    // The row of the last line with `id`, found in the transcript's index; -1 for none.
    int rowOf(const QString& id) const { return int(m_transcript.rowOf(id)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The display role is the translation, or the original while there is none.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend class TranslationModel;

    // Replaces every line; false (and no reset) when the lines are those already there.
    bool replace(QList<TranslationLine> lines);
    // Merges one result (TranslationTranscript::merge), announcing the row it inserts or changes.
    TranslationTranscript::Touched merge(const TranslationLine& line, bool mediaRule);

    TranslationTranscript m_transcript;
};
