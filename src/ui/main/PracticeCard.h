#pragma once

#include <QWidget>

class ActionButton;
class AppModel;
class KitLabel;
class LanguageMenu;
class LinkButton;
class PlainTextField;

// The home page's practice card: the output language, an editor over the model's practice text into
// which a practice dictation writes, a way to the last result, and the dictation button. What the
// user types goes to the model at once; text the model appends arrives without moving the user's
// cursor. The border turns to the accent while the dictation listens.
class PracticeCard : public QWidget
{
    Q_OBJECT
public:
    explicit PracticeCard(AppModel& model, QWidget* parent = nullptr);

    static constexpr qreal cornerRadius = 24;
    static constexpr int padding = 24;
    static constexpr int editorHeight = 140;
    static constexpr qreal editorPixels = 19;
    static constexpr qreal placeholderPixels = 22;
    static constexpr qreal borderOpacity = 0.5;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The border's colour now.
    QColor borderColor() const;
    void practiceTextChanged();
    void editorTextChanged();
    void refresh();
    void dictationClicked();

    AppModel& m_model;
    LanguageMenu* m_language;
    PlainTextField* m_editor;
    KitLabel* m_placeholder;
    LinkButton* m_resultLink;
    KitLabel* m_hint;
    ActionButton* m_dictation;
    bool m_applying = false;
};
