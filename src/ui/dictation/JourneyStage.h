#pragma once

#include <QPointer>
#include <QWidget>

// The middle area of the voice-input guide: it takes whatever height its window leaves it, reports
// that height whenever it changes (the guide turns compact below a threshold), and keeps its one
// content widget centred in it, at most the maximum width wide and as high as that width needs.
class JourneyStage : public QWidget
{
    Q_OBJECT
public:
    JourneyStage(QWidget* content, int maximumContentWidth, QWidget* parent = nullptr);

    // The width the content is given and the height it asks for at that width.
    int contentWidth() const;
    int contentHeight() const;
    // Places the content again, after it changed.
    void placeContent();

signals:
    void heightChanged(int height);
    // The content is about to be measured and placed: its owner may fit it to the height first.
    void placing();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_content;
    int m_maximumContentWidth;
};
