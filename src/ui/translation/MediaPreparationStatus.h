#pragma once

#include <QPointer>
#include <QWidget>

class KitLabel;
class TranslationModel;

// The capsule over the video area while a media session prepares: a small spinner and what is being
// prepared, the playback audio while the player makes it, else the video.
class MediaPreparationStatus : public QWidget
{
    Q_OBJECT
public:
    explicit MediaPreparationStatus(TranslationModel* model, QWidget* parent = nullptr);

    static constexpr int padding = 14;
    static constexpr int spacing = 10;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<TranslationModel> m_model;
    KitLabel* m_text = nullptr;
};
