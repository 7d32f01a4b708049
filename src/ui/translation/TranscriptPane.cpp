/*
 * Ties the model, the filter and the row list together and decides when the view scrolls by
 * itself. The filter's signals lead to handlers that update the list first, then what is visible,
 * then the current line, and scroll last. While m_following is set, the view keeps to the end of
 * the transcript or, in media mode, to the line under the playback position; scrolling by the user
 * clears it and the follow buttons set it again. Changes of mode, display settings or row order
 * take the longer way through rebuild, which measures all rows again.
 */
#include "ui/translation/TranscriptPane.h"

#include "translation/TranscriptListModel.h"
#include "translation/TranslationModel.h"
#include "ui/kit/ActivitySpinner.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/MacSegmentedPicker.h"
#include "ui/kit/PlainToolButton.h"
#include "ui/kit/Symbols.h"
#include "ui/translation/TranscriptFilter.h"
#include "ui/translation/TranscriptList.h"
#include "ui/translation/TranscriptScrollIntent.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Content = TranslationDisplaySettings::Content;
using Layout = TranslationDisplaySettings::Layout;

} // namespace

TranscriptPane::TranscriptPane(TranslationModel* model, bool floating, bool compact, QWidget* parent)
    : QWidget(parent), m_model(model), m_floating(floating), m_compact(compact)
{
    setObjectName(QStringLiteral("transcript-pane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // A floating pane has no header, which is why refreshHeader tests each control for null before
    // it touches it.
    if (!floating) {
        auto* header = new QWidget(this);
        header->setObjectName(QStringLiteral("transcript-header"));
        buildHeader(header);
        column->addWidget(header);
    }

    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("transcript-empty-state"));
    auto* emptyColumn = new QVBoxLayout(m_empty);
    m_spinner = new ActivitySpinner(ActivitySpinner::Size::small, m_empty);
    m_spinner->setObjectName(QStringLiteral("transcript-spinner"));
    emptyColumn->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_emptyText = new KitLabel(emptyText(), 13, QFont::Normal, KitLabel::Ink::secondary, m_empty);
    m_emptyText->setObjectName(QStringLiteral("transcript-empty"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyText, 0, Qt::AlignCenter);
    column->addWidget(m_empty, 1);

    m_documentTitle = new KitLabel(QString(), 11, QFont::Medium, KitLabel::Ink::secondary, this);
    m_documentTitle->setObjectName(QStringLiteral("transcript-document-title"));
    m_documentTitle->setContentsMargins(16, 0, 16, 0);
    column->addWidget(m_documentTitle);

    // Created before the list, which reads its lines through it. Without a model the filter has no
    // source and the pane stays empty.
    m_lines = new TranscriptFilter(model ? model->presentation()->transcript() : nullptr, this);
    m_list = new TranscriptList(model, m_lines, floating, this);
    column->addWidget(m_list, 1);
    connect(m_list, &TranscriptList::keyboardScrolled, this, &TranscriptPane::stopFollowing);
    // What was in view may have left it, so the target is sought again, without animation. This
    // also covers a centring that was skipped while the viewport had no height.
    connect(m_list, &TranscriptList::viewportResized, this, [this] { scrollIfFollowing(false); });
    connect(m_list, &TranscriptList::contentHeightChanged, this, [this] {
        // In media mode the view belongs to the playback position, so a list that merely grows
        // must not move it.
        if (m_model && m_model->mode() != TranslationMode::media) {
            scrollIfFollowing(false);
        }
    });
    m_intent = new TranscriptScrollIntent(m_list, [this] { stopFollowing(); });

    if (floating) {
        // No ink of its own: the panel's foreground, on a dark disc.
        m_roundFollow = new PlainToolButton("arrow.down"_symbol, 14, KitLabel::Ink::primary, this);
        m_roundFollow->setObjectName(QStringLiteral("transcript-follow-round"));
        m_roundFollow->setToolButtonStyle(Qt::ToolButtonIconOnly);
        m_roundFollow->setFixedSize(28, 28);
        m_roundFollow->setFill([](Appearance) { return QColor::fromRgbF(0, 0, 0, 0.7F); }, 14);
        m_roundFollow->setToolTip(tr("Follow latest subtitles"));
        m_roundFollow->setAccessibleName(tr("Follow latest subtitles"));
        connect(m_roundFollow, &QToolButton::clicked, this, &TranscriptPane::followAgain);
    }

    if (model) {
        // The list does not listen to the filter itself. It learns of rows through these handlers
        // only, so a change that is not passed on would leave its heights out of step with the
        // filter's rows.
        connect(m_lines, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { rowsInserted(first, last); });
        connect(m_lines, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) { rowsChanged(from.row(), to.row()); });
        connect(m_lines, &QAbstractItemModel::rowsRemoved, this, &TranscriptPane::rowsRemoved);
        // The filter is reset only when the transcript is replaced whole.
        connect(m_lines, &QAbstractItemModel::modelReset, this, &TranscriptPane::startAfresh);
        connect(m_lines, &QAbstractItemModel::layoutChanged, this, &TranscriptPane::rebuild);
        connect(model->presentation(), &TranslationPresentation::displayPreferencesChanged, this, [this] {
            rebuild();
            refreshHeader();
        });
        connect(model, &TranslationModel::modeChanged, this, [this] {
            rebuild();
            refreshHeader();
            // A new mode follows again.
            m_following = false;
            // setFollowing acts only on a difference, so the flag is cleared first to make it
            // refresh the header.
            followAgain();
        });
        // The current line moves with the position; the pane's own may differ from the model's when the
        // model's has no text under the content.
        connect(model, &TranslationModel::positionChanged, this, [this] { refreshCurrent(true); });
        // The header shows the export button by the viewed record and enables it by the presence
        // of lines, so both signals lead there.
        connect(model, &TranslationModel::viewedRecordChanged, this, &TranscriptPane::refreshHeader);
        connect(model, &TranslationModel::linesChanged, this, &TranscriptPane::refreshHeader);
        connect(model, &TranslationModel::stateChanged, this, &TranscriptPane::refreshBody);
    }
    // The signals report later changes only; lines the model already holds are shown by this first
    // pass.
    rebuild();
    refreshHeader();
}

QString TranscriptPane::emptyText()
{
    return tr("Your subtitles will appear here.");
}

void TranscriptPane::buildHeader(QWidget* header)
{
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(16, 0, 16, 0);
    line->setSpacing(10);

    // The picker deals in QVariant, so each content travels as its integer and is cast back for
    // the label and in the selection handler.
    QVariantList contents;
    for (const Content content : TranslationDisplaySettings::allContents) {
        contents.append(int(content));
    }
    const auto contentLabel = [](const QVariant& value) { return ::title(Content(value.toInt())); };
    const int initial =
        m_model ? int(m_model->presentation()->currentDisplaySettings().content) : int(Content::bilingual);
    m_content = new MacSegmentedPicker(tr("Subtitle content"), contents, contentLabel, initial, header);
    m_content->setObjectName(QStringLiteral("transcript-content"));
    m_content->setMaximumWidth(330);
    connect(m_content, &MacSegmentedPicker::selectionChanged, this, [this](const QVariant& value) {
        if (m_model) {
            // Changes one field in a copy of the settings and hands the whole back. Nothing is
            // filtered here: the rebuild is tied to displayPreferencesChanged, so a change made
            // elsewhere takes the same path.
            TranslationDisplaySettings settings = m_model->presentation()->currentDisplaySettings();
            settings.content = Content(value.toInt());
            m_model->presentation()->setCurrentDisplaySettings(settings);
        }
    });
    line->addWidget(m_content, 1);
    line->addStretch(0);

    m_follow = new PlainToolButton("arrow.down.circle.fill"_symbol, 14, KitLabel::Ink::accent, header);
    m_follow->setObjectName(QStringLiteral("transcript-follow"));
    m_follow->setToolButtonStyle(m_compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    m_follow->setText(tr("Follow"));
    m_follow->setAccessibleName(tr("Follow"));
    m_follow->setToolTip(tr("Follow latest subtitles"));
    m_follow->setFont(KitPainting::font(12, QFont::Medium));
    m_follow->setPadding(10);
    m_follow->setMinimumHeight(36);
    m_follow->setCheckable(true);
    // A checkable button flips its own mark on a click; refreshHeader then sets the mark from
    // m_following, which remains the one source of the state.
    connect(m_follow, &QToolButton::clicked, this, &TranscriptPane::toggleFollowing);
    line->addWidget(m_follow);

    m_export = new PlainToolButton("square.and.arrow.up"_symbol, 15, KitLabel::Ink::primary, header);
    m_export->setObjectName(QStringLiteral("transcript-export"));
    m_export->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_export->setFixedSize(32, 36);
    m_export->setToolTip(tr("Export"));
    m_export->setAccessibleName(tr("Export"));
    m_export->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_export);
    menu->setObjectName(QStringLiteral("transcript-export-menu"));
    QAction* srt = menu->addAction(tr("Subtitles (.srt)"));
    QAction* text = menu->addAction(tr("Text (.txt)"));
    connect(srt, &QAction::triggered, this, [this] {
        if (m_model) {
            m_model->exportTranscript(TranscriptExport::Format::srt);
        }
    });
    connect(text, &QAction::triggered, this, [this] {
        if (m_model) {
            m_model->exportTranscript(TranscriptExport::Format::plainText);
        }
    });
    m_export->setMenu(menu);
    line->addWidget(m_export);
}

// The line the view should keep to: the last shown line outside media mode, and in media mode the
// line that holds the playback position. There is none without a model, for an empty view, or when
// no line with text holds the position.
std::optional<QString> TranscriptPane::currentLineID() const
{
    if (!m_model) {
        return std::nullopt;
    }
    if (m_model->mode() != TranslationMode::media) {
        const int count = m_lines->count();
        return count == 0 ? std::nullopt : std::optional<QString>(m_lines->line(count - 1).id);
    }
    const double position = m_model->position();
    // An infinite or NaN position has no integer value, so it must be caught before the conversion
    // below.
    if (!std::isfinite(position)) {
        return std::nullopt;
    }
    // Fractions of a millisecond are cut off: 12.3456 s becomes 12345.
    const auto milliseconds = qint64(position * 1000);
    // The model's current line is the last of all lines holding the position: the last visible one
    // holding it is that line or one before it.
    const QList<TranslationLine>& lines = m_model->lines();
    const Content content = m_lines->content();
    // Walks the model's full list, because currentRow counts in it and not in the filter. A
    // negative row skips the loop.
    for (qsizetype i = m_model->presentation()->currentRow(); i >= 0; --i) {
        const TranslationLine& line = lines[i];
        // The start belongs to a line and the end does not, so at 2000 ms a line of 1000 to 2000
        // has given way to one starting at 2000. If lines of 1000 to 5000 and 2000 to 4000 overlap
        // and the second has no translation, translation content at 3000 falls back to the first.
        if (line.start <= milliseconds && milliseconds < line.end && TranscriptFilter::hasText(line, content)) {
            return line.id;
        }
    }
    return std::nullopt;
}

void TranscriptPane::rebuild()
{
    if (!m_model) {
        return;
    }
    const TranslationDisplaySettings settings = m_model->presentation()->displaySettings(m_model->mode());
    // Paragraphs remain for one case: another layout than subtitles, a single text, a pane that is
    // not floating, and a mode other than media. A paragraph holds one text and is not told
    // whether its line is the current one, so bilingual content and playback need cards.
    const bool cards = settings.layout == Layout::subtitles || settings.content == Content::bilingual || m_floating ||
                       m_model->mode() == TranslationMode::media;
    const TranscriptList::Rows kind = cards                                   ? TranscriptList::Rows::cards
                                      : settings.content == Content::original ? TranscriptList::Rows::originals
                                                                              : TranscriptList::Rows::translations;
    // Changing the content makes the filter announce rows that come and go while setContent is
    // still running. Without the flag those signals would start further rebuilds inside this one;
    // setRows reads the finished result once instead.
    m_refiltering = true;
    m_lines->setContent(settings.content);
    m_refiltering = false;
    m_list->setRows(kind);
    // Follows setRows, as it asks the list for its kind, and precedes the scroll, as centre does
    // nothing while the list is hidden.
    refreshBody();
    // No scroll from here, since the next call does it without animation.
    refreshCurrent(false);
    scrollIfFollowing(false);
}

void TranscriptPane::startAfresh()
{
    // A transcript replaced whole (a new session, a new file, a saved record) follows its newest
    // lines whatever the user did in the one before; hidden, it scrolls once more as it appears.
    m_following = true;
    if (!isVisible()) {
        m_appeared = false;
    }
    rebuild();
    // m_following was set directly and not through setFollowing, so the follow buttons have to be
    // refreshed here.
    refreshHeader();
}

void TranscriptPane::rowsInserted(int first, int last)
{
    if (m_refiltering) {
        return;
    }
    // Only rows that continue exactly where the list ends can be appended. With 10 rows listed and
    // 12 in the filter, 10 to 11 qualify; an insertion at 4 does not, and neither does one after
    // rows the list has yet to learn of.
    if (last != m_lines->count() - 1 || first != m_list->count()) {
        // Lines put before others: rare; show all anew.
        rebuild();
        return;
    }
    m_list->appendRows(first, last);
    refreshBody();
    refreshCurrent(true);
    // In media mode new lines alone leave the view where it is; refreshCurrent has already
    // scrolled if they changed the line under the position.
    if (m_model->mode() != TranslationMode::media) {
        scrollIfFollowing(false);
    }
}

void TranscriptPane::rowsChanged(int first, int last)
{
    if (m_refiltering) {
        return;
    }
    m_list->changeRows(first, last);
    refreshBody();
    refreshCurrent(true);
    // Only a change that reaches the last row scrolls from here. One further up that alters the
    // scroll range is followed through contentHeightChanged.
    if (m_model->mode() != TranslationMode::media && last >= m_lines->count() - 1) {
        scrollIfFollowing(false);
    }
}

void TranscriptPane::rowsRemoved()
{
    // The list has no operation for dropping single rows, so a removal measures everything again.
    // During a change of content the rebuild in progress does that already.
    if (!m_refiltering) {
        // A line that leaves the view changes the order of rows.
        rebuild();
    }
}

void TranscriptPane::refreshBody()
{
    if (!m_model) {
        return;
    }
    // Judged by the filter, so a transcript whose lines have no text under the chosen content
    // counts as empty too.
    const bool empty = m_lines->count() == 0;
    m_empty->setVisible(empty);
    // The spinner and the hint share the empty state: the first shows while the model is active,
    // the second otherwise.
    m_spinner->setVisible(m_model->isActive());
    m_emptyText->setVisible(!m_model->isActive());
    m_list->setVisible(!empty);
    const bool document = m_list->rows() != TranscriptList::Rows::cards;
    m_documentTitle->setVisible(!empty && document);
    // With cards this falls through to the translation title, which does no harm because the label
    // is hidden then.
    m_documentTitle->setText(m_list->rows() == TranscriptList::Rows::originals
                                 ? QCoreApplication::translate("Transcript", "Original")
                                 : QCoreApplication::translate("Transcript", "Translation"));
}

void TranscriptPane::refreshHeader()
{
    if (!m_model) {
        return;
    }
    if (m_content) {
        m_content->setSelection(int(m_model->presentation()->currentDisplaySettings().content));
    }
    if (m_follow) {
        m_follow->setChecked(m_following);
        m_follow->setSymbol(m_following ? "arrow.down.circle.fill"_symbol : "arrow.down.circle"_symbol);
        m_follow->setInk(m_following ? KitLabel::Ink::accent : KitLabel::Ink::secondary);
        // Copied for the fill function, which is called with an appearance later on; the function
        // therefore has to be replaced whenever the state changes.
        const bool following = m_following;
        m_follow->setFill(
            [following](Appearance appearance) {
                QColor fill = following ? Palette::accent(appearance) : QColor(Qt::transparent);
                fill.setAlphaF(following ? float(followFillOpacity) : 0.0F);
                return fill;
            },
            10);
    }
    if (m_export) {
        m_export->setVisible(m_model->viewedRecord().has_value());
        // Depends on the model's lines and not on the filtered ones, so export stays available
        // when the chosen content hides them all.
        m_export->setEnabled(!m_model->lines().isEmpty());
    }
    if (m_roundFollow) {
        m_roundFollow->setVisible(!m_following);
        // The button is in no layout and is placed by hand, 8 pixels from the lower right corner:
        // in a pane of 300 by 200 its 28 pixels start at 264, 164. Each resize has to come back
        // here.
        m_roundFollow->move(width() - m_roundFollow->width() - 8, height() - m_roundFollow->height() - 8);
        m_roundFollow->raise();
    }
}

void TranscriptPane::refreshCurrent(bool scroll)
{
    const std::optional<QString> current = currentLineID();
    // Outside media mode the current line is merely the newest one, which the list must not mark
    // as being played.
    m_list->setCurrentLine(m_model && m_model->mode() == TranslationMode::media ? current : std::nullopt);
    // Position updates arrive far more often than the line changes; comparing ids limits the
    // scroll to a real change. The id is stored even when no scroll is wanted, so the next update
    // does not take it for new.
    if (current != m_current) {
        m_current = current;
        if (scroll) {
            scrollIfFollowing(true);
        }
    }
}

void TranscriptPane::setFollowing(bool following)
{
    if (following != m_following) {
        m_following = following;
        refreshHeader();
    }
}

void TranscriptPane::toggleFollowing()
{
    const bool now = !m_following;
    setFollowing(now);
    // Switching off leaves the view where it is; switching on moves it to its target without
    // waiting for the next line.
    if (now) {
        scrollIfFollowing(true);
    }
}

void TranscriptPane::followAgain()
{
    setFollowing(true);
    // Scrolls even if following was already on, in which case setFollowing has done nothing.
    scrollIfFollowing(true);
}

void TranscriptPane::stopFollowing()
{
    setFollowing(false);
}

void TranscriptPane::scrollIfFollowing(bool animated)
{
    if (!m_following || !m_model) {
        return;
    }
    if (m_model->mode() != TranslationMode::media) {
        m_list->scrollToBottom();
        return;
    }
    const std::optional<QString> id = currentLineID();
    // In a pause between lines there is nothing to move to, so the view keeps its place.
    if (!id) {
        return;
    }
    if (const std::optional<QRect> frame = m_list->rowFrame(*id)) {
        const int viewport = m_list->viewport()->height();
        const int top = frame->top();
        const int bottom = frame->top() + frame->height();
        // A row that fits must be wholly visible; a taller one counts as in view as soon as a part
        // of it shows, or it would be centred again at each call. In a viewport of 300, a row from
        // 250 to 330 is centred, while one from -100 to 400 is left alone.
        const bool inView = frame->height() <= viewport ? top >= 0 && bottom <= viewport : bottom > 0 && top < viewport;
        if (inView) {
            return;
        }
    }
    // The first display shows its line at once.
    m_list->centre(*id, animated && m_appeared);
}

void TranscriptPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // centre ignores requests while the list is hidden, so the first appearance asks again.
    // m_appeared also keeps scrolls before that moment from being animated.
    if (!m_appeared) {
        scrollIfFollowing(false);
        m_appeared = true;
    }
    refreshHeader();
}

void TranscriptPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Moves the round follow button to the new corner.
    refreshHeader();
}
