#pragma once

#include <QWidget>

class QSizeGrip;

// The floating subtitles and mini player's window: frameless, above other windows, on every desktop
// and shown without taking the activation. Unlike the bar it may take the keyboard focus, but only
// when the user clicks one of its controls, until the user goes elsewhere. It moves when its background is dragged and
// resizes from its corner, and it reports the user's moves and resizes.
class SubtitlePanel : public QWidget
{
    Q_OBJECT
public:
    explicit SubtitlePanel(QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    // Whether the window manager may give the panel the keyboard now.
    bool acceptsKeyboard() const;

signals:
    // The panel moved; `dragging`: while the user holds the primary button.
    void moved(bool dragging);
    // The user resized the panel.
    void resized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void acceptKeyboard(bool accept);

    QWidget* m_content = nullptr;
    QSizeGrip* m_grip = nullptr;
};
