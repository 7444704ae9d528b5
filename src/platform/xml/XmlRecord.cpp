// Record documents over pugixml.
#include <fmt/format.h>

#include <pugixml.hpp>

#include "platform/Xml.h"

namespace {
// Text is written before the child elements, and empty text adds no node.
void AppendTo(pugi::xml_node parent, const XmlElement& element) {
    pugi::xml_node node = parent.append_child(element.name.c_str());
    if (!element.text.empty())
        node.append_child(pugi::node_pcdata).set_value(element.text.c_str());
    for (const XmlElement& child : element.children)
        AppendTo(node, child);
}

// Records are a few levels deep; a document nested far deeper is not one of ours, and reading it
// recursively would exhaust the stack.
constexpr int kMaxDepth = 64;

// The root counts as depth 1, so 64 levels are read and an element on the 65th throws.
XmlElement FromNode(const pugi::xml_node& node, int depth) {
    if (depth > kMaxDepth)
        throw XmlError(fmt::format("elements nested more than {} deep", kMaxDepth));
    XmlElement element{node.name(), {}, {}};
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        switch (child.type()) {
            case pugi::node_element:
                element.children.push_back(FromNode(child, depth + 1));
                break;
            case pugi::node_pcdata:
            case pugi::node_cdata:
                // Pieces of text on either side of a child are joined, and their place among the
                // children is lost: "x", a child, then "y" reads as "xy".
                element.text += child.value();
                break;
            default:
                break;
        }
    }
    return element;
}

// Collects pugixml's output, which may arrive in several pieces, hence the append.
struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};
}  // namespace

// The first child of that name, or null; later ones with the same name are reached through the
// children list.
const XmlElement* XmlElement::Child(std::string_view childName) const {
    for (const XmlElement& c : children) {
        if (c.name == childName)
            return &c;
    }
    return nullptr;
}

XmlElement& XmlElement::Add(std::string childName, std::string childText) {
    children.push_back({std::move(childName), std::move(childText), {}});
    // The reference holds only until the next Add on this element, which may move the children.
    // Finish filling one child before adding its sibling.
    return children.back();
}

std::string Xml::WriteRecord(const XmlElement& root) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-16";
    AppendTo(doc, root);
    // The declaration was appended first, so the last child is the root element.
    pugi::xml_node top = doc.last_child();
    // Attributes go before the children already added; prepend in reverse to keep xsi first.
    top.prepend_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    top.prepend_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    StringWriter writer;
    doc.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
    while (!writer.text.empty() && writer.text.back() == '\n')
        writer.text.pop_back();
    return writer.text;
}

XmlElement Xml::ReadRecord(std::string_view text) {
    pugi::xml_document doc;
    // Whitespace alone is kept only where it is an element's sole content, so a value of one space
    // survives while indentation between elements is dropped. The bytes are read as UTF-8 whatever
    // encoding the declaration names.
    const pugi::xml_parse_result result =
        doc.load_buffer(text.data(), text.size(),
                        pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    if (!result) {
        throw XmlError(fmt::format("{} at offset {}", result.description(), result.offset));
    }
    const pugi::xml_node root = doc.document_element();
    if (!root)
        throw XmlError("no root element");
    // The parser accepts several top-level elements and document_element returns just the first,
    // so they are counted here to keep the rest from being silently ignored.
    int roots = 0;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element)
            ++roots;
    }
    if (roots > 1)
        throw XmlError("more than one root element");
    return FromNode(root, 1);
}
