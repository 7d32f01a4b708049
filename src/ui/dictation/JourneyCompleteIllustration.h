#pragma once

#include <QPointer>
#include <QWidget>

class AppModel;
class InputProductivityView;
class KitLabel;
class ReadyToExploreArtwork;

// The illustration of the guide's completion step: the ready artwork, which plays from the moment
// it is made, the closing line and the productivity card (a practice dictation already counted).
// The card stands stacked; where the guide is short of height it stands side by side instead, which
// takes a little more than half the height.
class JourneyCompleteIllustration : public QWidget
{
    Q_OBJECT
public:
    JourneyCompleteIllustration(AppModel* model, bool compact, QWidget* parent = nullptr);

    void setCompact(bool compact);
    void setCardStacked(bool stacked);
    // The height the illustration takes at `width` with the compact spacing or the full one, and the
    // card stacked or side by side, whichever it shows now.
    int heightFor(int width, bool compact, bool cardStacked) const;

    static int spacingFor(bool compact) { return compact ? 12 : 30; }

private:
    QPointer<AppModel> m_model;
    ReadyToExploreArtwork* m_artwork;
    KitLabel* m_slogan;
    InputProductivityView* m_productivity;
};
