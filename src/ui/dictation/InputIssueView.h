#pragma once

#include <QDialog>
#include <QPointer>

class ActionButton;
class AppModel;
class KitLabel;
class LinkButton;
class SymbolButton;

// The details sheet of the shown input issue: title, explanation, the issue's action, the last
// result where that helps, the diagnostic details to copy, a contact link and a note on what the
// details hold. It is window-modal over its parent, 490 px wide, and shows nothing without an issue.
// Closing it in any way tells the model the sheet is no longer shown. Each opening is a new sheet,
// so "Details copied" lasts until the sheet is opened again.
class InputIssueView : public QDialog
{
    Q_OBJECT
public:
    explicit InputIssueView(AppModel* model, QWidget* parent = nullptr);

    static constexpr int sheetWidth = 490;
    static constexpr int padding = 28;
    static constexpr int spacing = 20;

    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<AppModel> m_model;
    QWidget* m_content = nullptr;
    KitLabel* m_title = nullptr;
    SymbolButton* m_close = nullptr;
    KitLabel* m_message = nullptr;
    ActionButton* m_primary = nullptr;
    ActionButton* m_viewResult = nullptr;
    QWidget* m_divider = nullptr;
    LinkButton* m_copy = nullptr;
    LinkButton* m_contact = nullptr;
};
