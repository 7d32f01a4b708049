#pragma once

#include "core/JsonSyntax.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

class JsonValue;

// JSON text read once into a flat list of values that point back into the text. The same pass
// checks the strict grammar of JsonSyntax, so outside text is looked at once, and decoding reads
// records straight from the list: no QJsonValue is built, and keys are matched where they stand in
// the text instead of being copied into strings first.
//
// The values read as Qt's parser reads them, so that a record decodes the same either way: an
// integer literal that fits 64 bits is that integer, any other number is the nearest double and,
// when that double is a whole number of 64 bits, that integer; a number beyond a double's range
// (or so small that it would read as 0) is refused.
class JsonTree
{
public:
    enum class Type : quint8
    {
        undefined, // only ever a missing value, never in a tree
        null,
        boolean,
        number,
        string,
        list,
        object,
    };

    // One value. Containers are followed by their contents (an object by its keys and values, one
    // after the other), so a value's contents end where its `end` says.
    struct Node
    {
        Type type = Type::null;
        // boolean: its value; number: an integer; string: holds an escape.
        bool flag = false;
        // string: its bytes between the quotes; container: the index after its last content.
        quint32 extent = 0;
        union {
            qint64 integer = 0;
            quint32 offset; // string: where its bytes start in the text
            quint32 count;  // container: the values in a list, the members of an object
            double real;
        };
    };

    // The list of values is taken from and given back to a spare one of the thread: reading the same
    // large file again and again (the offline cache on every edit) then takes no new memory for it.
    JsonTree();
    ~JsonTree();
    JsonTree(const JsonTree&) = delete;
    JsonTree& operator=(const JsonTree&) = delete;

    // Reads `text` as exactly one JSON value, white space around it allowed. Returns where and why
    // the text is no JSON when it is not (the tree is then empty). The tree keeps `text`, which is
    // not copied when it was made with QByteArray::fromRawData: such bytes must outlive the tree.
    std::optional<JsonSyntax::Fault> read(QByteArray text);

    // The value read; undefined in an empty tree.
    JsonValue root() const;

private:
    friend class JsonValue;

    QByteArray m_text;
    std::vector<Node> m_nodes;
};

// A value of a JsonTree, or undefined (default-made, or a missing key). A plain handle: the tree
// must outlive it.
class JsonValue
{
public:
    using Type = JsonTree::Type;

    JsonValue() = default;

    Type type() const { return m_tree ? node().type : Type::undefined; }
    bool isUndefined() const { return type() == Type::undefined; }
    bool isNull() const { return type() == Type::null; }
    bool isBool() const { return type() == Type::boolean; }
    bool isNumber() const { return type() == Type::number; }
    bool isString() const { return type() == Type::string; }
    bool isList() const { return type() == Type::list; }
    bool isObject() const { return type() == Type::object; }

    bool toBool() const { return isBool() && node().flag; }
    // A number that is a whole number of 64 bits.
    bool isInteger() const { return isNumber() && node().flag; }
    qint64 toInteger() const { return isInteger() ? node().integer : 0; }
    double toDouble() const;
    QString toString() const;
    // A string's bytes (UTF-8, checked) when it holds no escape, which then reads as exactly them.
    std::optional<QByteArrayView> plainText() const;

    // A container's values: the elements of a list, the keys and values of an object one after the
    // other.
    class Iterator
    {
    public:
        JsonValue operator*() const { return JsonValue(m_tree, m_index); }
        Iterator& operator++()
        {
            m_index = JsonValue(m_tree, m_index).after();
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_index == other.m_index; }

    private:
        friend class JsonValue;
        Iterator(const JsonTree* tree, quint32 index) : m_tree(tree), m_index(index) {}

        const JsonTree* m_tree;
        quint32 m_index;
    };
    Iterator begin() const { return Iterator(m_tree, isContainer() ? m_index + 1 : 0); }
    Iterator end() const { return Iterator(m_tree, isContainer() ? node().extent : 0); }
    // The values of a list, the members of an object; 0 for any other value.
    qsizetype size() const { return isContainer() ? node().count : 0; }

    // An object's value under exactly this key, the last one of the text when it is there twice;
    // undefined when it is missing or this is no object.
    JsonValue member(QLatin1StringView key) const;
    // Whether a string reads as exactly `text`.
    bool equals(QLatin1StringView text) const;

    // The same value built as Qt's JSON value.
    QJsonValue toJsonValue() const;

private:
    friend class JsonTree;

    JsonValue(const JsonTree* tree, quint32 index) : m_tree(tree), m_index(index) {}

    const JsonTree::Node& node() const { return m_tree->m_nodes[m_index]; }
    bool isContainer() const { return isList() || isObject(); }
    // The index after this value and its contents.
    quint32 after() const
    {
        const JsonTree::Node& n = node();
        return n.type == Type::list || n.type == Type::object ? n.extent : m_index + 1;
    }

    const JsonTree* m_tree = nullptr;
    quint32 m_index = 0;
};
