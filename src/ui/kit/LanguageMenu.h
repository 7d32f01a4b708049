#pragma once

#include "ui/kit/LanguageChooser.h"

#include <QAbstractButton>
#include <QPointer>

class AppModel;
class PopoverFrame;
class QPainter;

// The surface under the language menu: glass of radius 20, untinted and responsive, in the regular
// form; nothing in the compact form, which sits on the floating bar's own surface.
struct LanguageControlSurface
{
    bool compact = false;

    static constexpr qreal cornerRadius = 20;

    void paint(QPainter& painter, const QRectF& rect, bool enabled, bool hovered, bool pressed,
               const QWidget* widget) const;
};

// The output-language control of voice input: a button showing the output language in effect that
// opens the output-language chooser in a popover; a choice sets the output language through the
// model and closes it. Disabled while a dictation is prepared, recorded or processed, and while
// nobody is signed in.
//
// The regular form shows a globe, the language's name ("Original language" when the spoken
// language stays) and a chevron on glass; the compact form, on the floating bar, shows the model's
// short label ("Original") in white, opens its popover below itself in the dark scheme and tells
// the model while the popover is shown, so that the bar stays open meanwhile.
class LanguageMenu : public QAbstractButton
{
    Q_OBJECT
public:
    LanguageMenu(AppModel* model, bool compact, LanguageEdits edits, QWidget* parent = nullptr);
    ~LanguageMenu() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr qreal textPixels = 13;
    static constexpr qreal globePixels = 13;
    static constexpr qreal chevronPixels = 9;
    static constexpr int spacing = 8;
    static constexpr int verticalPadding = 8;
    static constexpr int regularPadding = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The text the label shows now, before any cut.
    QString labelText() const;
    void refresh();
    void open();
    void choose(const std::optional<QString>& code);
    void setChoosing(bool choosing);
    // The menu left the screen: the model forgets the popover and looks at the hover again.
    void disappeared();
    int horizontalPadding() const { return m_compact ? 0 : regularPadding; }
    int fixedWidth() const;

    QPointer<AppModel> m_model;
    bool m_compact;
    LanguageEdits m_edits;
    bool m_choosing = false;
    bool m_onScreen = false;
    bool m_hovered = false;
    QPointer<PopoverFrame> m_popover;
};
