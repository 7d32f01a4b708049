#pragma once

#include <QFontMetrics>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ActionButton;
class FeatureControl;
class KitLabel;
class TranslationLanguageButton;
class TranslationModel;

// The page between choosing a media file and translating it: the chosen file's name with a way to
// choose another, the spoken and the translation language, the model's message and Start. It keeps
// nothing of its own: everything is the model's, and its actions are the model's operations.
class MediaSetupView : public QWidget
{
    Q_OBJECT
public:
    explicit MediaSetupView(TranslationModel* model, QWidget* parent = nullptr);

    // `name` in at most two lines of `width` in `metrics`: whole when it fits, else its beginning on
    // the first line and an ellipsis with its end (the extension) on the second. Lines break between
    // characters, never inside one.
    static QString fileNameLines(const QString& name, const QFontMetrics& metrics, int width);

    static constexpr int padding = 24;
    static constexpr int spacing = 24;
    static constexpr int columnWidth = 620;
    static constexpr int cardPadding = 24;
    static constexpr int cardSpacing = 14;
    static constexpr qreal cardRadius = 18;
    static constexpr qreal tileSize = 48;
    static constexpr QSize startMinimum{180, 32};

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void refreshFileName();
    static QCoro::Task<void> closeWorkspace(QPointer<TranslationModel> model);

    QPointer<TranslationModel> m_model;
    QWidget* m_column = nullptr;
    FeatureControl* m_back = nullptr;
    KitLabel* m_fileName = nullptr;
    ActionButton* m_chooseFile = nullptr;
    TranslationLanguageButton* m_source = nullptr;
    TranslationLanguageButton* m_target = nullptr;
    QWidget* m_messageRow = nullptr;
    KitLabel* m_message = nullptr;
    ActionButton* m_start = nullptr;
};
