#pragma once

#include "ui/kit/Animation.h"

#include <QMetaObject>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>

class ActivitySpinner;
class AppModel;
class AudioBars;
class BarSymbolButton;
class BarTextButton;
class ElidedLabel;
class GlassSurface;
class LanguageMenu;
class QAbstractButton;
class QGraphicsOpacityEffect;
class QHBoxLayout;
class QMenu;

// The floating dictation bar: everything it shows comes from the central model and every control
// calls one of the model's operations. Collapsed, it is a small dark chip in the middle of its frame
// that answers a click anywhere; expanded, a row of controls for the dictation's phase on a dark
// glass surface. The two cross-fade in 0.16 s when the model's collapsed flag changes (at once
// under reduce motion); other changes are drawn at once. It is drawn in the dark scheme whatever the
// desktop's, fills whatever frame it is given and never takes the keyboard focus.
class FloatingBar : public QWidget
{
    Q_OBJECT
public:
    explicit FloatingBar(AppModel* model, QWidget* parent = nullptr);
    ~FloatingBar() override;

    // Ends the program; the more-options menu's last item calls it.
    std::function<void()> quit;

    static constexpr qreal glassRadius = 22;
    static constexpr int rowSpacing = 10;
    static constexpr int rowPadding = 12;
    static constexpr int languageMenuWidth = 125;
    static constexpr int languageLabelWidth = 82;
    static constexpr int writingWidth = 90;
    static constexpr Clock::Duration exchangeDuration = std::chrono::milliseconds(160);

    // The area the bar paints at `size`: the chip, the glass, or both while they cross-fade.
    QRegion shape(const QSize& size) const;

signals:
    // The painted area changed other than by a resize: the exchange began or ended.
    void shapeChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildRow();
    void buildMenu();
    void openMoreOptions();
    // Shows the items of the current phase and issue.
    void refresh();
    void refreshLanguage();
    void collapsedChanged();
    // How far the exchange is from the chip (0) to the controls (1) at the kit's current time.
    double exchangeProgress() const;
    // Sets the layers' opacity for the exchange's progress now; ends the exchange once it arrived.
    void stepExchange();

    QPointer<AppModel> m_model;
    QAbstractButton* m_chip = nullptr;
    GlassSurface* m_controls = nullptr;
    QGraphicsOpacityEffect* m_chipOpacity = nullptr;
    QGraphicsOpacityEffect* m_controlsOpacity = nullptr;
    QHBoxLayout* m_row = nullptr;
    LanguageMenu* m_languageMenu = nullptr;
    BarSymbolButton* m_start = nullptr;
    BarSymbolButton* m_more = nullptr;
    BarSymbolButton* m_cancel = nullptr;
    BarSymbolButton* m_finish = nullptr;
    BarSymbolButton* m_dismiss = nullptr;
    AudioBars* m_audioBars = nullptr;
    ElidedLabel* m_languageLabel = nullptr;
    ActivitySpinner* m_spinner = nullptr;
    ElidedLabel* m_writing = nullptr;
    BarTextButton* m_issueTitle = nullptr;
    BarTextButton* m_issueAction = nullptr;
    QMenu* m_menu = nullptr;
    Animation m_exchange;
    QMetaObject::Connection m_frames;
};
