// A small OFD package with a semantic index for the semantic panel's
// tests: two pages of text objects and one custom tag whose tree has a
// leaf over two objects on one line (with references to a missing page and
// a missing object), a leaf over objects on both pages, a leaf with data, a
// leaf of value data, and an inner group; and a tree dump that tells two
// trees apart node by node.
#pragma once

#include <string>

#include <QString>

#include "ofd/document/CCTag.h"
#include "ofd/document/CCTags.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CTagGroupNode.h"
#include "ofd/document/CTagNode.h"
#include "support/OfdFixture.h"

namespace apptest {

// Builds one text object in font 3, the ID that SemanticPackage's resource part declares. The
// DeltaX run "g N 5" repeats a 5 mm advance N times, one fewer than the characters: two characters
// give "g 1 5", and empty text gives "g 0 5" instead of wrapping below zero. The text goes into
// the XML as it is, so it must hold no markup characters.
inline std::string SemanticTextObject(int id, const std::string& box, const std::wstring& text) {
    // Only the element's content uses UTF-8. The advance count comes from the wide string, since
    // 甲方 is 2 characters but 6 UTF-8 bytes.
    std::string utf8 = QString::fromStdWString(text).toStdString();
    return "<ofd:TextObject ID=\"" + std::to_string(id) + "\" Boundary=\"" + box +
           "\" Font=\"3\" Size=\"5\"><ofd:FillColor Value=\"0 0 0\"/><ofd:TextCode X=\"0\" Y=\"4.5\" DeltaX=\"g " +
           std::to_string(text.size() > 0 ? text.size() - 1 : 0) + " 5\">" + utf8 + "</ofd:TextCode></ofd:TextObject>";
}

// customData: the DocInfo's custom data elements (XML text), "" for none;
// withDocInfo false leaves the DocInfo out.
inline std::string SemanticPackage(const std::string& customData = {}, const std::string& tagFile = {}) {
    // Objects 11 and 12 share the top edge 30 and so stand on one line; 13 sits 20 mm lower. The
    // default tag tree refers to these IDs, so the two must change together.
    const std::string page1 =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">"
        "<ofd:Content><ofd:Layer ID=\"2\">" +
        SemanticTextObject(11, "20 30 30 6", L"甲方") + SemanticTextObject(12, "55 30 30 6", L"乙方") +
        SemanticTextObject(13, "20 50 40 6", L"第三行") + "</ofd:Layer></ofd:Content></ofd:Page>";
    // The second page holds object 21 alone, which lets one leaf refer to objects on two different
    // pages.
    const std::string page2 =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">"
        "<ofd:Content><ofd:Layer ID=\"3\">" +
        SemanticTextObject(21, "20 40 40 6", L"次页") + "</ofd:Layer></ofd:Content></ofd:Page>";
    // A tag's PageRef names these page IDs, 10 and 20, not page positions. MaxUnitID 100 stays
    // above every ID used in the package.
    const std::string document = XK::test::DocumentXml(
        "<ofd:MaxUnitID>100</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>"
        "</ofd:PageArea><ofd:PublicRes>PublicRes.xml</ofd:PublicRes>",
        "<ofd:Page ID=\"10\" BaseLoc=\"Pages/Page_0/Content.xml\"/><ofd:Page ID=\"20\" BaseLoc=\"Pages/Page_1/Content.xml\"/>",
        "<ofd:CustomTags>Tags/CustomTags.xml</ofd:CustomTags>");
    const std::string res =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\" BaseLoc=\"Res\">"
        "<ofd:Fonts><ofd:Font ID=\"3\" FontName=\"宋体\" FamilyName=\"宋体\"/></ofd:Fonts></ofd:Res>";
    // Empty customData leaves out the whole CustomDatas element rather than writing an empty one.
    const std::string ofd =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\" "
        "DocType=\"OFD\" Version=\"1.0\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>0123456789abcdef</ofd:DocID>" +
        (customData.empty() ? std::string() : "<ofd:CustomDatas>" + customData + "</ofd:CustomDatas>") +
        "</ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>";
    // The FileLoc is relative to the folder of this part, so it resolves to
    // Doc_0/Tags/Tag_test.xml, the name the tree is stored under below.
    const std::string tags =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:CustomTags xmlns:ofd=\"http://www.ofdspec.org/2016\">"
        "<ofd:CustomTag TypeID=\"test\"><ofd:FileLoc>Tag_test.xml</ofd:FileLoc></ofd:CustomTag></ofd:CustomTags>";
    // A non-empty tagFile replaces the whole tree part, so it must be a complete XML document. In
    // the default tree, page 99 and object 999 exist nowhere, TypeCode and InvoiceType carry the
    // same data under different names, and Note splits its text over two data elements.
    const std::string tree = !tagFile.empty()
                                 ? tagFile
                                 : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<fp:eInvoice xmlns:fp=\"http://www.edrm.org.cn/schema/e-invoice/2019\" "
                                   "xmlns:ofd=\"http://www.ofdspec.org/2016\">"
                                   "<fp:InvoiceNo><ofd:ObjectRef PageRef=\"10\">11</ofd:ObjectRef>"
                                   "<ofd:ObjectRef PageRef=\"10\">12</ofd:ObjectRef>"
                                   "<ofd:ObjectRef PageRef=\"99\">11</ofd:ObjectRef>"
                                   "<ofd:ObjectRef PageRef=\"10\">999</ofd:ObjectRef></fp:InvoiceNo>"
                                   "<fp:Buyer><fp:BuyerName><ofd:ObjectRef PageRef=\"10\">13</ofd:ObjectRef>"
                                   "<ofd:ObjectRef PageRef=\"20\">21</ofd:ObjectRef></fp:BuyerName></fp:Buyer>"
                                   "<fp:TypeCode><ofd:ObjectData>0</ofd:ObjectData></fp:TypeCode>"
                                   "<fp:InvoiceType><ofd:ObjectData>0</ofd:ObjectData></fp:InvoiceType>"
                                   "<fp:Note><ofd:ObjectData>备</ofd:ObjectData><ofd:ObjectData>注</ofd:ObjectData></fp:Note>"
                                   "</fp:eInvoice>";
    return XK::test::MakePackage({{"OFD.xml", ofd},
                                  {"Doc_0/Document.xml", document},
                                  {"Doc_0/PublicRes.xml", res},
                                  {"Doc_0/Pages/Page_0/Content.xml", page1},
                                  {"Doc_0/Pages/Page_1/Content.xml", page2},
                                  {"Doc_0/Tags/CustomTags.xml", tags},
                                  {"Doc_0/Tags/Tag_test.xml", tree}});
}

// One line per node: depth, prefix:name, references, data.
inline void DumpTagNode(XK::CTagNode* node, int depth, std::string& out) {
    // A missing node adds nothing, so a tag without a root dumps as its heading line alone.
    if (!node) return;
    // Two spaces per level and the G or L mark make trees differ in the dump when only their
    // nesting or node kind differs.
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + (node->GetKind() == XK::CTagNode::kGroup ? "G " : "L ") +
           QString::fromStdWString(node->GetPrefix() + L":" + node->GetName()).toStdString();
    // Both numbers start from zero on every pass, so no value can carry over from the reference
    // before. A reference to object 11 on page 10 prints as " [10/11]".
    for (int i = 0; i < node->GetObjectRefCount(); ++i) {
        uint32_t page = 0;
        uint32_t object = 0;
        node->GetObjectRef(i, page, object);
        out += " [" + std::to_string(page) + "/" + std::to_string(object) + "]";
    }
    // Each data item gets its own braces, so the two items 备 and 注 print differently from a single
    // item 备注.
    for (int i = 0; i < node->GetObjectDataCount(); ++i) {
        std::wstring text;
        node->GetObjectData(i, text);
        out += " {" + QString::fromStdWString(text).toStdString() + "}";
    }
    out += "\n";
    // The kind check has to come before the static_cast, which does no check of its own; a leaf
    // ends the recursion here.
    if (node->GetKind() != XK::CTagNode::kGroup) return;
    auto* group = static_cast<XK::CTagGroupNode*>(node);
    // Children follow their parent in stored order, one level deeper, so a change of sibling order
    // also changes the dump.
    for (int i = 0; i < group->GetChildCount(); ++i) DumpTagNode(group->GetChild(i), depth + 1, out);
}

// Every custom tag of the document: TypeID, then its tree.
inline std::string DumpCustomTags(XK::CDocument* document) {
    std::string out;
    // A null document and a document without custom tags both give an empty string, as the null
    // list stops the loop before its first pass.
    XK::CCTags* tags = document ? document->GetCustomTags() : nullptr;
    for (int i = 0; tags && i < tags->GetItemCount(); ++i) {
        XK::CCTag* tag = tags->GetItemAt(i);
        out += "tag " + QString::fromStdWString(tag->GetTypeID()).toStdString() + "\n";
        // The root starts at depth 1, which indents it by two spaces under its tag's heading.
        DumpTagNode(tag->GetRootNode(), 1, out);
    }
    return out;
}

}  // namespace apptest
