#pragma once

#include <QAbstractButton>
#include <QPointer>

class PopoverFrame;

// A large labelled button showing a title ("From", "To") over the chosen language; a click opens
// the language list in a popover, without the original-language entry and without favourites.
// The selection holds a catalogue code, the service's spelling ("zh" for Simplified Chinese), and
// is the caller's: the button shows what it is given and reports a choice through
// selectionChanged() after taking it.
class TranslationLanguageButton : public QAbstractButton
{
    Q_OBJECT
public:
    TranslationLanguageButton(const QString& title, const QString& selection, QWidget* parent = nullptr);

    void setSelection(const QString& selection);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr qreal cornerRadius = 10;
    static constexpr int minimumHeight = 44;

signals:
    void selectionChanged(const QString& selection);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The catalogue name of the selection, else the selection itself.
    QString selectedName() const;
    // Whether the popover is shown.
    bool isChoosing() const;
    void openList();
    void choose(const std::optional<QString>& code);
    void updateAccessibleName();

    QString m_title;
    QString m_selection;
    bool m_hovered = false;
    QPointer<PopoverFrame> m_popover;
};
