/*
 * Stacks a header over a body that it shows or hides, on a card painted behind both. The header's
 * checked state decides: a click toggles it, toggled() reaches setExpanded(), and that sets the
 * body's visibility. The link in the body asks the model's preferences to open the keyboard
 * settings.
 */
#include "ui/dictation/FnShortcutHelp.h"

#include "dictation/AppModel.h"
#include "ui/dictation/DisclosureButton.h"
#include "ui/dictation/LinkButton.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"

#include <QPainter>
#include <QVBoxLayout>

FnShortcutHelp::FnShortcutHelp(AppModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("fnShortcutHelp"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    m_header = new DisclosureButton(tr("Fn opens emoji or system dictation?"), 13, this);
    m_header->setObjectName(QStringLiteral("fn-help-header"));
    column->addWidget(m_header);

    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(spacing);
    m_explanation = new KitLabel(tr("If a shortcut in your desktop’s keyboard settings uses Fn, remove it there. "
                                    "Quibrel can still use this key."),
                                 13, QFont::Normal, KitLabel::Ink::secondary, m_body);
    m_explanation->setObjectName(QStringLiteral("fn-help-explanation"));
    m_explanation->setWordWrap(true);
    m_settings = new LinkButton(tr("Open Keyboard settings"), 13, m_body);
    m_settings->setObjectName(QStringLiteral("fn-help-open-settings"));
    body->addWidget(m_explanation);
    body->addWidget(m_settings, 0, Qt::AlignLeft);
    column->addWidget(m_body);

    connect(m_header, &QAbstractButton::toggled, this, &FnShortcutHelp::setExpanded);
    connect(m_settings, &QAbstractButton::clicked, this, &FnShortcutHelp::openSettings);
    KitPainting::followEnvironment(this);
    // A header that is already unchecked emits no toggled(), so the body has to be hidden by this
    // direct call.
    setExpanded(false);
}

void FnShortcutHelp::setExpanded(bool expanded)
{
    // On a call from toggled() the header is already in this state, and setChecked() emits nothing
    // for an unchanged one, so the two do not call each other endlessly.
    m_header->setChecked(expanded);
    m_body->setVisible(expanded);
}

void FnShortcutHelp::openSettings()
{
    if (m_model) {
        auto opening = m_model->preferences()->openKeyboardSettings();
        Q_UNUSED(opening);
    }
}

void FnShortcutHelp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Read at each paint, so a repaint after a change of appearance uses the new colours.
    const Appearance a = appearanceOf(this);
    const QRectF shape(rect());
    KitPainting::fillRounded(painter, shape, cornerRadius, Palette::surface(a));
    KitPainting::strokeInside(painter, shape, cornerRadius, 1.0, Palette::hairline(a));
}
