#pragma once

#include <QDialog>

class ActionButton;
class AppModel;
class Card;
class KitLabel;
class QScrollArea;
class QVBoxLayout;

// The sheet of the last voice input, window-modal over the main window while the model's
// showLastResult holds: the output and, when it differs, what was recognised from the speech, both
// selectable, and a button that copies the output. Its height follows the texts, measured once per
// new result rather than on every paint (an output can be very long); past the tallest sheet the
// cards scroll between the fixed header and footer.
class ResultView : public QDialog
{
    Q_OBJECT
public:
    explicit ResultView(AppModel& model, QWidget* parent = nullptr);

    // The sheet's height for these texts: each text's wrapped height at 16 px in a 508-wide box,
    // times 1.35 plus 76, summed, plus 204, kept within 310…580.
    static int sheetHeight(const QString& transcript, const QString& text);

    static constexpr int sheetWidth = 620;
    static constexpr int minimumHeight = 310;
    static constexpr int maximumHeight = 580;
    static constexpr qreal measureWidth = 508;

public slots:
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Entry
    {
        Card* card;
        KitLabel* title;
        KitLabel* text;
    };

    Entry makeCard(const QString& title);
    void refresh();
    void showCopied();

    AppModel& m_model;
    ActionButton* m_done;
    ActionButton* m_copy;
    QScrollArea* m_scroll;
    Entry m_original;
    Entry m_output;
};
