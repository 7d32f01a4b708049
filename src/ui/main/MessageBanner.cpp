/*
 * Mirrors the model's optional message in a widget that shows and hides itself. The close button
 * changes only the model; the banner disappears when messageChanged comes back to refresh(), the
 * same path any other change of the message takes.
 */
#include "ui/main/MessageBanner.h"

#include "dictation/AppModel.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Palette.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr qreal messageTextPixels = 14;
constexpr qreal messageSymbolPixels = 15;

} // namespace

MessageBanner::MessageBanner(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("messageBanner"));
    KitPainting::followEnvironment(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);

    auto* symbol =
        new SymbolView("info.circle"_symbol, messageSymbolPixels, QSize(18, 18), KitLabel::Ink::accent, this);
    row->addWidget(symbol, 0, Qt::AlignTop);
    m_text = new KitLabel(QString(), messageTextPixels, QFont::Normal, KitLabel::Ink::primary, this);
    m_text->setWordWrap(true);
    m_text->setObjectName(QStringLiteral("messageText"));
    // The text can be selected and copied, a failure's wording included.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    row->addWidget(m_text, 1, Qt::AlignTop);
    m_dismiss = new SymbolButton("xmark"_symbol, 12, QSize(24, 24), tr("Dismiss message"), this);
    m_dismiss->setObjectName(QStringLiteral("messageDismiss"));
    connect(m_dismiss, &QAbstractButton::clicked, this, [this] { m_model.setMessage(std::nullopt); });
    row->addWidget(m_dismiss, 0, Qt::AlignTop);

    connect(&m_model, &AppModel::messageChanged, this, &MessageBanner::refresh);
    // A message may have been set before the banner was built, and no signal will announce it
    // again.
    refresh();
}

void MessageBanner::refresh()
{
    // Presence decides, not length: a message that is an empty string still shows the banner, and
    // only nullopt hides it. The label is emptied in that case, so no old text stays behind in the
    // hidden widget.
    const std::optional<QString> message = m_model.message();
    m_text->setText(message.value_or(QString()));
    setVisible(message.has_value());
}

void MessageBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor fill = Palette::accent(appearanceOf(this));
    // Replaces the accent's own alpha instead of scaling it.
    fill.setAlphaF(fillOpacity);
    KitPainting::fillRounded(painter, QRectF(rect()), cornerRadius, fill);
}
