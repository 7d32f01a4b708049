#pragma once

#include "core/InputHistoryItem.h"
#include "dictation/InputHistoryModel.h"

#include <QDate>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QUuid>

#include <functional>
#include <memory>

class ActionButton;
class ActivitySpinner;
class InputHistoryCard;
class InputHistoryRow;
class KitLabel;
class QVBoxLayout;

// The main window's page of the signed-in user's past voice inputs as the service keeps them,
// grouped by day with the newest day first. From it the user copies an entry's finished text,
// deletes one entry, or clears the whole history on every device. It shows the user's
// InputHistoryModel, which talks to the service and outlives the page, so a clear or deletion
// started here finishes after the user leaves. A new page, with a new model, is made for every user.
class InputHistoryView : public QScrollArea
{
    Q_OBJECT
public:
    using Services = InputHistoryModel::Services;

    // One day of the list: its local calendar date and its entries in list order.
    struct DayGroup
    {
        QDate day;
        QList<InputHistoryItem> items;
    };

    // Throws std::invalid_argument without a model.
    explicit InputHistoryView(std::shared_ptr<InputHistoryModel> model, QWidget* parent = nullptr);
    ~InputHistoryView() override;

    static constexpr int maximumContentWidth = 860;

    // The page's title, as the sidebar names it.
    static QString title();
    // The entries by the local day of their creation, newest day first; an entry whose time cannot be
    // read falls on the day of the distant past, last.
    static QList<DayGroup> dayGroups(const QList<InputHistoryItem>& items);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void requestClear();
    void requestDelete(const InputHistoryItem& item);
    // Opens a confirmation named `name` whose destructive button runs `action`.
    void confirm(const QString& name, const QString& heading, const QString& message, const QString& actionText,
                 std::function<void()> action);
    void render();
    void rebuildSections();
    // Builds the rows that are in view, or within a viewport's height of it.
    void buildRowsNearView();
    void applyAppearance();

    std::shared_ptr<InputHistoryModel> m_model;
    QWidget* m_content = nullptr;
    QWidget* m_header = nullptr;
    ActionButton* m_refresh = nullptr;
    ActionButton* m_clear = nullptr;
    KitLabel* m_status = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_sections = nullptr;
    QVBoxLayout* m_sectionsLayout = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    ActionButton* m_loadMore = nullptr;
    QList<InputHistoryItem> m_shownItems;
    // The built row, never shown, that measures the rows not built yet.
    std::unique_ptr<InputHistoryRow> m_pattern;
};
