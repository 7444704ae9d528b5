#pragma once
// XML documents of records of named fields, as the save store keeps them: a tree of elements,
// each with text or child elements (no attributes, no mixed content).
//
// Written form:
//   <?xml version="1.0" encoding="utf-16"?>
//   <Root xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
//   xmlns:xsd="http://www.w3.org/2001/XMLSchema">
//     <field>text</field>
//     <emptyList />
//   </Root>
// The declaration names UTF-16 because records are built as in-memory text; it is kept as it
// stands when the text is stored as UTF-8, and ignored when reading.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct XmlElement {
    std::string name;
    std::string text;
    std::vector<XmlElement> children;

    // The first child with this name; null if none.
    const XmlElement* Child(std::string_view childName) const;
    XmlElement& Add(std::string childName, std::string childText = {});
};

// A document that cannot be parsed.
class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace Xml {
// The document text of `root`: the declaration, the root with the xsi and xsd namespace
// declarations, two-space indentation, "\n" line ends and no line end after the root.
// An element without text and children is written empty ("<name />").
std::string WriteRecord(const XmlElement& root);
// Parses UTF-8 text, whatever its declaration says. Attributes, comments and processing
// instructions are dropped. Throws XmlError with the parser's reason and offset.
XmlElement ReadRecord(std::string_view text);
}  // namespace Xml
