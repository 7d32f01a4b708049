/*
 * Turns the catalogue, the favourites, the selection and the search text into one column of items,
 * and creates row widgets only near the visible part. rebuild() discards the items and lays out
 * new ones whenever one of these inputs changes; realizeVisible() then fills in rows, and runs
 * again on scrolling and resizing. A click in a row leaves through one of two callbacks and
 * changes nothing here: the result comes back through setSelected() and setFavorites(). Stored
 * codes may use an older spelling, so comparisons of the selection and the favourites go through
 * interfaceCode().
 */
#include "ui/kit/LanguageList.h"

#include "core/InputLanguages.h"
#include "core/InputTargetLanguages.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/ReturnKeyClick.h"
#include "ui/kit/SearchField.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThinScrollBarStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The choose button of a row: checkmark, name and a flexible gap, the whole rectangle clickable.
class ChooseButton : public QAbstractButton
{
public:
    ChooseButton(const QString& name, bool selected, QWidget* parent) : QAbstractButton(parent)
    {
        setText(name);
        setToolTip(name);
        setAccessibleName(name);
        // The selected trait: a checked button.
        setCheckable(true);
        // Fixed for the life of the button: a changed selection is shown by a new row, which makes
        // a new button.
        setChecked(selected);
        setFont(KitPainting::font(bodyPixels));
        setFocusPolicy(Qt::TabFocus);
        ReturnKeyClick::install(this);
        setMinimumHeight(LanguageOptionRow::minimumRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    static constexpr qreal bodyPixels = 13;
    static constexpr int leading = 10;
    static constexpr int trailing = 8;
    static constexpr int checkWidth = 14;
    static constexpr int spacing = 9;
    static constexpr int gap = 8;

    QSize sizeHint() const override
    {
        return {leading + checkWidth + spacing + fontMetrics().horizontalAdvance(text()) + gap + trailing,
                LanguageOptionRow::minimumRowHeight};
    }
    // Leaves the name out: 10 + 14 + 9 + 8 + 8 = 49 pixels are enough, and paintEvent() cuts the
    // name when there is no room for all of it.
    QSize minimumSizeHint() const override
    {
        return {leading + checkWidth + spacing + gap + trailing, LanguageOptionRow::minimumRowHeight};
    }

protected:
    // A checkable button flips its own state when clicked. The empty override stops that, so a
    // click only reports the choice and the checkmark moves when the list is rebuilt with the new
    // selection.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance a = appearanceOf(this);
        const QColor ink = isChecked() ? QColor(Qt::white) : Palette::primary(a);
        QColor check = ink;
        // An unselected row paints its checkmark fully transparent. The name starts at 10 + 14 + 9
        // = 33 either way, so names line up down the list.
        check.setAlphaF(isChecked() ? 1.0f : 0.0f);
        const QRectF checkBox(leading, 0, checkWidth, height());
        Symbols::paint(painter, checkBox, "checkmark"_symbol, 12, check);
        const int textLeft = leading + checkWidth + spacing;
        // A button 276 wide leaves 276 - 33 - 8 - 8 = 227 for the name. Below 49 the difference
        // would be negative, hence the lower bound of 0.
        const int textWidth = std::max(0, width() - textLeft - gap - trailing);
        painter.setPen(ink);
        painter.setFont(font());
        painter.drawText(QRect(textLeft, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, textWidth));
        KitPainting::focusRing(painter, this, LanguageOptionRow::cornerRadius);
    }
};

// The star of a row: filled for a favourite, in a wholly clickable 32 × 32 frame.
class StarButton : public QAbstractButton
{
public:
    StarButton(const QString& name, const LanguageOptionRow::State& state, QWidget* parent)
        : QAbstractButton(parent), m_state(state)
    {
        setFixedSize(LanguageOptionRow::starFrame);
        // False only for a language that is no favourite while the list of favourites is full; see
        // LanguageList::row().
        setEnabled(state.canFavorite);
        // The name tells what a click will do, not what the star shows. The texts are looked up
        // through LanguageOptionRow because this class has no Q_OBJECT and so no translation
        // context of its own.
        setAccessibleName(
            (state.favorite ? LanguageOptionRow::tr("Remove favorite") : LanguageOptionRow::tr("Favorite language")) +
            QStringLiteral(": ") + name);
        setFocusPolicy(Qt::TabFocus);
        ReturnKeyClick::install(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const Appearance a = appearanceOf(this);
        // Selection wins over favourite: on the tinted row both stars are white, and only the
        // filled or outlined shape tells them apart.
        QColor ink = m_state.selected   ? QColor(Qt::white)
                     : m_state.favorite ? Palette::accent(a)
                                        : Palette::secondary(a);
        if (!isEnabled()) {
            // A star that cannot act is dimmed like any disabled control.
            ink.setAlphaF(ink.alphaF() * 0.4f);
        }
        Symbols::paint(painter, QRectF(rect()), m_state.favorite ? "star.fill"_symbol : "star"_symbol, 13, ink);
        KitPainting::focusRing(painter, this, 8);
    }

private:
    LanguageOptionRow::State m_state;
};

// A section header: caption, semibold, secondary.
KitLabel* makeHeader(const QString& text, int extraTop, QWidget* parent)
{
    auto* label = new KitLabel(text, 10, QFont::DemiBold, KitLabel::Ink::secondary, parent);
    label->setObjectName(QStringLiteral("languageSectionHeader"));
    // The extra space goes above the caption only: 0 gives a top margin of 4, 12 gives 16 and sets
    // the section apart from the one before it.
    label->setContentsMargins(10, 4 + extraTop, 10, 6);
    return label;
}

// The line under the original-language entry, padded 8 on every side.
class LanguageDivider : public QWidget
{
public:
    explicit LanguageDivider(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("languageDivider"));
        setFixedHeight(17);
        KitPainting::followEnvironment(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(8, 8, std::max(0, width() - 16), 1), Palette::hairline(appearanceOf(this)));
    }
};

QWidget* makeEmptyState(QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("noMatchingLanguages"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 40, 0, 40);
    column->setSpacing(12);
    column->addWidget(new SymbolView("magnifyingglass"_symbol, 17, QSize(22, 22), KitLabel::Ink::secondary, box), 0,
                      Qt::AlignHCenter);
    // A free function has no tr() of its own, so the text belongs to the translation context of
    // LanguageList.
    auto* text =
        new KitLabel(LanguageList::tr("No matching languages"), 13, QFont::Normal, KitLabel::Ink::secondary, box);
    column->addWidget(text, 0, Qt::AlignHCenter);
    return box;
}

} // namespace

// The state is taken once and has no setter. Whatever changes the selection or the favourites must
// replace the row, as LanguageList::rebuild() does.
LanguageOptionRow::LanguageOptionRow(const QString& name, State state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("languageRow"));
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(minimumRowHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_choose = new ChooseButton(name, state.selected, this);
    m_choose->setObjectName(QStringLiteral("chooseLanguage"));
    row->addWidget(m_choose, 1);
    connect(m_choose, &QAbstractButton::clicked, this, &LanguageOptionRow::chosen);
    // Without favourites m_star stays null and the choose button, the only stretching item, takes
    // the whole width.
    if (state.showsFavorite) {
        m_star = new StarButton(name, state, this);
        m_star->setObjectName(QStringLiteral("favoriteLanguage"));
        row->addWidget(m_star, 0, Qt::AlignVCenter);
        row->addSpacing(4);
        connect(m_star, &QAbstractButton::clicked, this, &LanguageOptionRow::favoriteToggled);
    }
    KitPainting::followEnvironment(this);
}

// Painted before the child buttons, so the fill lies under the name and the star. Selection wins
// over hover, and a row with neither paints nothing and lets the surface behind it show.
void LanguageOptionRow::paintEvent(QPaintEvent*)
{
    const Appearance a = appearanceOf(this);
    QColor fill;
    if (m_state.selected) {
        fill = Palette::actionTint(a);
    } else if (m_hovered) {
        fill = Palette::primary(a, 0.05);
    } else {
        return;
    }
    QPainter painter(this);
    KitPainting::fillRounded(painter, QRectF(rect()), cornerRadius, fill);
}

// Moving on from the row to one of its buttons sends the row no leave event, so the shading holds
// while the pointer is anywhere inside it.
void LanguageOptionRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void LanguageOptionRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

// What the scrolling column holds, top to bottom. A row's widget is made when it first comes into
// view; the few others are made with the item.
struct LanguageList::Item
{
    // Decides who makes the widget: realizeVisible() makes those of rows and passes over the
    // others, which arrive with theirs.
    enum class Kind
    {
        row,
        other,
    };
    Kind kind = Kind::other;
    std::optional<QString> code;
    QString name;
    // Position and height within the column. rebuild() sets y only after the whole list of items
    // is known.
    int y = 0;
    int height = 0;
    // Null for a row that has not come near the visible part yet. The column is the parent and
    // owns the widget; this pointer only observes it.
    QPointer<QWidget> widget;
};

// The content of the scroll area: as tall as every item, laying out the widgets made so far.
class LanguageList::Column : public QWidget
{
public:
    Column(LanguageList* list, QWidget* parent) : QWidget(parent), m_list(list) {}

protected:
    // Items store no width, so each existing widget is stretched to the column's new one here.
    // Rows made later take the width from the column when they are created.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        for (const Item& item : m_list->m_items) {
            if (item.widget) {
                item.widget->setGeometry(0, item.y, width(), item.height);
            }
        }
        m_list->realizeVisible();
    }

private:
    LanguageList* m_list;
};

LanguageList::LanguageList(const QString& title, const std::optional<QString>& selected, const QStringList& favorites,
                           bool allowsOriginal, ToggleFavorite toggleFavorite, Select select, QWidget* parent)
    : QWidget(parent), m_title(title), m_selected(selected), m_favorites(favorites), m_allowsOriginal(allowsOriginal),
      m_toggleFavorite(std::move(toggleFavorite)), m_select(std::move(select))
{
    setObjectName(QStringLiteral("languageList"));
    setFixedSize(fixedSize);
    for (const auto& language : InputTargetLanguages::all()) {
        // Converted once here, so that the code of a catalogue entry can be compared directly with
        // the result of interfaceCode().
        m_catalog.append({interfaceCode(language.code), language.name});
    }

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(14);
    auto* heading = new KitLabel(title, 13, QFont::DemiBold, KitLabel::Ink::primary, this);
    heading->setObjectName(QStringLiteral("languageListTitle"));
    heading->setContentsMargins(4, 0, 4, 0);
    stack->addWidget(heading);

    m_search = new SearchField(true, this);
    m_search->setObjectName(QStringLiteral("languageSearch"));
    stack->addWidget(m_search);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("languageScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    ThinScrollBarStyle::apply(m_scroll);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The column takes its width from the viewport; its height is pinned by rebuild().
    m_scroll->setWidgetResizable(true);
    m_column = new Column(this, m_scroll);
    m_column->setObjectName(QStringLiteral("languageColumn"));
    m_scroll->setWidget(m_column);
    // The rows sit on whatever surface shows the list.
    for (QWidget* clear : {static_cast<QWidget*>(m_scroll), m_scroll->viewport(), static_cast<QWidget*>(m_column)}) {
        clear->setAutoFillBackground(false);
        QPalette transparent = clear->palette();
        transparent.setColor(QPalette::Window, Qt::transparent);
        transparent.setColor(QPalette::Base, Qt::transparent);
        clear->setPalette(transparent);
    }
    stack->addWidget(m_scroll, 1);

    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &LanguageList::realizeVisible);
    connect(m_search, &SearchField::textChanged, this, &LanguageList::rebuild);
    // Has to come last: it reads the search field and places widgets in the column and the scroll
    // area, which must all exist by then.
    rebuild();
}

// Defined here because destroying the vector of items needs the complete Item type, which the
// header only declares.
LanguageList::~LanguageList() = default;

// Applying it twice is harmless: "zh" becomes "zh-Hans", which then passes through unchanged.
// Callers can therefore convert a code without knowing which spelling it has. The match is exact
// and case-sensitive.
QString LanguageList::interfaceCode(const QString& code)
{
    if (code == QLatin1String("zh")) {
        return QStringLiteral("zh-Hans");
    }
    if (code == QLatin1String("iw")) {
        return QStringLiteral("he");
    }
    return code;
}

// An equal value is ignored, because a rebuild throws the rows away and scrolls back to the top.
// The comparison is of plain strings, so going from "zh" to "zh-Hans" does rebuild, with the same
// row selected.
void LanguageList::setSelected(const std::optional<QString>& selected)
{
    if (selected != m_selected) {
        m_selected = selected;
        rebuild();
    }
}

void LanguageList::setFavorites(const QStringList& favorites)
{
    if (favorites != m_favorites) {
        m_favorites = favorites;
        rebuild();
    }
}

// Spaces alone count as no search, so the sections stay as they are while only blanks are typed.
QString LanguageList::trimmedQuery() const
{
    return m_search->text().trimmed();
}

QList<LanguageList::Entry> LanguageList::filteredLanguages() const
{
    const QString trimmed = trimmedQuery();
    QList<Entry> kept;
    for (const Entry& entry : m_catalog) {
        if (trimmed.isEmpty() || entry.name.contains(trimmed, Qt::CaseInsensitive) ||
            InputLanguages::matches(entry.code, trimmed)) {
            kept.append(entry);
        }
    }
    return kept;
}

QList<LanguageList::Entry> LanguageList::languageList() const
{
    const QList<Entry> filtered = filteredLanguages();
    // A search result has no favourites section, so favourites must stay among the matches here.
    if (!trimmedQuery().isEmpty()) {
        return filtered;
    }
    // Without a search, favourites have rows of their own and are left out below. They are
    // converted first: a stored "iw" has to remove the catalogue's "he", or the language would be
    // listed twice.
    QStringList favorites;
    for (const QString& favorite : m_favorites) {
        favorites.append(interfaceCode(favorite));
    }
    QList<Entry> others;
    for (const Entry& entry : filtered) {
        if (!favorites.contains(entry.code)) {
            others.append(entry);
        }
    }
    return others;
}

// No selection matches only the original-language entry, and that entry matches nothing else. Two
// codes match in either spelling, so a selected "iw" checks the row of "he".
bool LanguageList::isSelected(const std::optional<QString>& code) const
{
    if (!m_selected) {
        return !code;
    }
    return code && interfaceCode(*m_selected) == interfaceCode(*code);
}

LanguageList::RowState LanguageList::row(const std::optional<QString>& code) const
{
    RowState row;
    row.code = code;
    row.state.selected = isSelected(code);
    if (code) {
        for (const QString& favorite : m_favorites) {
            if (interfaceCode(favorite) == interfaceCode(*code)) {
                row.state.favorite = true;
                break;
            }
        }
        // Set only when there is a code, so the original-language entry has no star.
        row.state.showsFavorite = bool(m_toggleFavorite);
    }
    // With six favourites, 6 < 6 is false and the stars of other languages are disabled, while the
    // six themselves can still be removed.
    row.state.canFavorite = row.state.favorite || m_favorites.size() < favoriteLimit;
    return row;
}

void LanguageList::rebuild()
{
    // The old widgets go later: a click on one of them may be what changed the list.
    for (Item& item : m_items) {
        if (item.widget) {
            // Deletion waits for the event loop, so the old widgets are hidden now to keep them
            // from showing among the new ones.
            item.widget->hide();
            item.widget->deleteLater();
        }
    }
    m_items.clear();

    const auto addRow = [this](const std::optional<QString>& code, const QString& name) {
        Item item;
        item.kind = Item::Kind::row;
        item.code = code;
        item.name = name;
        item.height = LanguageOptionRow::minimumRowHeight;
        m_items.push_back(std::move(item));
    };
    // Takes a finished widget and leaves the kind at `other`. It stays hidden until its position
    // is known.
    const auto addOther = [this](QWidget* widget) {
        Item item;
        item.widget = widget;
        item.height = widget->sizeHint().height();
        widget->hide();
        m_items.push_back(std::move(item));
    };

    const bool searching = !trimmedQuery().isEmpty();
    if (m_allowsOriginal && !searching) {
        addRow(std::nullopt, InputLanguages::displayName(std::nullopt));
        addOther(new LanguageDivider(m_column));
    }
    if (!searching) {
        if (!m_favorites.isEmpty()) {
            addOther(makeHeader(tr("Favorites"), 0, m_column));
            for (const QString& favorite : m_favorites) {
                // Favourites keep the order and the spelling they are stored in. The row turns the
                // code into interface form when it reports a choice.
                addRow(favorite, InputLanguages::displayName(favorite));
            }
        }
        addOther(makeHeader(tr("All languages"), m_favorites.isEmpty() ? 0 : 12, m_column));
    }
    for (const Entry& entry : languageList()) {
        addRow(entry.code, entry.name);
    }
    // Asks for the matches and not for languageList(), which also leaves out favourites and could
    // be empty although nothing was searched for.
    if (filteredLanguages().isEmpty()) {
        addOther(makeEmptyState(m_column));
    }

    constexpr int spacing = 2;
    constexpr int bottomPadding = 4;
    int y = 0;
    // The spacing goes before each item but the first. Three matches of height 40 sit at 0, 42 and
    // 84; y ends at 124 and the column becomes 128 tall.
    for (Item& item : m_items) {
        if (&item != &m_items.front()) {
            y += spacing;
        }
        item.y = y;
        y += item.height;
    }
    // The positions must be set before this, since changing the height can resize the column at
    // once, and its resize handler reads them.
    m_column->setMinimumHeight(y + bottomPadding);
    m_column->setMaximumHeight(y + bottomPadding);
    for (Item& item : m_items) {
        if (item.widget) {
            item.widget->setGeometry(0, item.y, m_column->width(), item.height);
            item.widget->show();
        }
    }
    m_scroll->verticalScrollBar()->setValue(0);
    // Called directly because the scroll bar signals only a changed value: a list that was already
    // at the top would otherwise get no rows.
    realizeVisible();
}

// Can run as often as needed: rows that have a widget are skipped, and a widget once made is kept
// until the next rebuild, even when it scrolls far away.
void LanguageList::realizeVisible()
{
    // A screen's worth beyond each edge, so that a scroll step finds its rows ready.
    const int viewport = std::max(m_scroll->viewport()->height(), fixedSize.height());
    // The list is 460 tall and its viewport smaller, so 460 is used. At scroll position 0 the
    // range is -460 to 920; in a search result with rows 42 apart, the rows at 0 to 882 are made,
    // 22 of them.
    const int top = m_scroll->verticalScrollBar()->value() - viewport;
    const int bottom = m_scroll->verticalScrollBar()->value() + 2 * viewport;
    for (Item& item : m_items) {
        if (item.kind != Item::Kind::row || item.widget || item.y + item.height < top || item.y > bottom) {
            continue;
        }
        item.widget = makeRow(item.code, item.name);
        item.widget->setGeometry(0, item.y, m_column->width(), item.height);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        item.widget->show();
    }
}

LanguageOptionRow* LanguageList::makeRow(const std::optional<QString>& code, const QString& name)
{
    // Worked out when the row is made, possibly long after the rebuild. It still agrees with the
    // other rows, because a change of selection or favourites starts a new rebuild.
    const RowState state = row(code);
    auto* widget = new LanguageOptionRow(name, state.state, m_column);
    // The code is captured by value, since the item it came from is gone after the next rebuild
    // while this row may still be waiting for deletion.
    connect(widget, &LanguageOptionRow::chosen, this, [this, code] {
        // Reported in interface form, so that a favourite stored as "zh" selects "zh-Hans".
        const std::optional<QString> chosen = code ? std::optional(interfaceCode(*code)) : std::nullopt;
        // The local copy keeps the function alive until the call returns, even if the choice leads
        // to the destruction of this list.
        const Select select = m_select;
        if (select) {
            select(chosen);
        }
    });
    connect(widget, &LanguageOptionRow::favoriteToggled, this, [this, code] {
        if (!m_toggleFavorite || !code) {
            return;
        }
        // The model compares codes as plain strings: a favourite is toggled in the spelling it is
        // stored in, so that the filled star of "zh-Hans" removes a stored "zh" instead of adding a
        // second entry for the same language.
        QString stored = *code;
        // Without a match, as for a language that is not a favourite yet, the row's own code is
        // sent; for a catalogue row that is the interface form.
        for (const QString& favorite : m_favorites) {
            if (interfaceCode(favorite) == interfaceCode(*code)) {
                stored = favorite;
                break;
            }
        }
        const ToggleFavorite toggle = m_toggleFavorite;
        toggle(stored);
    });
    return widget;
}
