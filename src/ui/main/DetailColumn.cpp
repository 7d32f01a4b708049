#include "ui/main/DetailColumn.h"

#include "dictation/SidebarPages.h"
#include "translation/TranslationModel.h"
#include "ui/kit/Divider.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainToolButton.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/ThinScrollBarStyle.h"
#include "ui/main/AccountView.h"
#include "ui/main/HomeView.h"
#include "ui/main/PageBanners.h"
#include "ui/main/PreferencesView.h"
#include "ui/main/VocabularyView.h"
#include "ui/translation/TranslationHistoryView.h"
#include "ui/translation/TranslationView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The translation feature a page shows, if it is one of theirs.
std::optional<TranslationFeature> detailFeature(AppModel::Page page)
{
    switch (page) {
    case AppModel::Page::translation:
        return TranslationFeature::live;
    case AppModel::Page::crossApp:
        return TranslationFeature::crossApp;
    case AppModel::Page::localVideo:
        return TranslationFeature::localVideo;
    default:
        return std::nullopt;
    }
}

constexpr qreal detailBackPixels = 13;

} // namespace

DetailColumn::DetailColumn(AppModel& model, std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent), m_model(model), m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("detail"));
    setMinimumWidth(minimumColumnWidth);
    KitPainting::followEnvironment(this);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_header = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(m_header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(0);
    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(28, 16, 28, 16);
    m_back = new PlainToolButton("chevron.backward"_symbol, detailBackPixels, KitLabel::Ink::accent, m_header);
    m_back->setObjectName(QStringLiteral("keyboard-tool-back"));
    m_back->setText(SidebarPages::title(AppModel::Page::home));
    m_back->setAccessibleName(m_back->text());
    m_back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_back->setFont(KitPainting::font(detailBackPixels));
    // Straight home: the sidebar's guide check is not this header's business.
    connect(m_back, &QAbstractButton::clicked, this, [this] { m_model.setPage(AppModel::Page::home); });
    headerRow->addWidget(m_back);
    headerRow->addStretch(1);
    headerColumn->addLayout(headerRow);
    headerColumn->addWidget(new Divider(m_header));
    m_layout->addWidget(m_header);

    m_bannerHolder = new QWidget(this);
    m_bannerHolder->hide();
    m_banners = new PageBanners(m_model, m_bannerHolder);

    connect(&m_model, &AppModel::pageChanged, this, &DetailColumn::showPage);
    connect(m_model.account(), &AccountSession::userIDChanged, this, &DetailColumn::showPage);
    showPage();
}

void DetailColumn::setInputHistoryServices(InputHistoryView::Services services)
{
    m_historyServices = std::move(services);
    showPage();
}

void DetailColumn::setServiceConfigured(bool configured)
{
    if (m_serviceConfigured == configured) {
        return;
    }
    m_serviceConfigured = configured;
    m_shownPage.reset();
    showPage();
}

void DetailColumn::showEvent(QShowEvent* event)
{
    showPage();
    QWidget::showEvent(event);
}

void DetailColumn::showPage()
{
    // The window is made at start-up while the stored session is still being read, on the
    // translation page that a signed-out start leaves: a page view made before the window shows would
    // be made and dropped unseen, delaying the start.
    if (!window()->isVisible()) {
        return;
    }
    const AppModel::Page page = m_model.page();
    // The input history belongs to one user: another user, or none, gets a page of its own.
    const std::optional<QUuid> user = page == AppModel::Page::inputHistory ? m_model.account()->userID() : std::nullopt;
    const bool withHistory = m_historyServices.has_value();
    if (m_shownPage == page && m_shownUser == user && m_shownWithHistory == withHistory) {
        return;
    }
    m_shownPage = page;
    m_shownUser = user;
    m_shownWithHistory = withHistory;
    m_header->setVisible(SidebarPages::isInputPage(page));
    buildArea(page);
}

void DetailColumn::buildArea(AppModel::Page page)
{
    // The banners move to the new area; the old area goes once the event that changed the page has
    // returned (a page view may have changed the page from one of its own buttons).
    m_banners->setParent(m_bannerHolder);
    if (m_area) {
        m_layout->removeWidget(m_area);
        m_area->hide();
        m_area->deleteLater();
    }
    m_area = nullptr;

    const std::optional<QUuid> user = m_model.account()->userID();
    if (page == AppModel::Page::inputHistory && user && m_historyServices) {
        // No banners on this page.
        m_area = new InputHistoryView(std::make_shared<InputHistoryModel>(*user, *m_historyServices), this);
    } else if (const std::optional<TranslationFeature> feature = detailFeature(page)) {
        auto* area = new QWidget(this);
        area->setObjectName(QStringLiteral("translationArea"));
        auto* column = new QVBoxLayout(area);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_banners->setParent(area);
        m_banners->setTranslationLayout(true);
        m_banners->setVisible(m_banners->hasContent());
        column->addWidget(m_banners);
        column->addWidget(new TranslationView(&m_model.translations(), *feature, area), 1);
        m_area = area;
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("pageScroll"));
        // The keyboard scrolls the page through it: it reads as the page it holds.
        scroll->setAccessibleName(SidebarPages::title(page));
        // The keyboard moves between the page's controls; the scroll area takes the page keys they leave.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setFrameShape(QFrame::NoFrame);
        ThinScrollBarStyle::apply(scroll);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        auto* content = new QWidget;
        auto* centring = new QHBoxLayout(content);
        centring->setContentsMargins(0, 0, 0, 0);
        auto* stack = new QWidget(content);
        stack->setObjectName(QStringLiteral("pageStack"));
        stack->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        stack->setMaximumWidth(maximumScrolledWidth);
        auto* column = new QVBoxLayout(stack);
        column->setContentsMargins(32, 28, 32, 32);
        column->setSpacing(scrolledSpacing);
        m_banners->setParent(stack);
        m_banners->setTranslationLayout(false);
        m_banners->setVisible(m_banners->hasContent());
        column->addWidget(m_banners);
        if (QWidget* pageView = makeScrolledView(page, stack)) {
            column->addWidget(pageView);
        }
        column->addStretch(1);
        // As wide as the column allows up to the limit, the rest split evenly on both sides.
        centring->addStretch(0);
        centring->addWidget(stack, 1);
        centring->addStretch(0);
        scroll->setWidget(content);
        // The column's own background shows through (the scroll area would fill it with the desktop's).
        content->setAutoFillBackground(false);
        m_area = scroll;
    }
    m_layout->addWidget(m_area, 1);
    // Shown now, not at the layout's next turn of the event loop; a hidden column shows it with itself.
    if (isVisible()) {
        m_area->show();
    }
}

QWidget* DetailColumn::makeScrolledView(AppModel::Page page, QWidget* parent)
{
    switch (page) {
    case AppModel::Page::home:
        return new HomeView(m_model, parent);
    case AppModel::Page::history:
        return new TranslationHistoryView(
            &m_model.translations(),
            // The translation model has just taken the opened record's mode: its page shows it.
            [this] { m_model.setPage(SidebarPages::page(m_model.translations().mode())); }, parent);
    case AppModel::Page::dictionary:
        return new VocabularyView(m_model, /*dictionary*/ true, parent);
    case AppModel::Page::snippets:
        return new VocabularyView(m_model, /*dictionary*/ false, parent);
    case AppModel::Page::settings:
        return new PreferencesView(m_model, parent);
    case AppModel::Page::account:
        if (!m_serviceConfigured) {
            auto* note = new KitLabel(tr("No service is configured for this copy of Quibrel, so there is no account "
                                         "to sign in to."),
                                      13, QFont::Normal, KitLabel::Ink::secondary, parent);
            note->setObjectName(QStringLiteral("pageDetail"));
            note->setWordWrap(true);
            return note;
        }
        return new AccountView(m_model, m_clock, parent);
    default:
        return nullptr;
    }
}

void DetailColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::pageBackground(appearanceOf(this)));
}
