#pragma once

#include <QWidget>

class QPlainTextEdit;

// The multi-line field of a snippet's text: 140 high, its text at 14 px padded by 10 on a faint
// rounded fill (radius 10) under a 1 px border, accent while it has the focus, hairline otherwise.
class VocabularyExpansionEditor : public QWidget
{
    Q_OBJECT
public:
    VocabularyExpansionEditor(const QString& accessibleName, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }

    static constexpr int editorHeight = 140;
    static constexpr int innerPadding = 10;
    static constexpr qreal cornerRadius = 10;
    static constexpr qreal washOpacity = 0.045;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool isFocused() const;
    // The border's colour as it is drawn now.
    QColor borderColor() const;

    QPlainTextEdit* m_editor;
};
