#pragma once

#include "dictation/InputProductivity.h"

#include <QWidget>

class ContextHelp;
class KitLabel;
class QBoxLayout;

// What voice input has done for the user on this computer: the words written by dictation and the
// minutes it saved against typing, side by side or one under the other; before the first counted
// dictation, a sentence saying that the figures will appear. A passive view of the figures it is
// given. The minutes label carries a help button that says how the estimate is made.
class InputProductivityView : public QWidget
{
    Q_OBJECT
public:
    InputProductivityView(const InputProductivity& metrics, bool vertical, QWidget* parent = nullptr);

    void setMetrics(const InputProductivity& metrics);
    void setVertical(bool vertical);
    // The height the card takes at `width` in either arrangement, whichever it shows now, so that an
    // owner short of room can tell whether the side-by-side one would fit where the stacked one does not.
    int heightFor(bool vertical, int width) const;

    // The words as an integer in the current locale's style, with its grouping ("12,345" in English).
    static QString wordsText(qint64 words);
    // The seconds saved as minutes with one decimal, always with a full stop and never grouped
    // ("1234.5" in every locale).
    static QString minutesText(double secondsSaved);

    static constexpr int verticalSpacing = 20;
    static constexpr int horizontalSpacing = 32;
    static constexpr int blockSpacing = 5;
    static constexpr int labelSpacing = 4;
    static constexpr qreal valuePixels = 30;
    static constexpr qreal labelPixels = 13;
    static constexpr qreal emptyPixels = 15;

private:
    QWidget* figureBlock(KitLabel** value, KitLabel** label, const QString& text, ContextHelp* help);
    void refresh();
    void arrange();

    InputProductivity m_metrics;
    bool m_vertical;
    KitLabel* m_empty;
    QWidget* m_figures;
    QBoxLayout* m_figureLayout;
    QWidget* m_wordsBlock;
    QWidget* m_minutesBlock;
    KitLabel* m_wordsValue = nullptr;
    KitLabel* m_minutesValue = nullptr;
    KitLabel* m_wordsLabel = nullptr;
    KitLabel* m_minutesLabel = nullptr;
    ContextHelp* m_help;
};
