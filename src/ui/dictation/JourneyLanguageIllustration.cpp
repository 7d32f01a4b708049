/*
 * Shows one of two symbols above a language name, a sentence on what the choice means and a fixed
 * note. Both symbols are built at the start, and refresh shows one, hides the other and rewrites
 * the name and the sentence. Changes in the preferences, the dictation phase and the language
 * label all lead to that one method, which reads the current state each time.
 */
#include "ui/dictation/JourneyLanguageIllustration.h"

#include "core/InputLanguages.h"
#include "dictation/AppModel.h"
#include "ui/kit/KitLabel.h"
#include "ui/kit/SymbolView.h"
#include "ui/kit/Symbols.h"

#include <QVBoxLayout>

namespace {

// The text starts empty for the caller to fill in. Word wrap lets a long name or sentence use
// several lines, each centred.
KitLabel* centredLabel(qreal pixels, QFont::Weight weight, KitLabel::Ink ink, QWidget* parent)
{
    auto* label = new KitLabel(QString(), pixels, weight, ink, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

} // namespace

JourneyLanguageIllustration::JourneyLanguageIllustration(AppModel* model, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    // Both symbols get the same frame, 8 px larger than the symbol size each way, so swapping them
    // does not move the lines below.
    const QSize frame(int(symbolPixels) + 8, int(symbolPixels) + 8);
    m_keepSymbol = new SymbolView("text.bubble"_symbol, symbolPixels, frame, KitLabel::Ink::accent, this);
    m_translateSymbol = new SymbolView("character.bubble"_symbol, symbolPixels, frame, KitLabel::Ink::accent, this);
    m_name = centredLabel(27, QFont::DemiBold, KitLabel::Ink::primary, this);
    m_name->setObjectName(QStringLiteral("journey-language-name"));
    m_meaning = centredLabel(17, QFont::Normal, KitLabel::Ink::secondary, this);
    m_meaning->setObjectName(QStringLiteral("journey-language-meaning"));
    m_sync = centredLabel(13, QFont::Normal, KitLabel::Ink::secondary, this);
    m_sync->setText(tr("Output language and writing style sync with your account."));
    column->addWidget(m_keepSymbol, 0, Qt::AlignHCenter);
    column->addWidget(m_translateSymbol, 0, Qt::AlignHCenter);
    column->addWidget(m_name);
    column->addWidget(m_meaning);
    column->addWidget(m_sync);

    if (m_model) {
        connect(m_model->preferences(), &PreferencesEditor::cacheChanged, this, &JourneyLanguageIllustration::refresh);
        // The name follows the language of a running dictation.
        connect(m_model->dictation(), &DictationSession::phaseChanged, this, &JourneyLanguageIllustration::refresh);
        connect(m_model, &AppModel::outputLanguageLabelChanged, this, &JourneyLanguageIllustration::refresh);
    }
    refresh();
}

void JourneyLanguageIllustration::refresh()
{
    // Without a model this counts as keeping the spoken language; the test also stops before the
    // pointer is used.
    const bool keeps = !m_model || m_model->preferences()->keepsSpokenLanguage();
    // A hidden widget takes no room in the layout. Both calls use the one flag, so the two symbols
    // never share the column.
    m_keepSymbol->setVisible(keeps);
    m_translateSymbol->setVisible(!keeps);
    // The name comes from the model's output language, the symbol and sentence from the
    // preferences. Without a model there is no tag, and displayName is given the empty optional.
    const std::optional<QString> tag = m_model ? m_model->outputLanguage().tag : std::nullopt;
    m_name->setText(InputLanguages::displayName(tag));
    m_meaning->setText(keeps ? tr("Speak in any language. Keep your words in that language.")
                             : tr("Speak naturally. Your text arrives in the language you choose."));
}
