#include "ui/kit/LanguageChooser.h"

#include "dictation/AppModel.h"
#include "ui/kit/LanguageList.h"

#include <QVBoxLayout>

namespace {

std::optional<QString> cachedOutputTag(const AppModel& model)
{
    return model.preferences()->cache().preferences.preferences.output.language.tag;
}

} // namespace

LanguageEdits LanguageEdits::of(AppModel* model)
{
    LanguageEdits edits;
    const QPointer<AppModel> guarded(model);
    edits.setOutputLanguage = [guarded](const std::optional<QString>& tag) {
        if (guarded) {
            auto setting = guarded->preferences()->setOutputLanguage(tag);
            Q_UNUSED(setting);
        }
    };
    edits.toggleFavoriteLanguage = [guarded](const QString& code) {
        if (guarded) {
            auto toggling = guarded->preferences()->toggleFavoriteLanguage(code);
            Q_UNUSED(toggling);
        }
    };
    return edits;
}

LanguageChooser::LanguageChooser(AppModel* model, LanguageEdits edits, Select select, QWidget* parent)
    : QWidget(parent), m_model(model), m_edits(std::move(edits))
{
    setObjectName(QStringLiteral("languageChooser"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const auto toggle = [this](const QString& code) {
        const auto edit = m_edits.toggleFavoriteLanguage;
        if (edit) {
            edit(code);
        }
    };
    m_list = new LanguageList(tr("Output language"), model ? cachedOutputTag(*model) : std::nullopt,
                              model ? model->preferences()->cache().preferences.preferences.favoriteLanguages
                                    : QStringList(),
                              /*allowsOriginal*/ true, toggle, std::move(select), this);
    column->addWidget(m_list);
    if (m_model) {
        connect(m_model->preferences(), &PreferencesEditor::cacheChanged, this, &LanguageChooser::follow);
    }
}

void LanguageChooser::follow()
{
    if (!m_model) {
        return;
    }
    m_list->setSelected(cachedOutputTag(*m_model));
    m_list->setFavorites(m_model->preferences()->cache().preferences.preferences.favoriteLanguages);
}
