#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class LanguageList;

// The central model's preference edits that the language views make: the output language of voice
// input (none: keep the spoken language) and the favourite toggle. The host binds them to the
// model's own operations, which refuse while a dictation or an update installation runs.
struct LanguageEdits
{
    std::function<void(const std::optional<QString>&)> setOutputLanguage;
    std::function<void(const QString&)> toggleFavoriteLanguage;

    // The model's own two operations; nothing happens once the model is gone.
    static LanguageEdits of(AppModel* model);
};

// The language list bound to the signed-in user's voice-input preferences: its selection is the
// output language, its favourites the user's favourites, and it follows the model's cache while
// shown. A choice goes to `select`; the star goes to the model's favourite toggle.
class LanguageChooser : public QWidget
{
    Q_OBJECT
public:
    using Select = std::function<void(const std::optional<QString>&)>;

    LanguageChooser(AppModel* model, LanguageEdits edits, Select select, QWidget* parent = nullptr);

private:
    void follow();

    QPointer<AppModel> m_model;
    LanguageEdits m_edits;
    LanguageList* m_list;
};
