#pragma once

#include <QPointer>
#include <QWidget>

class ActivitySpinner;
class AppModel;
class AudioBars;
class KitLabel;
class PracticeTextArea;
class SymbolLabel;

// The illustration of the guide's practice step, on its own rounded card: the scene's header, a
// sentence to try, a sample of the scene (a chat bubble, or an e-mail's subject line), the practice
// area, and the dictation's state under it: level bars while listening, a spinner while
// processing, "Your words, ready to use" once a practice dictation has delivered.
class JourneyPracticeIllustration : public QWidget
{
    Q_OBJECT
public:
    JourneyPracticeIllustration(AppModel* model, bool compact, bool emailScene, QWidget* parent = nullptr);

    bool isCompact() const { return m_compact; }
    void setCompact(bool compact);
    bool emailScene() const { return m_emailScene; }
    void setEmailScene(bool email);

    static int spacingFor(bool compact) { return compact ? 10 : 20; }
    static constexpr qreal cardRadius = 22;
    static constexpr qreal bubbleRadius = 16;
    static constexpr int bubblePadding = 14;
    static constexpr qreal bubbleOpacity = 0.08;
    static constexpr int capsulePadding = 16;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshScene();
    void refreshStatus();
    // `child`'s rectangle in this widget's coordinates.
    QRectF rectOf(const QWidget* child) const;

    QPointer<AppModel> m_model;
    bool m_compact = false;
    bool m_emailScene;
    SymbolLabel* m_header;
    KitLabel* m_suggestion;
    QWidget* m_chatRow;
    KitLabel* m_bubble;
    QWidget* m_emailRow;
    PracticeTextArea* m_area;
    QWidget* m_levels;
    AudioBars* m_bars;
    ActivitySpinner* m_spinner;
    SymbolLabel* m_ready;
};
