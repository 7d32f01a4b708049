#pragma once

#include "core/Clock.h"
#include "dictation/AppModel.h"
#include "ui/dictation/InputHistoryView.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class PageBanners;
class PlainToolButton;
class QVBoxLayout;

// The second column of the main window, at least 550 wide: the page view of the model's page. The
// voice-input pages sit under a "Keyboard translation" header that leads back home. The translation
// pages fill the column under the banners (no banner area while none shows); the input history fills
// it with no banners; every other page scrolls, banners first, at most 860 wide in the middle.
// A page view is made when its page is shown, and not before the window shows: a new scroll area per
// page (it starts at the top), a new translation screen per feature, a new input history per user.
class DetailColumn : public QWidget
{
    Q_OBJECT
public:
    DetailColumn(AppModel& model, std::shared_ptr<Clock> clock, QWidget* parent = nullptr);

    // What the input history page needs; without it that page shows its banners alone.
    void setInputHistoryServices(InputHistoryView::Services services);
    // Without a service, the account page says there is no account to sign in to.
    void setServiceConfigured(bool configured);

    static constexpr int minimumColumnWidth = 550;
    static constexpr int maximumScrolledWidth = 860;
    static constexpr int scrolledSpacing = 22;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showPage();
    void buildArea(AppModel::Page page);
    QWidget* makeScrolledView(AppModel::Page page, QWidget* parent);

    AppModel& m_model;
    std::shared_ptr<Clock> m_clock;
    bool m_serviceConfigured = true;
    std::optional<InputHistoryView::Services> m_historyServices;
    QVBoxLayout* m_layout;
    QWidget* m_header;
    PlainToolButton* m_back;
    // Holds the banners, hidden, while the page shows none.
    QWidget* m_bannerHolder;
    PageBanners* m_banners;
    QPointer<QWidget> m_area;
    std::optional<AppModel::Page> m_shownPage;
    std::optional<QUuid> m_shownUser;
    bool m_shownWithHistory = false;
};
