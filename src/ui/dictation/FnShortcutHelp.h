#pragma once

#include <QPointer>
#include <QWidget>

class AppModel;
class DisclosureButton;
class KitLabel;
class LinkButton;

// Help for the Fn key as a shortcut, as a collapsible card: its header asks whether Fn opens emoji
// or the desktop's own dictation; opened, it explains how to keep the key free and offers the
// desktop's keyboard settings (where none can be opened, the model says where to look).
class FnShortcutHelp : public QWidget
{
    Q_OBJECT
public:
    explicit FnShortcutHelp(AppModel* model, QWidget* parent = nullptr);

    static constexpr int padding = 14;
    static constexpr int spacing = 10;
    static constexpr qreal cornerRadius = 14;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setExpanded(bool expanded);
    void openSettings();

    QPointer<AppModel> m_model;
    DisclosureButton* m_header;
    QWidget* m_body;
    KitLabel* m_explanation;
    LinkButton* m_settings;
};
