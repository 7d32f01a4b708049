#pragma once

#include "ui/kit/Palette.h"

#include <QAbstractButton>
#include <QColor>

// An action button of the application: a capsule with its label at 14 px, medium weight. The
// prominent kind is filled with actionTint; the plain kind is an untinted bezel (material look) or
// glass (glass look). A destructive button keeps its role in both kinds and draws a plain label in
// the destructive colour. A symbol button shows a system symbol instead of its label.
class ActionButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Role
    {
        none,
        cancel,
        destructive,
    };

    ActionButton(const QString& text, bool prominent, Role role = Role::none, QWidget* parent = nullptr);

    Role role() const { return m_role; }
    // A system symbol drawn in place of the label, which then only names the button for
    // accessibility; empty: the label is drawn.
    void setSymbol(const QString& symbol);
    // The plain kind draws its label in the accent colour (a link-like action beside a title).
    void setAccentLabel(bool accent);
    // A system symbol drawn before the label (a label with an icon); empty: the label alone.
    void setLeadingSymbol(const QString& symbol);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Large control size: the capsule's height.
    static constexpr int controlHeight = 32;
    // A symbol button: the symbol's size and the capsule's width.
    static constexpr qreal symbolSize = 15;
    static constexpr int symbolWidth = 44;
    // Between a leading symbol and the label.
    static constexpr int leadingSymbolSpacing = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor plainInk(Appearance appearance) const;

    bool m_prominent;
    Role m_role;
    bool m_hovered = false;
    bool m_accentLabel = false;
    QString m_symbol;
    QString m_leadingSymbol;
};
