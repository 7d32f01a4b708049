#pragma once

#include <QWidget>

class FieldFrame;
class QLineEdit;
class SymbolButton;

// A search box: a magnifying glass, the input (placeholder "Search") and, while the text is not
// empty, a clear button that empties it and gives the focus back to the input.
class SearchField : public QWidget
{
    Q_OBJECT
public:
    explicit SearchField(bool autofocus = false, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    static constexpr int fieldHeight = 40;

signals:
    void textChanged(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    FieldFrame* m_frame;
    QLineEdit* m_input;
    SymbolButton* m_clear;
    bool m_autofocus;
};
