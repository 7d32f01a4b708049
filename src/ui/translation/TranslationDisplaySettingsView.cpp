/*
 * Builds the controls for one translation mode's display settings and keeps them in step with what
 * the model's presentation stores. A user's change goes through edit, which reads the stored
 * settings, alters one field and stores the result; the presentation's change signal runs refresh,
 * which writes the stored values back into the controls. The sliders and check boxes are silenced
 * during that write, so a refresh does not return as an edit. Both font sections come from one
 * builder, which is told through member pointers which fields it edits.
 */
#include "ui/translation/TranslationDisplaySettingsView.h"

#include "translation/TranslationModel.h"
#include "ui/kit/Divider.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/KitPainting.h"
#include "ui/kit/MacSegmentedPicker.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Content = TranslationDisplaySettings::Content;
using Layout = TranslationDisplaySettings::Layout;

// The sample text at a block's size and weight, on a washed rounded card, wrapping at its width.
class FontPreview final : public QWidget
{
public:
    explicit FontPreview(QWidget* parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setAccessibleName(TranslationDisplaySettingsView::previewText());
        KitPainting::followEnvironment(this);
    }

    // An unchanged font costs nothing. A new one needs both calls: updateGeometry makes the layout
    // ask for the height again, and update repaints even when the height stays the same.
    void showFont(double size, bool bold)
    {
        const QFont font = KitPainting::font(size, bold ? QFont::Bold : QFont::Normal);
        if (font != m_font) {
            m_font = font;
            updateGeometry();
            update();
        }
    }

    QFont previewFont() const { return m_font; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Leaves at least one pixel for the text when the width is smaller than the padding: width
        // 240 gives 240 - 24 = 216, width 20 gives 1. The rectangle's large height is only room to
        // wrap into; the measured text decides the result.
        const int inner = std::max(1, width - 2 * TranslationDisplaySettingsView::previewPadding);
        const QRect text = QFontMetrics(m_font).boundingRect(QRect(0, 0, inner, 100000), Qt::TextWordWrap,
                                                             TranslationDisplaySettingsView::previewText());
        return text.height() + 2 * TranslationDisplaySettingsView::previewPadding;
    }
    QSize sizeHint() const override { return {240, heightForWidth(240)}; }
    // Measured where the text has just 80 - 24 = 56 pixels and wraps most, so this height can
    // exceed what a wider preview needs.
    QSize minimumSizeHint() const override { return {80, heightForWidth(80)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const Appearance a = appearanceOf(this);
        KitPainting::fillRounded(painter, QRectF(rect()), TranslationDisplaySettingsView::previewRadius,
                                 Palette::fieldFill(a));
        painter.setPen(Palette::primary(a));
        painter.setFont(m_font);
        const int pad = TranslationDisplaySettingsView::previewPadding;
        // The padding and the wrap flag must match heightForWidth, or the text would no longer fit
        // the height reserved for it.
        painter.drawText(rect().adjusted(pad, pad, -pad, -pad), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                         TranslationDisplaySettingsView::previewText());
    }

private:
    QFont m_font = KitPainting::font(TranslationDisplaySettings::defaultFontSize);
};

QString sizeText(double size)
{
    // Rounds as refresh does for the slider, so label and slider agree: 13.5 shows as 14. The
    // integer type keeps decimals out of the text.
    return QLocale().toString(qlonglong(std::lround(size)));
}

} // namespace

TranslationDisplaySettingsView::TranslationDisplaySettingsView(TranslationModel* model, TranslationMode mode,
                                                               bool overlayOnly, QWidget* parent)
    : QWidget(parent), m_model(model), m_mode(mode)
{
    setObjectName(QStringLiteral("translation-display-settings"));
    KitPainting::inkStockControls(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    // By default a layout gives a top-level widget the minimum size of its contents, height
    // included. This prevents that, in line with the zero height from minimumSizeHint.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    // The pickers start on the stored values, so that nothing animates into place when they appear.
    const TranslationDisplaySettings initial =
        m_model ? m_model->presentation()->displaySettings(mode) : TranslationDisplaySettings{};

    auto* title = new KitLabel(tr("Display settings"), 13, QFont::DemiBold, KitLabel::Ink::primary, this);
    title->setObjectName(QStringLiteral("translation-display-title"));
    column->addWidget(title);

    QVariantList contents;
    for (const Content content : TranslationDisplaySettings::allContents) {
        // The picker carries its choices as QVariant, so each enum value travels as an int and is
        // cast back in the label and change callbacks.
        contents.append(int(content));
    }
    // The `::` is needed because the local label `title` hides the free function of that name.
    const auto contentLabel = [](const QVariant& value) { return ::title(Content(value.toInt())); };
    m_content = new MacSegmentedPicker(tr("Subtitle content"), contents, contentLabel, int(initial.content), this);
    m_content->setObjectName(QStringLiteral("translation-display-content"));
    connect(m_content, &MacSegmentedPicker::selectionChanged, this, [this](const QVariant& value) {
        // Capturing `value` by reference is fine here because edit runs the change before it
        // returns.
        edit([&value](TranslationDisplaySettings& settings) { settings.content = Content(value.toInt()); });
    });
    column->addWidget(m_content);

    if (!overlayOnly) {
        // In media mode, as with `overlayOnly`, m_layout stays null, which refresh has to check.
        if (mode != TranslationMode::media) {
            QVariantList layouts;
            for (const Layout layout : TranslationDisplaySettings::allLayouts) {
                layouts.append(int(layout));
            }
            const auto layoutLabel = [](const QVariant& value) { return ::title(Layout(value.toInt())); };
            m_layout = new MacSegmentedPicker(tr("Display mode"), layouts, layoutLabel, int(initial.layout), this);
            m_layout->setObjectName(QStringLiteral("translation-display-layout"));
            connect(m_layout, &MacSegmentedPicker::selectionChanged, this, [this](const QVariant& value) {
                edit([&value](TranslationDisplaySettings& settings) { settings.layout = Layout(value.toInt()); });
            });
            column->addWidget(m_layout);
        }
        column->addWidget(fontSection(
            tr("Transcript font"), {&TranslationDisplaySettings::fontSize, &TranslationDisplaySettings::bold},
            int(TranslationDisplaySettings::minimumFontSize), int(TranslationDisplaySettings::maximumFontSize),
            QStringLiteral("translation-display-transcript")));
        auto* divider = new Divider(this);
        divider->setObjectName(QStringLiteral("translation-display-divider"));
        column->addWidget(divider);
    }
    column->addWidget(fontSection(
        tr("Floating subtitle font"),
        {&TranslationDisplaySettings::overlayFontSize, &TranslationDisplaySettings::overlayBold},
        int(TranslationDisplaySettings::minimumOverlayFontSize),
        int(TranslationDisplaySettings::maximumOverlayFontSize), QStringLiteral("translation-display-overlay")));

    if (m_model) {
        connect(m_model->presentation(), &TranslationPresentation::displayPreferencesChanged, this,
                &TranslationDisplaySettingsView::refresh);
    }
    // Comes after all sections are built, since it walks m_fonts: until now the size labels are
    // empty and the sliders, check boxes and previews do not show the stored font.
    refresh();
}

QSize TranslationDisplaySettingsView::minimumSizeHint() const
{
    return {QWidget::minimumSizeHint().width(), 0};
}

QString TranslationDisplaySettingsView::previewText()
{
    return tr("Your subtitles will appear here.");
}

QWidget* TranslationDisplaySettingsView::fontSection(const QString& title, FontField field, int lowest, int highest,
                                                     const QString& name)
{
    auto* section = new QWidget(this);
    section->setObjectName(name + QStringLiteral("-font"));
    section->setAccessibleName(title);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(fontSpacing);

    FontBlock block{.field = field};
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(0, 0, 0, 0);
    auto* titleLabel = new KitLabel(title, 11, QFont::Normal, KitLabel::Ink::primary, section);
    titleLabel->setObjectName(name + QStringLiteral("-title"));
    heading->addWidget(titleLabel, 0, Qt::AlignVCenter);
    heading->addStretch(1);
    block.sizeLabel = new KitLabel(QString(), 11, QFont::Normal, KitLabel::Ink::secondary, section);
    block.sizeLabel->setObjectName(name + QStringLiteral("-size-label"));
    heading->addWidget(block.sizeLabel, 0, Qt::AlignVCenter);
    column->addLayout(heading);

    block.slider = new QSlider(Qt::Horizontal, section);
    block.slider->setObjectName(name + QStringLiteral("-size"));
    // Set before valueChanged is connected: a lowest value above the slider's initial 0 moves the
    // slider, and with the connection in place that move would be stored as if the user had made
    // it.
    block.slider->setRange(lowest, highest);
    block.slider->setSingleStep(1);
    block.slider->setPageStep(1);
    block.slider->setAccessibleName(title);
    connect(block.slider, &QSlider::valueChanged, this, [this, field](int value) {
        // `field` is copied into the lambda because the parameter is gone by the time the slider
        // moves. Member access binds tighter than `.*`, so this picks the pointer `field.size`
        // first and then applies it to `settings`.
        edit([field, value](TranslationDisplaySettings& settings) { settings.*field.size = value; });
    });
    column->addWidget(block.slider);

    block.bold = new QCheckBox(tr("Bold text"), section);
    block.bold->setObjectName(name + QStringLiteral("-bold"));
    connect(block.bold, &QCheckBox::toggled, this, [this, field](bool bold) {
        edit([field, bold](TranslationDisplaySettings& settings) { settings.*field.bold = bold; });
    });
    column->addWidget(block.bold, 0, Qt::AlignLeft);

    block.preview = new FontPreview(section);
    block.preview->setObjectName(name + QStringLiteral("-preview"));
    column->addWidget(block.preview);

    // The block is a set of plain pointers to widgets owned by `section`. It is added once
    // complete, because refresh uses each of them without a null check.
    m_fonts.push_back(block);
    return section;
}

void TranslationDisplaySettingsView::edit(const std::function<void(TranslationDisplaySettings&)>& change)
{
    // The pointer turns null when the model is destroyed; a change made after that is dropped.
    if (!m_model) {
        return;
    }
    // Starts from what is stored now, not from the controls, so the fields this change leaves
    // alone keep their exact values.
    TranslationDisplaySettings settings = m_model->presentation()->displaySettings(m_mode);
    change(settings);
    m_model->presentation()->setDisplaySettings(settings, m_mode);
}

void TranslationDisplaySettingsView::refresh()
{
    const TranslationDisplaySettings settings =
        m_model ? m_model->presentation()->displaySettings(m_mode) : TranslationDisplaySettings{};
    m_content->setSelection(int(settings.content));
    if (m_layout) {
        m_layout->setSelection(int(settings.layout));
    }
    for (const FontBlock& block : m_fonts) {
        const double size = settings.*block.field.size;
        const bool bold = settings.*block.field.bold;
        {
            // Without the blocker, setValue would emit valueChanged and edit would store the
            // slider's rounded, range-limited number. With it, a stored size of 13.6 shows as 14
            // but stays 13.6 until the user moves the slider.
            const QSignalBlocker quiet(block.slider);
            block.slider->setValue(int(std::lround(size)));
        }
        {
            const QSignalBlocker quiet(block.bold);
            block.bold->setChecked(bold);
        }
        block.sizeLabel->setText(sizeText(size));
        // The cast holds because fontSection, the only place that fills m_fonts, always creates a
        // FontPreview. The preview gets the unrounded size.
        static_cast<FontPreview*>(block.preview)->showFont(size, bold);
    }
}
