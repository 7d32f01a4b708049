/*
 * Shows one translation line as a column of language tag, play button, original, dashed divider
 * and translation, hiding what does not apply. partsOf() decides what is shown from the model's
 * mode and display settings. setLine() applies that decision to the widgets, and heightFor() adds
 * up the same parts without touching them, so the two have to stay in step. setLine() also keeps
 * the mode and settings for paintEvent(), so the background follows a changed setting at the next
 * setLine().
 */
#include "ui/translation/TranscriptCard.h"

#include "core/InputTargetLanguages.h"
#include "translation/TranslationModel.h"
#include "ui/kit/ElapsedTime.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/PlainToolButton.h"
#include "ui/kit/Symbols.h"
#include "ui/translation/NaturalTranscriptText.h"
#include "ui/translation/NaturalWritingDirection.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Applied to both sides of a comparison, so that "zh" finds an entry listed as "zh-Hans" and the
// other way round. Other codes have to match exactly.
QString normalizedCode(const QString& code)
{
    if (code == QLatin1String("zh")) {
        return QStringLiteral("zh-Hans");
    }
    if (code == QLatin1String("iw")) {
        return QStringLiteral("he");
    }
    return code;
}

} // namespace

TranscriptCard::TranscriptCard(TranslationModel* model, bool floating, QWidget* parent)
    : QWidget(parent), m_model(model), m_floating(floating)
{
    setObjectName(QStringLiteral("transcript-card"));
    auto* column = new QVBoxLayout(this);
    // heightFor() reads the margins and the spacing back from the layout, so changes here carry
    // over to the measured height.
    const int padding = floating ? 4 : 16;
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(floating ? 7 : 10);

    m_tag = new KitLabel(QString(), 11, QFont::DemiBold, KitLabel::Ink::accent, this);
    m_tag->setObjectName(QStringLiteral("transcript-card-language"));
    column->addWidget(m_tag);

    m_play = new PlainToolButton("play.circle"_symbol, 12, KitLabel::Ink::secondary, this);
    m_play->setObjectName(QStringLiteral("transcript-card-play"));
    m_play->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_play->setToolTip(tr("Play from this sentence"));
    // The system font's digits are of one width already, so the times line up without a feature.
    m_play->setFont(KitPainting::font(11));
    m_play->setCursor(Qt::PointingHandCursor);
    connect(m_play, &QToolButton::clicked, this, &TranscriptCard::seek);
    // The alignment keeps the button at its own width; without it the column could stretch it
    // across the card.
    column->addWidget(m_play, 0, Qt::AlignLeading);

    m_original = new NaturalTranscriptText(NaturalWritingDirection::shared(), this);
    m_original->setObjectName(QStringLiteral("transcript-card-original"));
    m_original->setInk(floating ? KitLabel::Ink::secondary : KitLabel::Ink::primary);
    column->addWidget(m_original);

    // The dashed line is painted by the card across this strip.
    m_divider = new QWidget(this);
    m_divider->setObjectName(QStringLiteral("transcript-card-divider"));
    m_divider->setFixedHeight(1);
    column->addWidget(m_divider);

    m_translation = new NaturalTranscriptText(NaturalWritingDirection::shared(), this);
    m_translation->setObjectName(QStringLiteral("transcript-card-translation"));
    column->addWidget(m_translation);

    m_fade = new QGraphicsOpacityEffect(this);
    m_fade->setOpacity(1);
    // A disabled effect lets the card paint directly instead of through an offscreen picture;
    // setLine() turns it on for lines that are not final.
    m_fade->setEnabled(false);
    setGraphicsEffect(m_fade);
    KitPainting::followEnvironment(this);
}

QString TranscriptCard::languageName(const QString& code)
{
    const QString wanted = normalizedCode(code);
    for (const InputTargetLanguages::Language& language : InputTargetLanguages::all()) {
        if (normalizedCode(language.code) == wanted) {
            return language.name;
        }
    }
    // An unknown code gives an empty name, and an empty tag is hidden.
    return {};
}

TranscriptCard::Parts TranscriptCard::partsOf(const TranslationLine& line) const
{
    using Content = TranslationDisplaySettings::Content;
    Parts parts;
    // Without a model the mode and settings keep their defaults, and the rest is decided from
    // those.
    if (m_model) {
        parts.mode = m_model->mode();
        parts.settings = m_model->presentation()->displaySettings(parts.mode);
    }
    const Content content = parts.settings.content;
    parts.size = m_floating ? parts.settings.overlayFontSize : parts.settings.fontSize;
    parts.bold = m_floating ? parts.settings.overlayBold : parts.settings.bold;
    parts.tag = parts.mode == TranslationMode::conversation ? languageName(line.language) : QString();
    parts.play = !m_floating && parts.mode == TranslationMode::media;
    parts.original = content != Content::translation && !line.original.isEmpty();
    parts.translation = content != Content::original && !line.translated.isEmpty();
    // The divider needs a text on both sides: a bilingual line whose translation is still empty
    // shows its original alone.
    parts.divider =
        !m_floating && content == Content::bilingual && !line.original.isEmpty() && !line.translated.isEmpty();
    return parts;
}

int TranscriptCard::heightFor(const TranslationLine& line, int width) const
{
    const Parts parts = partsOf(line);
    const QMargins margins = layout()->contentsMargins();
    // The texts wrap inside the margins: a card 400 wide that is not floating leaves them 368.
    const int textWidth = width - margins.left() - margins.right();
    int height = margins.top() + margins.bottom();
    int items = 0;
    const auto add = [&](bool shown, int itemHeight) {
        if (shown) {
            height += itemHeight;
            ++items;
        }
    };
    add(!parts.tag.isEmpty(), m_tag->sizeHint().height());
    add(parts.play, m_play->sizeHint().height());
    add(parts.original, NaturalTranscriptText::heightFor({line.original, parts.size, parts.bold}, textWidth));
    add(parts.divider, 1);
    add(parts.translation, NaturalTranscriptText::heightFor({line.translated, parts.size, parts.bold}, textWidth));
    // Gaps lie between shown items only, as the box layout skips hidden widgets. With play button,
    // original, divider and translation in a card that is not floating, that is 3 gaps of 10, or
    // 30. The lower bound keeps a card with no items from losing a gap.
    return height + std::max(0, items - 1) * layout()->spacing();
}

void TranscriptCard::setLine(const TranslationLine& line, bool current)
{
    // Kept for seek(), which jumps to the start of the line set last.
    m_line = line;
    m_current = current;
    const Parts parts = partsOf(line);
    m_mode = parts.mode;
    m_settings = parts.settings;

    m_tag->setText(parts.tag);
    m_tag->setVisible(!parts.tag.isEmpty());

    m_play->setVisible(parts.play);
    // The start is divided by 1000 here as in seek(), so 83500 becomes 83.5 in both the label and
    // the jump.
    m_play->setText(ElapsedTime::text(double(line.start) / 1000));
    // No seeking while the model has a record on view. Without a model the button stays enabled,
    // but seek() does nothing.
    m_play->setEnabled(!(m_model && m_model->viewedRecord().has_value()));

    m_original->setVisible(parts.original);
    // A hidden text keeps its former value, which saves laying out text that nobody sees.
    if (parts.original) {
        m_original->setValue({line.original, parts.size, parts.bold});
    }
    m_divider->setVisible(parts.divider);
    m_translation->setVisible(parts.translation);
    if (parts.translation) {
        m_translation->setValue({line.translated, parts.size, parts.bold});
    }

    // The effect covers the card with all its children, so a line that is not final fades as a
    // whole until setLine() brings its final form.
    m_fade->setEnabled(!line.final);
    m_fade->setOpacity(line.final ? 1 : fadedOpacity);
    update();
}

void TranscriptCard::seek()
{
    if (m_model) {
        m_model->seek(double(m_line.start) / 1000);
    }
}

void TranscriptCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(this);
    const QRectF box = QRectF(rect());
    // A floating card gets neither fill nor border, whatever the layout setting.
    if (!m_floating) {
        QColor fill = Qt::transparent;
        // The order matters: in the subtitles layout the current media line gets the accent tint
        // instead of the surface colour, yet keeps the border drawn below.
        if (m_mode == TranslationMode::media && m_current) {
            fill = Palette::accent(appearance);
            fill.setAlphaF(float(currentTint));
        } else if (m_settings.layout == TranslationDisplaySettings::Layout::subtitles) {
            fill = Palette::surface(appearance);
        }
        if (fill.alpha() > 0) {
            KitPainting::fillRounded(painter, box, radius, fill);
        }
        if (m_settings.layout == TranslationDisplaySettings::Layout::subtitles) {
            KitPainting::strokeInside(painter, box, radius, borderWidth, Palette::hairline(appearance));
        }
    }
    if (m_divider->isVisible()) {
        QColor ink = Palette::secondary(appearance);
        // Multiplied rather than set, so that any transparency the palette colour already has is
        // kept.
        ink.setAlphaF(float(ink.alphaF() * dividerOpacity));
        QPen pen(ink, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // Dash lengths count in pen widths, which equal pixels at this width of 1.
        pen.setDashPattern({dash, dash});
        // Antialiasing would blur the ends of the dashes.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(pen);
        const QRect strip = m_divider->geometry();
        // QRect::right() is the last column inside, so a strip from 16 that is 100 wide has
        // right() 115 and the line runs to 116. The half pixel puts the line in the middle of the
        // strip's single row.
        painter.drawLine(QPointF(strip.left(), strip.top() + 0.5), QPointF(strip.right() + 1, strip.top() + 0.5));
    }
}
