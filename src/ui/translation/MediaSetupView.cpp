/*
 * Builds the setup page once and from then on copies the model's state into its widgets. Clicks
 * and language choices go to the model, and its change signals come back through refresh, which
 * rewrites the file name, languages, message and Start together, whichever signal came. The file
 * name takes a further step: its label breaks it with fileNameLines, again for each new name or
 * width. resizeEvent sets the column's width, and the label's width follows from that through the
 * layouts.
 */
#include "ui/translation/MediaSetupView.h"

#include "translation/TranslationModel.h"
#include "ui/kit/ActionButton.h"
#include "ui/kit/FeatureControl.h"
#include "ui/kit/FeatureIcon.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/LanguageList.h"
#include "ui/kit/PopoverFrame.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/TranslationLanguageButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr qreal title3Pixels = 15;
constexpr qreal headlinePixels = 13;
constexpr qreal calloutPixels = 12;

// The file card's ground: the surface colour in a rounded rectangle.
class FileCard final : public QWidget
{
public:
    explicit FileCard(QWidget* parent) : QWidget(parent) { KitPainting::followEnvironment(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KitPainting::fillRounded(painter, QRectF(rect()), MediaSetupView::cardRadius,
                                 Palette::surface(appearanceOf(this)));
    }
};

// The file name: laid out again for every width it is given.
class FileNameLabel final : public KitLabel
{
public:
    explicit FileNameLabel(QWidget* parent)
        : KitLabel(QString(), title3Pixels, QFont::DemiBold, KitLabel::Ink::primary, parent)
    {
        setAlignment(Qt::AlignCenter);
        // With a minimum of 1 and an ignored width hint, the text cannot widen the card: the
        // layout decides the width and the text adapts to it.
        setMinimumWidth(1);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    void setName(const QString& name)
    {
        // refresh hands over the name on each model signal, so an unchanged name is dropped here
        // without a new layout.
        if (name != m_name) {
            m_name = name;
            // The tooltip and the accessible name carry the whole name, because the shown text may
            // have lost its middle.
            setToolTip(name);
            setAccessibleName(name);
            relayout();
        }
    }
    const QString& name() const { return m_name; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        KitLabel::resizeEvent(event);
        relayout();
    }

private:
    void relayout()
    {
        // Worked out from m_name and not from text(), which may already hold a line break and an
        // ellipsis.
        const QString lines = MediaSetupView::fileNameLines(m_name, fontMetrics(), width());
        // Setting a text can cause another layout pass and a resize that leads back here; an equal
        // text ends that round.
        if (lines != text()) {
            setText(lines);
        }
    }

    QString m_name;
};

// The grapheme boundaries of `text`, its start and end included.
QList<qsizetype> boundaries(const QString& text)
{
    QList<qsizetype> found{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder returns -1 once there is no further boundary, which ends the loop.
    while (finder.toNextBoundary() > 0) {
        found.append(finder.position());
    }
    if (found.last() != text.size()) {
        found.append(text.size());
    }
    return found;
}

// How many characters from the start of `text` fit in `width`, ending on a boundary.
qsizetype fittingHead(const QString& text, const QList<qsizetype>& cuts, const QFontMetrics& metrics, int width)
{
    qsizetype best = 0;
    for (qsizetype cut : cuts) {
        if (metrics.horizontalAdvance(text.left(cut)) > width) {
            break;
        }
        best = cut;
    }
    return best;
}

} // namespace

MediaSetupView::MediaSetupView(TranslationModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("media-setup"));
    setAccessibleName(tr("Local video translation"));
    KitPainting::followEnvironment(this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(padding, padding, padding, padding);
    root->setSpacing(spacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_back = new FeatureControl(tr("Back"), "chevron.backward"_symbol, FeatureControl::Kind::action, this);
    m_back->setObjectName(QStringLiteral("media-setup-back"));
    // The task is dropped on purpose: a QCoro coroutine runs on to its end without its Task.
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        auto closing = closeWorkspace(m_model);
        Q_UNUSED(closing);
    });
    header->addWidget(m_back, 0, Qt::AlignVCenter);
    auto* title =
        new KitLabel(tr("Local video translation"), title3Pixels, QFont::DemiBold, KitLabel::Ink::primary, this);
    title->setObjectName(QStringLiteral("media-setup-title"));
    header->addWidget(title, 1, Qt::AlignVCenter);
    root->addLayout(header);
    // This stretch and the equal one after the column share the spare height, which centres the
    // column between the header and the lower edge.
    root->addStretch(1);

    // The main column, at most 620 wide, centred.
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("media-setup-column"));
    m_column = column;
    auto* main = new QVBoxLayout(column);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(spacing);

    auto* card = new FileCard(column);
    card->setObjectName(QStringLiteral("media-setup-file"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    cardColumn->setSpacing(cardSpacing);
    auto* tile = new FeatureIcon("film.fill"_symbol, &Palette::orange, tileSize, Qt::white, card);
    tile->setObjectName(QStringLiteral("media-setup-tile"));
    cardColumn->addWidget(tile, 0, Qt::AlignHCenter);
    m_fileName = new FileNameLabel(card);
    m_fileName->setObjectName(QStringLiteral("media-setup-file-name"));
    cardColumn->addWidget(m_fileName);
    m_chooseFile = new ActionButton(tr("Choose file"), false, ActionButton::Role::none, card);
    m_chooseFile->setObjectName(QStringLiteral("media-setup-choose-file"));
    m_chooseFile->setAccentLabel(true);
    connect(m_chooseFile, &QAbstractButton::clicked, this, [this] {
        // m_model is a weak pointer that turns null when the model is destroyed, so the handlers
        // test it at each use.
        if (m_model) {
            m_model->chooseMediaFile();
        }
    });
    cardColumn->addWidget(m_chooseFile, 0, Qt::AlignHCenter);
    main->addWidget(card);

    auto* languages = new QVBoxLayout;
    languages->setSpacing(cardSpacing);
    auto* heading = new KitLabel(tr("Choose translation languages"), headlinePixels, QFont::DemiBold,
                                 KitLabel::Ink::primary, column);
    languages->addWidget(heading);
    auto* languageLine = new QHBoxLayout;
    languageLine->setSpacing(12);
    m_source = new TranslationLanguageButton(tr("From"), QString(), column);
    m_source->setObjectName(QStringLiteral("media-setup-source"));
    connect(m_source, &TranslationLanguageButton::selectionChanged, this, [this](const QString& code) {
        if (m_model) {
            m_model->setSource(code);
        }
    });
    languageLine->addWidget(m_source, 1);
    languageLine->addWidget(new SymbolView("arrow.right"_symbol, 14, QSize(18, 18), KitLabel::Ink::secondary, column),
                            0, Qt::AlignVCenter);
    m_target = new TranslationLanguageButton(tr("To"), QString(), column);
    m_target->setObjectName(QStringLiteral("media-setup-target"));
    connect(m_target, &TranslationLanguageButton::selectionChanged, this, [this](const QString& code) {
        if (m_model) {
            m_model->setTarget(code);
        }
    });
    languageLine->addWidget(m_target, 1);
    languages->addLayout(languageLine);
    main->addLayout(languages);

    m_messageRow = new QWidget(column);
    m_messageRow->setObjectName(QStringLiteral("media-setup-message-row"));
    auto* messageLine = new QHBoxLayout(m_messageRow);
    messageLine->setContentsMargins(0, 0, 0, 0);
    messageLine->setSpacing(6);
    auto* info = new SymbolView("info.circle"_symbol, 13, QSize(16, 16), KitLabel::Ink::secondary, m_messageRow);
    info->setObjectName(QStringLiteral("media-setup-message-symbol"));
    messageLine->addWidget(info, 0, Qt::AlignTop);
    m_message = new KitLabel(QString(), calloutPixels, QFont::Normal, KitLabel::Ink::secondary, m_messageRow);
    m_message->setObjectName(QStringLiteral("media-setup-message"));
    // A long message wraps inside the column and can be selected for copying.
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    messageLine->addWidget(m_message, 1);
    main->addWidget(m_messageRow);

    m_start = new ActionButton(tr("Start translation"), true, ActionButton::Role::none, column);
    m_start->setObjectName(QStringLiteral("media-setup-start"));
    m_start->setLeadingSymbol("play.fill"_symbol);
    m_start->setMinimumSize(startMinimum);
    // The button may grow past its minimum width for a longer translated label, while its height
    // stays fixed.
    m_start->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    connect(m_start, &QAbstractButton::clicked, this, [this] {
        if (m_model) {
            m_model->start();
        }
    });
    main->addWidget(m_start, 0, Qt::AlignHCenter);

    auto* centred = new QHBoxLayout;
    centred->addWidget(column, 1, Qt::AlignHCenter);
    root->addLayout(centred);
    root->addStretch(1);

    if (m_model) {
        // Start's answer also depends on the dictation engine (startAllowedChanged) and on the session.
        for (const auto changed : {&TranslationModel::fileURLChanged, &TranslationModel::messageChanged,
                                   &TranslationModel::sourceChanged, &TranslationModel::targetChanged,
                                   &TranslationModel::startAllowedChanged, &TranslationModel::stateChanged}) {
            connect(m_model, changed, this, &MediaSetupView::refresh);
        }
    }
    // The first fill: the signals tell of later changes alone.
    refresh();
}

// With a padding of 24 on both sides, a page 900 wide gives the full 620, one 500 wide gives 452,
// and one 30 wide would give -18 and is held at 1, since a widget's width cannot be negative.
void MediaSetupView::resizeEvent(QResizeEvent* event)
{
    // The column takes the page's width up to its own maximum, centred.
    m_column->setFixedWidth(std::max(1, std::min(columnWidth, width() - 2 * padding)));
    QWidget::resizeEvent(event);
}

// Example with characters and ellipsis 10 wide: "holiday-film.mp4" in a width of 60 becomes
// "holida" and "…m.mp4". In a width of 80 it becomes "holiday-" and "film.mp4", with nothing left
// out.
QString MediaSetupView::fileNameLines(const QString& name, const QFontMetrics& metrics, int width)
{
    // An empty name, which refresh passes when there is no file, comes back unchanged.
    if (name.isEmpty() || metrics.horizontalAdvance(name) <= width) {
        return name;
    }
    const QList<qsizetype> cuts = boundaries(name);
    const qsizetype head = fittingHead(name, cuts, metrics, width);
    if (head == 0) {
        // Not even one character fits: the end is what tells files apart.
        return metrics.elidedText(name, Qt::ElideLeft, width);
    }
    const QString rest = name.mid(head);
    if (metrics.horizontalAdvance(rest) <= width) {
        return name.left(head) + QLatin1Char('\n') + rest;
    }
    // The second line: an ellipsis and as much of the end as fits after it.
    const QString ellipsis(QChar(0x2026));
    // In the example above, 60 less the ellipsis leaves 50, room for the last five characters.
    const int room = width - metrics.horizontalAdvance(ellipsis);
    qsizetype tail = name.size();
    // Walks back from the end of the name and stops at head, so that no character appears on both
    // lines. If the room is negative, the first test fails and the second line is the ellipsis
    // alone.
    for (auto cut = cuts.crbegin(); cut != cuts.crend() && *cut > head; ++cut) {
        if (metrics.horizontalAdvance(name.mid(*cut)) > room) {
            break;
        }
        tail = *cut;
    }
    return name.left(head) + QLatin1Char('\n') + ellipsis + name.mid(tail);
}

// Static and with its own weak pointer, so it does not touch the view, which may be gone before
// the closing has finished.
QCoro::Task<void> MediaSetupView::closeWorkspace(QPointer<TranslationModel> model)
{
    if (!model) {
        co_return;
    }
    auto closing = model->closeWorkspace();
    co_await closing;
}

void MediaSetupView::refresh()
{
    if (!m_model) {
        return;
    }
    const TranslationModel& model = *m_model;
    // The cast holds because the constructor puts a FileNameLabel here; the header cannot name
    // that type, as it is local to this source.
    static_cast<FileNameLabel*>(m_fileName)->setName(model.fileURL() ? model.fileURL()->fileName() : QString());
    m_source->setSelection(model.source());
    m_target->setSelection(model.target());
    // Without a message the whole row is hidden, so that the layout leaves no gap for it.
    m_messageRow->setVisible(model.message().has_value());
    m_message->setText(model.message().value_or(QString()));
    // Start needs both a file and the model's consent.
    m_start->setEnabled(model.fileURL().has_value() && model.startAllowed());
}
