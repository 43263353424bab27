// The XML files the semantic panel exports, built without widgets: an
// invoice file (root "fp:e-invoice" declaring "fp" and "ofd") with the
// tree's element names as stored or as Chinese titles, or an
// official-document file (root "od:电子公文" declaring "od"). A leaf's
// element holds its data text (invoice only) and the text of the page
// objects it refers to. UTF-8 without XML declaration.
//
// Element names are made through the XML layer, so only XML names are
// written: a title that is no XML name falls back to the stored name, and
// a node whose name is none either is left out with its subtree.
#pragma once

#include <string>

#include <QByteArray>
#include <QString>

class CQD_STConfig;

namespace XK {
class CDocument;
class CTagGroupNode;
class CTagNode;
}  // namespace XK

inline constexpr char kInvoiceNamespace[] = "http://www.edrm.org.cn/schema/e-invoice/2019";
inline constexpr char kOfficialNamespace[] = "http://www.nits.org.cn/eGovDoc/2013";
inline constexpr char kOfdNamespace[] = "http://www.ofdspec.org/2016";

// The text of the page objects a node refers to, joined in reference order;
// missing pages and objects add nothing.
std::wstring ReferencedText(XK::CDocument* document, XK::CTagNode* node);

// The invoice file of the tree under root.
std::string BuildInvoiceXml(XK::CTagGroupNode* root, XK::CDocument* document, const CQD_STConfig& config,
                            bool translate);
// The official-document file of the tree under root.
std::string BuildOfficialXml(XK::CTagGroupNode* root, XK::CDocument* document);

// Whether the tree of the current top-level node exports as an invoice: the
// node is named "fp" or "eInvoice", or else its root is named "eInvoice"
// or "e-invoice", or its custom tag's TypeID is "e-invoice".
bool IsInvoiceTree(XK::CTagNode* current, const QString& typeId);

// The export's file from the save dialog's answer: ".xml" appended unless
// the name ends in it (any case); empty when the file name is ".xml" alone.
QString ExportFilePath(const QString& chosen);

// Writes the bytes beside the file, then puts them in its place; the file
// is left as it was when anything fails. False on failure.
bool WriteFileReplacing(const QString& path, const QByteArray& bytes);
