#pragma once

#include <QWidget>

class AppModel;
class InputIssueBanner;
class MessageBanner;
class QVBoxLayout;
class SyncConflictCard;

// The banners above a page of the main window, in this order: the current dictation issue, the
// model's message and the settings-conflict card, each shown only while it has something to show.
// The stack hides itself while none has; it reports that on contentChanged.
class PageBanners : public QWidget
{
    Q_OBJECT
public:
    explicit PageBanners(AppModel& model, QWidget* parent = nullptr);

    // Whether any banner has something to show now (the issue, the message or a conflict).
    bool hasContent() const;
    // The look above a scrolled page (banners 22 apart, no margins) or above a translation screen
    // (each banner padded 16 horizontally and 8 at the top).
    void setTranslationLayout(bool translation);

    static constexpr int scrolledSpacing = 22;
    static constexpr int translationSide = 16;
    static constexpr int translationTop = 8;

signals:
    void contentChanged();

private:
    void refresh();

    AppModel& m_model;
    QVBoxLayout* m_layout;
    InputIssueBanner* m_issue;
    MessageBanner* m_message;
    SyncConflictCard* m_conflict;
};
