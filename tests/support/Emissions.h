#pragma once

#include <QObject>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

// Records a property's value at every emission of its signal.
template <typename Value>
class Emissions
{
public:
    template <typename Model, typename Signal>
    Emissions(Model& model, Signal signal, std::function<Value()> read) : m_read(std::move(read))
    {
        m_connection = QObject::connect(&model, signal, [this] { values.push_back(m_read()); });
        m_initial = m_read();
    }
    ~Emissions() { QObject::disconnect(m_connection); }
    Emissions(const Emissions&) = delete;
    Emissions& operator=(const Emissions&) = delete;

    // Every emission carried a value other than the one before it, and the last is the value now:
    // the signal fired exactly when the value changed (as far as this run changed it).
    ::testing::AssertionResult firedOnlyOnChanges() const
    {
        Value before = m_initial;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i] == before) {
                return ::testing::AssertionFailure() << "emission " << i << " left the value as it was";
            }
            before = values[i];
        }
        if (before != m_read()) {
            return ::testing::AssertionFailure() << "the value changed without an emission";
        }
        return ::testing::AssertionSuccess();
    }

    std::vector<Value> values;

private:
    std::function<Value()> m_read;
    Value m_initial{};
    QMetaObject::Connection m_connection;
};
