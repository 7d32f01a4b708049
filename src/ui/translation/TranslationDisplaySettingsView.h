#pragma once

#include "core/TranslationMode.h"
#include "translation/TranslationDisplaySettings.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class KitLabel;
class MacSegmentedPicker;
class QCheckBox;
class QSlider;
class TranslationModel;

// Edits how one translation mode shows its texts: which texts the subtitles show, subtitle cards or
// running text, and the font of the transcript and of the floating subtitles, each with a preview.
// It keeps nothing of its own: every control shows the model's stored settings of the mode, and
// every change writes the whole settings of the mode back at once, so the transcript and the
// subtitles follow each slider step.
class TranslationDisplaySettingsView : public QWidget
{
    Q_OBJECT
public:
    // With `overlayOnly`, only the content picker and the floating subtitle font show.
    TranslationDisplaySettingsView(TranslationModel* model, TranslationMode mode, bool overlayOnly,
                                   QWidget* parent = nullptr);

    // The height follows the width (heightForWidth): the pickers stack and the previews wrap only
    // when narrow, so the height they need at the narrowest width is no floor at any other.
    QSize minimumSizeHint() const override;

    // The text of the previews.
    static QString previewText();

    static constexpr int spacing = 16;
    static constexpr int fontSpacing = 10;
    static constexpr qreal previewRadius = 10;
    static constexpr int previewPadding = 12;

private:
    // The size and weight one font block edits.
    struct FontField
    {
        double TranslationDisplaySettings::*size;
        bool TranslationDisplaySettings::*bold;
    };
    struct FontBlock
    {
        FontField field;
        QSlider* slider = nullptr;
        KitLabel* sizeLabel = nullptr;
        QCheckBox* bold = nullptr;
        QWidget* preview = nullptr;
    };

    // One font block: the title with the current size, a slider over `lowest`…`highest` in whole
    // points, "Bold text" and the preview. `name` prefixes its controls' object names.
    QWidget* fontSection(const QString& title, FontField field, int lowest, int highest, const QString& name);
    // Applies `change` to the mode's stored settings and stores them whole.
    void edit(const std::function<void(TranslationDisplaySettings&)>& change);
    // Shows the model's settings of the mode.
    void refresh();

    QPointer<TranslationModel> m_model;
    TranslationMode m_mode;
    MacSegmentedPicker* m_content = nullptr;
    MacSegmentedPicker* m_layout = nullptr;
    std::vector<FontBlock> m_fonts;
};
