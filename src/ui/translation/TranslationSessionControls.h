#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class FeatureControl;
class KitLabel;
class PopoverFrame;
class QAbstractButton;
class TranslationModel;

// The bar under a live session: the session's status and running time, the one button that starts
// or stops it, and the tiles for the transcript layout, the floating subtitles and the options
// popover. Everything it shows is the model's; the only thing it keeps is whether its options are
// open. The running time is redrawn whenever the model announces it (once a second while running).
class TranslationSessionControls : public QWidget
{
    Q_OBJECT
public:
    explicit TranslationSessionControls(TranslationModel* model, QWidget* parent = nullptr);
    ~TranslationSessionControls() override;

    static constexpr int spacing = 12;
    static constexpr int verticalPadding = 10;
    static constexpr int buttonArea = 58;
    static constexpr int tileSpacing = 8;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshTime();
    void toggleLayout();
    void openSettings();
    static QCoro::Task<void> stopSession(QPointer<TranslationModel> model);

    QPointer<TranslationModel> m_model;
    QWidget* m_dot = nullptr;
    KitLabel* m_time = nullptr;
    KitLabel* m_status = nullptr;
    QAbstractButton* m_start = nullptr;
    QAbstractButton* m_stop = nullptr;
    FeatureControl* m_layout = nullptr;
    FeatureControl* m_overlay = nullptr;
    FeatureControl* m_settingsTile = nullptr;
    QPointer<PopoverFrame> m_settings;
};
