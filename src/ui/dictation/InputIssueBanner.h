#pragma once

#include <QPointer>
#include <QWidget>

class ActionButton;
class AppModel;
class IssueDetailsButton;

// The banner of the shown input issue: its title with a way to the details sheet, and the issue's
// action, on a faint accent background. With no issue it is hidden and takes no space.
class InputIssueBanner : public QWidget
{
    Q_OBJECT
public:
    explicit InputIssueBanner(AppModel* model, QWidget* parent = nullptr);

    static constexpr int padding = 16;
    static constexpr int spacing = 12;
    static constexpr qreal cornerRadius = 12;
    static constexpr qreal fillOpacity = 0.065;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<AppModel> m_model;
    IssueDetailsButton* m_details = nullptr;
    ActionButton* m_action = nullptr;
};
