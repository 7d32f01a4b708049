#pragma once

#include <QWidget>

class KitLabel;
class QLabel;
class WalkthroughPicture;

// The animated illustration of where access for Quibrel is switched on in the system's privacy
// settings: the settings picture, then a status line and a caption. It points the way only: it
// takes no pointer input, calls nothing and reads no model; the embedding screen passes the pane to
// show (microphone or accessibility) and whether the permission it waits for is in place. For
// assistive technology it is one element named after the pane.
class PermissionWalkthrough : public QWidget
{
    Q_OBJECT
public:
    PermissionWalkthrough(bool microphone, bool granted, bool compact, QWidget* parent = nullptr);

    bool microphone() const;
    bool granted() const;
    // Each change restarts the picture's loop.
    void setMicrophone(bool microphone);
    void setGranted(bool granted);

    QString accessibleValue() const;

    static constexpr int pictureHeight(bool compact) { return compact ? 210 : 280; }
    static constexpr int spacing(bool compact) { return compact ? 10 : 22; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showState();
    void recolourCaption();

    WalkthroughPicture* m_picture;
    KitLabel* m_status;
    QLabel* m_caption;
};
