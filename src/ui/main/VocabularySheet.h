#pragma once

#include <QDialog>

class ActionButton;
class KitLabel;
class MacField;
class VocabularyExpansionEditor;
class VocabularyView;
class WrappingLabel;

// The sheet that adds a word or a snippet, window-modal over its page, 490 wide. It owns no state:
// the fields show and write the page's `term` and `expansion`, the message is the model's. Escape
// and "Cancel" close it and keep the typed text; Return in the term field and "Add" run the page's
// add action.
class VocabularySheet : public QDialog
{
    Q_OBJECT
public:
    explicit VocabularySheet(VocabularyView& view);

    static constexpr int sheetWidth = 490;
    static constexpr int padding = 28;
    static constexpr int spacing = 24;

    // Shows the page's fields, whether "Add" may run and the model's message.
    void refresh();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    VocabularyView& m_view;
    KitLabel* m_title;
    MacField* m_term;
    VocabularyExpansionEditor* m_expansion = nullptr;
    WrappingLabel* m_message;
    ActionButton* m_cancel;
    ActionButton* m_add;
};
