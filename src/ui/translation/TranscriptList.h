#pragma once

#include "translation/TranslationLine.h"
#include "ui/kit/Animation.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>

#include <optional>
#include <vector>

class TranscriptCard;
class TranscriptFilter;
class TranslationModel;

// The transcript's scrolling rows, built only for the rows near the viewport and reused as the
// view moves: a session of thousands of lines keeps a screenful of row widgets. Row heights are
// measured from the texts (TranscriptCard::heightFor, NaturalTranscriptText::heightFor), one row at a
// time as lines arrive, so a new line at the end costs the same however long the transcript is.
// Rows are cards or, in the document view, paragraphs of one text. The lines are those of the pane's
// filter, read where the model keeps them.
class TranscriptList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class Rows
    {
        cards,
        originals,
        translations,
    };

    TranscriptList(TranslationModel* model, const TranscriptFilter* lines, bool floating, QWidget* parent = nullptr);
    ~TranscriptList() override;

    // Shows every line of the filter as rows of `kind`, measuring each.
    void setRows(Rows kind);
    // The filter's rows `first` to `last` were added at its end; only they are measured.
    void appendRows(int first, int last);
    // The filter's rows `first` to `last` changed in place; only they are measured again.
    void changeRows(int first, int last);
    // The rows measured and shown (the filter may already hold more while it announces them).
    int count() const;
    Rows rows() const { return m_kind; }

    void setCurrentLine(const std::optional<QString>& id);

    // The frame of a line's row in viewport coordinates; none for an id that is not listed.
    std::optional<QRect> rowFrame(const QString& id) const;
    int contentHeight() const;
    // How many row heights were measured so far.
    quint64 measurements() const { return m_measurements; }

    // Shows the end of the list, at once.
    void scrollToBottom();
    // Puts the row of `id` in the middle of the viewport, moving there in 0.25 s with `animated`.
    void centre(const QString& id, bool animated);

    static constexpr int verticalPadding = 6;
    static constexpr Clock::Duration centreDuration = clockSeconds(0.25);

signals:
    // A key that scrolls (pages, arrows, Home, End) was pressed in the focused list.
    void keyboardScrolled();
    void contentHeightChanged();
    // The viewport took a new size: what was in view may not be any more.
    void viewportResized();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Shows the focus ring over the rows while the list holds the keyboard.
    void refreshFocusFrame();
    int rowWidth() const;
    int measure(const TranslationLine& line) const;
    // Measures every row again (a new width or kind).
    void remeasure();
    void updateRange();
    // Builds, reuses and places the rows that the viewport shows.
    void placeRows();
    QWidget* takeRow();
    void showLine(QWidget* row, const TranslationLine& line) const;
    void stepScroll();

    QPointer<TranslationModel> m_model;
    bool m_floating;
    Rows m_kind = Rows::cards;
    const TranscriptFilter* m_lines;
    std::vector<int> m_heights;
    // The top of each row in content coordinates.
    std::vector<int> m_tops;
    std::optional<QString> m_current;
    int m_width = -1;
    QHash<qsizetype, QWidget*> m_built;
    std::vector<QWidget*> m_spare;
    TranscriptCard* m_measureCard = nullptr;
    mutable quint64 m_measurements = 0;
    Animation m_scroll;
    bool m_scrolling = false;
    QWidget* m_focusFrame = nullptr;
};
