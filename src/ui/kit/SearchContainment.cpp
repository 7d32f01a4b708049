/*
 * Decides whether a text contains the search text by running ICU's collation-aware string search.
 * The constructor prepares one collator and one searcher for the locale, and foundIn() points that
 * searcher at each text in turn. If either could not be made, the searcher stays null and
 * foundIn() falls back to Qt's case-insensitive containment.
 */
#include "ui/kit/SearchContainment.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/unistr.h>

namespace {

icu::UnicodeString icuText(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

} // namespace

// The searcher uses the collator without owning it. Members are destroyed in reverse order, so the
// collator must stay declared first.
struct SearchContainment::Collation
{
    std::unique_ptr<icu::Collator> collator;
    std::unique_ptr<icu::StringSearch> searcher;
};

SearchContainment::SearchContainment(const QString& search, const QLocale& locale)
    : m_search(search), m_collation(std::make_unique<Collation>())
{
    UErrorCode status = U_ZERO_ERROR;
    m_collation->collator.reset(
        icu::Collator::createInstance(icu::Locale(locale.name().toStdString().c_str()), status));
    auto* rules = dynamic_cast<icu::RuleBasedCollator*>(m_collation->collator.get());
    if (U_FAILURE(status) || rules == nullptr) {
        return;
    }
    // Set before the searcher is built, because the searcher processes its pattern with the
    // collator's settings.
    rules->setStrength(icu::Collator::SECONDARY);
    // The search needs a text from the start; each test sets its own.
    auto searcher =
        std::make_unique<icu::StringSearch>(icuText(search), icu::UnicodeString(u" "), rules, nullptr, status);
    if (U_SUCCESS(status)) {
        m_collation->searcher = std::move(searcher);
    }
}

// Defined here, where Collation is a complete type, as unique_ptr needs to delete it.
SearchContainment::~SearchContainment() = default;

bool SearchContainment::foundIn(const QString& text)
{
    if (text.isEmpty()) {
        return false;
    }
    icu::StringSearch* searcher = m_collation->searcher.get();
    if (!searcher) {
        // Without the locale's collation (which ICU always has for the root locale), a plain
        // containment that ignores case.
        return text.contains(m_search, Qt::CaseInsensitive);
    }
    UErrorCode status = U_ZERO_ERROR;
    searcher->setText(icuText(text), status);
    if (U_FAILURE(status)) {
        return false;
    }
    const int32_t at = searcher->first(status);
    return U_SUCCESS(status) && at != USEARCH_DONE;
}
