/*
 * Frames a caller's widgets as a window-modal dialog under a title row. The constructor puts the
 * header into m_column first, and body() hands out that same layout, so whatever the caller adds
 * lands beneath the header.
 */
#include "ui/main/InputPreferencesSheet.h"

#include "core/InputTargetLanguages.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal inputPreferencesSheetTitle3Pixels = 17;

} // namespace

InputPreferencesSheet::InputPreferencesSheet(const QString& title, int spacing, QWidget* parent) : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);
    KitPainting::followEnvironment(this);
    KitPainting::inkStockControls(this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(inset, inset, inset, inset);
    // Applies both between the header and the body and between the items a caller adds to the
    // body.
    m_column->setSpacing(spacing);

    auto* header = new QHBoxLayout;
    m_title = new KitLabel(title, inputPreferencesSheetTitle3Pixels, QFont::DemiBold, KitLabel::Ink::primary, this);
    m_title->setObjectName(QStringLiteral("inputSheetTitle"));
    header->addWidget(m_title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    // Escape reaches the dialog's reject(), which closes it as "Done" does.
    m_done = new ActionButton(InputTargetLanguages::done(), /*prominent*/ false, ActionButton::Role::cancel, this);
    m_done->setObjectName(QStringLiteral("inputSheetDone"));
    // Ending in reject() gives the button and Escape the same result code, so the two cannot be
    // told apart by it.
    connect(m_done, &QAbstractButton::clicked, this, &QDialog::reject);
    header->addWidget(m_done, 0, Qt::AlignVCenter);
    m_column->addLayout(header);
}

void InputPreferencesSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Covers the whole dialog, margins included, with the surface colour of the current
    // appearance.
    painter.fillRect(rect(), Palette::surface(appearanceOf(this)));
}
