#include "support/FakeFocusedElementReader.h"

namespace {

const FakeFocusedElementReader::Node* nodeOf(const FocusedElementReader::ElementRef& element)
{
    return dynamic_cast<const FakeFocusedElementReader::Node*>(element.get());
}

} // namespace

std::shared_ptr<FakeFocusedElementReader::Node>
FakeFocusedElementReader::field(const QString& text, Selection selection, std::shared_ptr<Node> parent)
{
    auto node = std::make_shared<Node>();
    node->info = ElementInfo{Role::entry, false, true, true, true};
    node->text = text;
    node->range = selection;
    node->up = std::move(parent);
    return node;
}

std::shared_ptr<FakeFocusedElementReader::Node> FakeFocusedElementReader::container(std::shared_ptr<Node> parent)
{
    auto node = std::make_shared<Node>();
    node->info = ElementInfo{Role::other, false, true, std::nullopt, std::nullopt};
    node->up = std::move(parent);
    return node;
}

bool FakeFocusedElementReader::promptForTrust()
{
    trusted = trusted || promptGrants;
    return trusted;
}

std::optional<FocusedElementReader::Application> FakeFocusedElementReader::activeApplication()
{
    if (beforeRead) {
        beforeRead();
    }
    return active;
}

FocusedElementReader::ElementRef FakeFocusedElementReader::focusedElement(const Application& application)
{
    if (!active || active->pid != application.pid) {
        return {};
    }
    return focused;
}

std::optional<FocusedElementReader::ElementInfo> FakeFocusedElementReader::info(const ElementRef& element)
{
    const Node* node = nodeOf(element);
    return node ? std::optional<ElementInfo>(node->info) : std::nullopt;
}

std::optional<FocusedElementReader::Selection> FakeFocusedElementReader::selection(const ElementRef& element)
{
    const Node* node = nodeOf(element);
    return node ? node->range : std::nullopt;
}

std::optional<QString> FakeFocusedElementReader::selectedText(const ElementRef& element)
{
    const Node* node = nodeOf(element);
    if (!node || !node->text || !node->range) {
        return std::nullopt;
    }
    return node->text->mid(node->range->location, node->range->length);
}

std::optional<QString> FakeFocusedElementReader::value(const ElementRef& element)
{
    ++valueReads;
    if (beforeValueRead) {
        beforeValueRead();
    }
    const Node* node = nodeOf(element);
    return node ? node->text : std::nullopt;
}

FocusedElementReader::ElementRef FakeFocusedElementReader::parent(const ElementRef& element)
{
    const Node* node = nodeOf(element);
    return node ? node->up : nullptr;
}
