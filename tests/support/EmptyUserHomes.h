#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <utility>

// Points the user's data, config and cache homes (XDG) at empty folders of their own while it lives,
// and gives them back after. A test of an engine that was handed its folder checks with files()
// that nothing reached the folders the system would have named instead.
class EmptyUserHomes
{
public:
    EmptyUserHomes()
    {
        for (std::size_t i = 0; i < variables.size(); ++i) {
            m_previous[i] = {qEnvironmentVariableIsSet(variables[i]), qgetenv(variables[i])};
            qputenv(variables[i], QFile::encodeName(m_homes.filePath(QString::fromLatin1(variables[i]))));
            QDir().mkpath(m_homes.filePath(QString::fromLatin1(variables[i])));
        }
    }

    ~EmptyUserHomes()
    {
        for (std::size_t i = 0; i < variables.size(); ++i) {
            if (m_previous[i].first) {
                qputenv(variables[i], m_previous[i].second);
            } else {
                qunsetenv(variables[i]);
            }
        }
    }

    EmptyUserHomes(const EmptyUserHomes&) = delete;
    EmptyUserHomes& operator=(const EmptyUserHomes&) = delete;

    bool isValid() const { return m_homes.isValid(); }

    // Every file and folder that appeared in the homes, relative to them ("XDG_DATA_HOME/...").
    QStringList files() const
    {
        QStringList found;
        QDirIterator it(m_homes.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(m_homes.path()).relativeFilePath(it.next());
            if (!isHome(path)) {
                found.append(path);
            }
        }
        found.sort();
        return found;
    }

private:
    static constexpr std::array<const char*, 3> variables{"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};

    // The homes themselves are made by the constructor and are no finding.
    static bool isHome(const QString& path)
    {
        for (const char* variable : variables) {
            if (path == QLatin1String(variable)) {
                return true;
            }
        }
        return false;
    }

    QTemporaryDir m_homes;
    std::array<std::pair<bool, QByteArray>, 3> m_previous;
};
