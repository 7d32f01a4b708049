#pragma once

#include "shell/FloatingPanel.h"

class QSizeGrip;

// The floating subtitles and mini player's window. Unlike the bar it may take the keyboard focus,
// but only when the user clicks one of its controls, until the user goes elsewhere. It moves when
// its background is dragged and resizes from its corner, and it reports the user's moves and resizes.
class SubtitlePanel : public FloatingPanel
{
    Q_OBJECT
public:
    explicit SubtitlePanel(QWidget* parent = nullptr);

signals:
    // The panel moved; `dragging`: while the user holds the primary button.
    void moved(bool dragging);
    // The user resized the panel.
    void resized();

protected:
    void contentChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QSizeGrip* m_grip = nullptr;
};
