#pragma once

#include <QString>

// The service's paths a live translation session calls, as the tests serve them.
namespace TranslationServicePaths {

inline const QString token = QStringLiteral("/v1/token/agora");
inline const QString start = QStringLiteral("/v1/translation/start");
inline const QString stop = QStringLiteral("/v1/translation/stop");

} // namespace TranslationServicePaths
