#pragma once

#include <QPointer>
#include <QWidget>

class AppModel;
class PlainTextField;

// The practice area of the voice-input guide, over the model's practice text: the user types and
// edits in it, and dictated text arrives at its end. What the user types goes to the model; what the
// model gains is appended without touching the user's cursor or selection, and only a text that is
// not a continuation replaces the field's. While the text is empty a placeholder shows through.
class PracticeTextArea : public QWidget
{
    Q_OBJECT
public:
    PracticeTextArea(AppModel* model, bool compact, QWidget* parent = nullptr);

    void setCompact(bool compact) { setFixedHeight(heightFor(compact)); }

    static int heightFor(bool compact) { return compact ? 100 : 170; }
    static constexpr qreal cornerRadius = 14;
    static constexpr int fieldMargin = 16;
    static constexpr int placeholderMargin = 21;
    static constexpr qreal textPixels = 19;
    static constexpr qreal placeholderPixels = 18;
    static constexpr qreal placeholderOpacity = 0.26;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The placeholder is drawn (the text is empty).
    bool showsPlaceholder() const;
    void modelTextChanged();
    void fieldTextChanged();

    QPointer<AppModel> m_model;
    PlainTextField* m_field;
    bool m_applying = false;
};
