/*
 * Turns a tree of tag nodes into invoice or official-document XML, and holds the checks around
 * choosing and writing the file. Each Build function makes a root element, declares its
 * namespaces, has a recursive writer add the children, and passes the result to Serialise. Both
 * writers make names with NewElement and fetch page text with ReferencedText, while the invoice
 * writer also consults the configuration for titles. The root node's own name is not written: its
 * children go straight under the fixed root element.
 */
#include "panels/semantic/SemanticExport.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "app/SafeFileWriter.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CTagGroupNode.h"
#include "ofd/document/CTagNode.h"
#include "ofd/package/XmlLayer.h"
#include "ofd/page/CPage.h"
#include "panels/semantic/CQD_STConfig.h"
#include "panels/semantic/CQD_STTreeWidget.h"

namespace {

std::string Utf8(const QString& text) { return text.toStdString(); }

QString Text(const std::wstring& text) { return QString::fromStdWString(text); }

// Looks the text up in the "CQD_STPanelWidget" context and gives it back unchanged when no
// translation is installed. Element and attribute names made from it thus depend on the loaded
// translation.
QString Tr(const char* text) { return QCoreApplication::translate("CQD_STPanelWidget", text); }

// prefix:name, else prefix:fallback; null when neither is an XML name.
XK::XmlNodePtr NewElement(const std::string& prefix, const QString& name, const QString& fallback) {
    if (XK::XmlNodePtr element = XK::XmlNewPrefixedElement(prefix, Utf8(name))) return element;
    // A fallback equal to the name has just failed, so it is not tried again; the official writer
    // passes the stored name twice.
    return name == fallback ? nullptr : XK::XmlNewPrefixedElement(prefix, Utf8(fallback));
}

// Joins the data pieces in index order without a separator: "12" and "34" give "1234".
std::wstring DataText(XK::CTagNode* node) {
    std::wstring data;
    for (int i = 0; i < node->GetObjectDataCount(); ++i) {
        std::wstring text;
        node->GetObjectData(i, text);
        data += text;
    }
    return data;
}

// Adds one element per child, depth first in tree order. Titles are looked up by the stored name,
// which also stays the fallback when a title cannot be an element name.
void WriteInvoiceNodes(XK::CTagGroupNode* group, XK::XmlNodePtr parent, XK::CDocument* document,
                       const CQD_STConfig& config, bool translate) {
    for (int i = 0; i < group->GetChildCount(); ++i) {
        XK::CTagNode* child = group->GetChild(i);
        if (!child) continue;
        const QString stored = Text(child->GetName());
        QString name = stored;
        if (translate) {
            const QString title = config.GetTitle(stored);
            if (!title.isEmpty()) name = title;
        }
        XK::XmlNodePtr element = NewElement("fp", name, stored);
        if (!element) continue;
        if (child->GetKind() == XK::CTagNode::kGroup) {
            // Once appended, the element belongs to the tree that Serialise frees; each path below
            // must append it, or it would leak. A group contributes its children here, not data or
            // references of its own.
            XK::XmlAppendChild(parent, element);
            WriteInvoiceNodes(static_cast<XK::CTagGroupNode*>(child), element, document, config, translate);
            continue;
        }
        std::wstring text;
        const QString data = Text(DataText(child));
        if (!data.isEmpty()) {
            // A value's title is keyed by stored name and data: node "Type" with data "01" looks
            // up "Type_01". A miss writes "01" itself, and empty data skips the lookup.
            const QString key = stored + QLatin1Char('_') + data;
            text = (translate && config.HasTitle(key) ? config.GetTitle(key) : data).toStdWString();
        }
        // Referenced page text follows the data directly: data "A" and page text "B" give "AB".
        text += ReferencedText(document, child);
        XK::XmlSetText(element, text);
        XK::XmlAppendChild(parent, element);
    }
}

void WriteOfficialNodes(XK::CTagGroupNode* group, XK::XmlNodePtr parent, XK::CDocument* document) {
    for (int i = 0; i < group->GetChildCount(); ++i) {
        XK::CTagNode* child = group->GetChild(i);
        if (!child) continue;
        const QString stored = Text(child->GetName());
        XK::XmlNodePtr element = NewElement("od", stored, stored);
        if (!element) continue;
        if (child->GetKind() == XK::CTagNode::kGroup) {
            // i counts within the current group, so the recursion applies this test to the first
            // child at every depth, not just below the root. A first child that is no group gets
            // no attributes.
            if (i == 0) {
                for (const char* attribute : {"文种", "公文标识"}) {
                    std::wstring value;
                    // The value is read under the literal attribute name but written under its
                    // translation; an absent or empty value writes no attribute.
                    if (child->GetAttribute(QString::fromUtf8(attribute).toStdWString(), value) && !value.empty())
                        XK::XmlSetAttribute(element, Utf8(Tr(attribute)), value);
                }
            }
            XK::XmlAppendChild(parent, element);
            WriteOfficialNodes(static_cast<XK::CTagGroupNode*>(child), element, document);
            continue;
        }
        XK::XmlSetText(element, ReferencedText(document, child));
        XK::XmlAppendChild(parent, element);
    }
}

// Takes over the root: the text must be made before the tree is freed, and the caller's pointer is
// dead afterwards.
std::string Serialise(XK::XmlNodePtr root) {
    std::string text = XK::XmlNodeToString(root);
    XK::XmlFreeNode(root);
    return text;
}

}  // namespace

std::wstring ReferencedText(XK::CDocument* document, XK::CTagNode* node) {
    std::wstring text;
    if (!document || !node) return text;
    for (int i = 0; i < node->GetObjectRefCount(); ++i) {
        uint32_t pageId = 0;
        uint32_t objectId = 0;
        if (!node->GetObjectRef(i, pageId, objectId)) continue;
        // References name pages by ID, not by index, so the ID must not be passed to an index
        // lookup.
        XK::CPage* page = document->GetPageByID(pageId);
        if (!page) continue;
        text += GetTextObjectText(FindTextObject(page, objectId));
    }
    return text;
}

std::string BuildInvoiceXml(XK::CTagGroupNode* root, XK::CDocument* document, const CQD_STConfig& config,
                            bool translate) {
    XK::XmlNodePtr element = XK::XmlNewPrefixedElement("fp", Utf8(Tr("e-invoice")));
    // A translation that is no XML name, such as one with a space, yields null; the untranslated
    // literal then takes its place.
    if (!element) element = XK::XmlNewPrefixedElement("fp", "e-invoice");
    if (!element) return {};
    XK::XmlDeclareNamespace(element, "fp", kInvoiceNamespace);
    XK::XmlDeclareNamespace(element, "ofd", kOfdNamespace);
    // Every leaf element gets a text node, so none is written as <x/>.
    if (root) WriteInvoiceNodes(root, element, document, config, translate);
    return Serialise(element);
}

std::string BuildOfficialXml(XK::CTagGroupNode* root, XK::CDocument* document) {
    XK::XmlNodePtr element = XK::XmlNewPrefixedElement("od", Utf8(Tr("电子公文")));
    if (!element) element = XK::XmlNewPrefixedElement("od", "电子公文");
    if (!element) return {};
    XK::XmlDeclareNamespace(element, "od", kOfficialNamespace);
    if (root) WriteOfficialNodes(root, element, document);
    return Serialise(element);
}

// Compares names with exact case, first the node's own and then its parent's: a node "Buyer" under
// "e-invoice" passes whatever typeId holds. A null node fails even when typeId would match.
bool IsInvoiceTree(XK::CTagNode* current, const QString& typeId) {
    if (!current) return false;
    const std::wstring name = current->GetName();
    if (name == L"fp" || name == L"eInvoice") return true;
    XK::CTagGroupNode* root = current->GetParent();
    const std::wstring rootName = root ? root->GetName() : std::wstring();
    return rootName == L"eInvoice" || rootName == L"e-invoice" || typeId == QLatin1String("e-invoice");
}

QString ExportFilePath(const QString& chosen) {
    if (chosen.isEmpty()) return {};
    // Must come before the suffix test, since "/d/.xml" also ends in ".xml" and would be returned
    // as a usable path. Otherwise "/d/a" becomes "/d/a.xml" and "/d/a.XML" stays as it is.
    if (QFileInfo(chosen).fileName().compare(QLatin1String(".xml"), Qt::CaseInsensitive) == 0) return {};
    if (chosen.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) return chosen;
    return chosen + QStringLiteral(".xml");
}

bool WriteFileReplacing(const QString& path, const QByteArray& bytes) {
    return WriteFileSafely(path, bytes, TargetRule::kReplace);
}
