/*
 * Checks the XML record writer against an exact text and the reader against the tree it returns.
 * XmlElement joins the two as a name, a text and child elements, and XmlError is how the reader
 * refuses a document.
 */
#include <gtest/gtest.h>

#include "platform/Xml.h"

TEST(XmlRecord, WritesDeclarationNamespacesIndentAndEmptyElements) {
    XmlElement root{"Record", {}, {}};
    root.Add("name", "a < b & c");
    XmlElement& list = root.Add("items");
    // Filled before the next sibling is added, so the reference is not relied on while root gains
    // children.
    list.Add("int", "1");
    root.Add("empty");
    // Compares the whole text, so indentation of two spaces, the order of the namespaces and the
    // missing final newline are part of the format.
    EXPECT_EQ(Xml::WriteRecord(root),
              "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
              "<Record xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
              "  <name>a &lt; b &amp; c</name>\n"
              "  <items>\n"
              "    <int>1</int>\n"
              "  </items>\n"
              "  <empty />\n"
              "</Record>");
}

TEST(XmlRecord, ReadsElementsAndTextAndIgnoresTheRest) {
    const XmlElement root = Xml::ReadRecord(
        "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
        "<!-- a comment -->\n"
        "<Record a=\"1\"><name>  spaced  </name><blank> </blank><list><int>4</int><?pi x?></list>"
        "<cdata><![CDATA[<raw>]]></cdata></Record>");
    // Text keeps its spaces, even when it is nothing else, and CDATA arrives as plain text. The
    // processing instruction inside list adds no child.
    EXPECT_EQ(root.name, "Record");
    ASSERT_NE(root.Child("name"), nullptr);
    EXPECT_EQ(root.Child("name")->text, "  spaced  ");
    EXPECT_EQ(root.Child("blank")->text, " ");
    ASSERT_EQ(root.Child("list")->children.size(), 1u);
    EXPECT_EQ(root.Child("list")->children[0].text, "4");
    EXPECT_EQ(root.Child("cdata")->text, "<raw>");
    EXPECT_EQ(root.Child("missing"), nullptr);
}

TEST(XmlRecord, BrokenDocumentsThrowWithTheReason) {
    // In order: nothing at all, an unclosed root, a wrong closing tag, no element, and a control
    // character followed by a second root.
    for (const char* bad : {"", "<Record>", "<a></b>", "just text", "<a>\x01</a><b/>"}) {
        EXPECT_THROW(Xml::ReadRecord(bad), XmlError) << bad;
    }
}

TEST(XmlRecord, ADocumentNestedFarDeeperThanARecordIsRefusedNotRecursedInto) {
    std::string xml = "<SaveState>";
    constexpr int kDepth = 200000;  // deep enough to exhaust the stack if read recursively
    // Opening and closing tags balance, so depth is the only reason to refuse this. Ten levels
    // under the root must still be read.
    for (int i = 0; i < kDepth; ++i)
        xml += "<a>";
    for (int i = 0; i < kDepth; ++i)
        xml += "</a>";
    xml += "</SaveState>";
    EXPECT_THROW(Xml::ReadRecord(xml), XmlError);
    std::string shallow = "<SaveState>";
    for (int i = 0; i < 10; ++i)
        shallow += "<a>";
    for (int i = 0; i < 10; ++i)
        shallow += "</a>";
    shallow += "</SaveState>";
    EXPECT_NO_THROW(Xml::ReadRecord(shallow));
}
