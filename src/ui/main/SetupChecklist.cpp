/*
 * Shows two setup steps, each as a row holding both a check mark and an "Enable" button, of which
 * refresh() leaves exactly one visible. The buttons only start something on the model's
 * preferences; the rows change when the model reports permissionsChanged, not on the click. The
 * card's background is painted by the section itself, beneath the card's child widgets.
 */
#include "ui/main/SetupChecklist.h"

#include "dictation/AppModel.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/Divider.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Palette.h"
#include "ui/kit/SettingRow.h"
#include "ui/kit/SymbolView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int setupChecklistSectionSpacing = 12;
constexpr int rowSpacing = 12;
constexpr qreal setupChecklistTitlePixels = 14;
constexpr qreal symbolPixels = 15;
constexpr qreal checkPixels = 18;
constexpr int symbolFrame = 20;

} // namespace

SetupChecklist::SetupChecklist(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("setupChecklist"));
    KitPainting::followEnvironment(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(setupChecklistSectionSpacing);
    column->addWidget(new SectionCaption(tr("Finish setup"), this));

    // Parent of both rows, so it has to exist before makeRow() runs. It draws nothing itself;
    // paintEvent() uses its geometry.
    m_card = new QWidget(this);
    auto* rows = new QVBoxLayout(m_card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Also sets the two member pointers passed by reference. They are null until then, so naming
    // and connecting the widgets has to come after both rows are made.
    rows->addWidget(makeRow(QStringLiteral("mic"), tr("Microphone"), m_microphoneEnable, m_microphoneDone));
    // The divider gets a layout of its own because the inset is a left margin for it alone; the
    // rows keep the card's full width.
    auto* divider = new QHBoxLayout;
    divider->setContentsMargins(dividerInset, 0, 0, 0);
    divider->addWidget(new Divider(m_card));
    rows->addLayout(divider);
    rows->addWidget(
        makeRow(QStringLiteral("cursorarrow.click"), tr("Accessibility"), m_accessibilityEnable, m_accessibilityDone));
    column->addWidget(m_card);

    m_microphoneEnable->setObjectName(QStringLiteral("setupMicrophoneEnable"));
    m_accessibilityEnable->setObjectName(QStringLiteral("setupAccessibilityEnable"));
    m_microphoneDone->setObjectName(QStringLiteral("setupMicrophoneDone"));
    m_accessibilityDone->setObjectName(QStringLiteral("setupAccessibilityDone"));
    // The call's result is not used: the row follows permissionsChanged, so the button stays until
    // the model's flag turns.
    connect(m_microphoneEnable, &QAbstractButton::clicked, this, [this] {
        auto requesting = m_model.preferences()->requestMicrophoneAccess();
        Q_UNUSED(requesting);
    });
    // Opening the settings grants nothing by itself, so this button too stays until the model's
    // flags change.
    connect(m_accessibilityEnable, &QAbstractButton::clicked, this, [this] {
        auto opening = m_model.preferences()->openPrivacySettings(QStringLiteral("Privacy_Accessibility"));
        Q_UNUSED(opening);
    });
    connect(&m_model, &AppModel::permissionsChanged, this, &SetupChecklist::refresh);
    // Without this first call each row would show its check mark and its button side by side until
    // the first signal.
    refresh();
}

// Puts the mark and the button at the row's end and hands both back through the references. A
// hidden widget takes no room in the layout, so whichever of them refresh() shows sits against the
// row's padding.
QWidget* SetupChecklist::makeRow(const QString& symbol, const QString& title, ActionButton*& enable, SymbolView*& done)
{
    auto* row = new QWidget(m_card);
    row->setFixedHeight(rowHeight);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(rowPadding, 0, rowPadding, 0);
    line->setSpacing(rowSpacing);
    line->addWidget(
        new SymbolView(symbol, symbolPixels, QSize(symbolFrame, symbolFrame), KitLabel::Ink::secondary, row), 0,
        Qt::AlignVCenter);
    line->addWidget(new KitLabel(title, setupChecklistTitlePixels, QFont::Normal, KitLabel::Ink::primary, row), 0,
                    Qt::AlignVCenter);
    line->addStretch(1);
    done = new SymbolView(QStringLiteral("checkmark.circle.fill"), checkPixels, QSize(symbolFrame, symbolFrame),
                          KitLabel::Ink::accent, row);
    done->setAccessibleName(tr("Enabled"));
    line->addWidget(done, 0, Qt::AlignVCenter);
    enable = new ActionButton(tr("Enable"), /*prominent*/ false, ActionButton::Role::none, row);
    // Names the permission, since a screen reader would otherwise announce two buttons that both
    // read "Enable".
    enable->setAccessibleName(tr("Enable %1").arg(title));
    line->addWidget(enable, 0, Qt::AlignVCenter);
    return row;
}

QRect SetupChecklist::cardGeometry() const
{
    return m_card->geometry();
}

void SetupChecklist::refresh()
{
    const bool microphone = m_model.microphoneAllowed();
    // The second row needs both conditions: with access granted but no shortcut available it still
    // offers "Enable".
    const bool accessibility = m_model.accessibilityAllowed() && m_model.shortcutAvailable();
    m_microphoneDone->setVisible(microphone);
    m_microphoneEnable->setVisible(!microphone);
    m_accessibilityDone->setVisible(accessibility);
    m_accessibilityEnable->setVisible(!accessibility);
}

void SetupChecklist::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Appearance a = appearanceOf(this);
    // The card is a direct child, so its geometry is already in this widget's coordinates.
    const QRectF shape(m_card->geometry());
    KitPainting::fillRounded(painter, shape, cornerRadius, Palette::surface(a));
    // Drawn after the fill, which would otherwise cover it.
    KitPainting::strokeInside(painter, shape, cornerRadius, 1.0, Palette::hairline(a));
}
