// The XML layer: free functions over libxml2's document tree.
//
// Every XML part of a package is read and written through these functions;
// no other header sees libxml2. Documents are XML "1.0" in UTF-8. Element
// names carry their prefix in the name ("ofd:Page"); readers compare local
// names. Texts cross the layer as wide strings (UTF-32), names and raw values
// as narrow UTF-8.
//
// Reading is closed to the outside: no network, no DTD loading, no entity
// substitution. Entities declared in a document's internal subset are kept as
// references but never expanded by any function here (text and attribute
// getters skip them), which also keeps "billion laughs" style documents from
// growing in memory.
//
// Ownership: a document handle owns its whole tree; XmlFreeDocument frees it
// and the handle. XmlNewElement, XmlNewPrefixedElement and XmlCopyNode return
// unattached nodes owned by the caller until they are appended to a parent or
// made the root of a document; one that is never attached is freed with
// XmlFreeNode. Node and attribute pointers stay valid while their document
// (or unattached tree) lives and they are not removed.
//
// Every function accepts null handles and nodes and then returns null, false,
// 0 or an empty string. Nothing throws (beyond std::bad_alloc from the
// strings returned). Functions may run on several threads at once as long as
// each document is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace XK {

class IFileStream;
class CStreamRef;

// Opaque handles.
struct XmlDocHandle;
struct XmlChildIterator;
struct XmlNodeTag;
struct XmlAttrTag;
using XmlNodePtr = XmlNodeTag*;
using XmlAttrPtr = XmlAttrTag*;

// Node type codes of XmlGetNodeType.
constexpr int kXmlElementNode = 1;
constexpr int kXmlTextNode = 3;
constexpr int kXmlCDataNode = 4;
constexpr int kXmlEntityNode = 6;
constexpr int kXmlOtherNode = 13;  // null, comments, PIs, entity references, ...

// ---- Documents ----

// A new "1.0" document whose root element is prefix:name (just name when the
// prefix is empty); null when a name is not a valid XML name.
XmlDocHandle* XmlNewDocument(const std::string& prefix, const std::string& name);
// A new "1.0" document with the unattached element as its root; the document
// owns the element from then on. Null for a node that is not an unattached
// element.
XmlDocHandle* XmlNewDocumentWithRoot(XmlNodePtr element);
// Declares xmlns:prefix="uri" on the root element, as XmlDeclareNamespace.
bool XmlAddNamespace(XmlDocHandle* doc, const std::string& prefix, const std::string& uri);
// The URI of the first declaration on the root element whose prefix equals
// the given one; empty for an empty prefix or when there is none.
std::string XmlGetRootNamespaceURI(XmlDocHandle* doc, const std::string& prefix);
XmlNodePtr XmlGetRootElement(XmlDocHandle* doc);

// Parses a document (blank text between elements dropped, no recovery);
// null when it is not well-formed or has no root element. Errors are not
// printed: they go to the thread's diagnostics scope (Diagnostics.h).
XmlDocHandle* XmlParseMemory(const void* buffer, size_t length);
// The same, reading the stream from offset 0 to its size with positioned
// reads; null for a null or empty stream or a read error.
XmlDocHandle* XmlParseStream(IFileStream* stream);
XmlDocHandle* XmlParseStream(const CStreamRef& stream);

// What the parse of a part found, for a caller that reports it.
struct XmlParseReport {
    std::string error;          // why the part could not be read; empty when it was
    bool replacedText = false;  // byte sequences that are no UTF-8 became U+FFFD
    // The part refers to entities it declares: their text is not read (the
    // parser never expands entities), so what they stand for is missing.
    bool usesEntities = false;
};
// XmlParseStream with a report. A part that is not well-formed only because
// some bytes are no UTF-8 is parsed again with each such sequence replaced
// by U+FFFD, so that one bad byte in a text does not lose the whole part.
XmlDocHandle* XmlParseStream(IFileStream* stream, XmlParseReport& report);

// One attribute of a streamed list item: its local name and its value as
// UTF-8, valid only during the sink's call.
struct XmlItemAttribute {
    std::string_view name;
    std::string_view value;
};
// Receives the items of XmlParseStreamListing: list is the ordinal of the
// item's list element among the root's children of that name.
using XmlItemSink = std::function<void(size_t list, const std::vector<XmlItemAttribute>& attributes)>;

// XmlParseStream for documents with long lists: the children named itemName
// of the root's children named listName are handed to sink as they are
// parsed, in document order, instead of being built into the tree (their
// content is dropped; the list elements stay, empty). An item whose
// attributes hold a reference ('&') cannot be handed on as it stands: the
// document is then parsed again whole, *streamed is false and the items
// handed on so far are to be dropped; otherwise *streamed is true.
XmlDocHandle* XmlParseStreamListing(IFileStream* stream, std::string_view listName, std::string_view itemName,
                                    const XmlItemSink& sink, bool* streamed);

// The bytes with every sequence that is no UTF-8 (a stray byte, a cut or
// overlong sequence, a surrogate, a code past U+10FFFF) replaced by U+FFFD;
// the count of replacements in replaced.
std::string ReplaceInvalidUtf8(std::string_view bytes, size_t& replaced);

// Serialises the document (declaration version "1.0" encoding "UTF-8",
// indented), appending to the stream with WriteBlock. False for a null
// stream, a handle without root, or when the serialiser or a write fails.
bool XmlSaveToStream(XmlDocHandle* doc, IFileStream* stream);
// The same, appended to out; out is left as it was on failure.
bool XmlSaveToString(XmlDocHandle* doc, std::string& out);

// Frees the libxml2 document and deletes the handle; null is allowed.
void XmlFreeDocument(XmlDocHandle* doc);

struct XmlDocHandleDeleter {
    void operator()(XmlDocHandle* doc) const noexcept { XmlFreeDocument(doc); }
};
// Owns a document handle for a scope.
using XmlDocumentPtr = std::unique_ptr<XmlDocHandle, XmlDocHandleDeleter>;

// What XmlReadHeadChild found.
enum class XmlHeadChild {
    kFound,       // the child element, parsed whole
    kAbsent,      // the root ended, or the stop child began, before one
    kCutOff,      // the head ended (or stopped being well-formed) before one
    kIncomplete,  // the child began but does not end well-formed in the head
};
// Reads the head of a document (its first bytes, possibly cut anywhere)
// with libxml2's pull reader, and stops at the first child element of the
// root whose local name is name, whatever its prefix. Found, the element is
// copied into a document of its own (as its root, declaring the namespaces
// it uses). A child named stop (when not empty) ends the search first. The
// cut end of the head is expected and reported nowhere.
XmlHeadChild XmlReadHeadChild(const void* buffer, size_t length, std::string_view name,
                              std::string_view stop, XmlDocumentPtr& element);

// ---- Elements and the tree ----

// A new unattached element named exactly name (it may hold prefix:local),
// without namespace object; null when name is not a valid XML name.
XmlNodePtr XmlNewElement(const std::string& name);
// A new unattached element prefix:local, or local when the prefix is empty.
XmlNodePtr XmlNewPrefixedElement(const std::string& prefix, const std::string& local);
// Frees an unattached node and its subtree; false (nothing freed) for a node
// that has a parent.
bool XmlFreeNode(XmlNodePtr node);

// Appends child as the last child of the element parent and returns it. A
// child that already has a parent is returned unchanged and not moved. Null
// for a null or non-element parent, and when child is parent or one of its
// ancestors. A text child next to a text node merges into it (the child is
// freed; the merged node is returned). Namespace declarations in the appended
// subtree that repeat a declaration in scope at parent (same prefix, same
// URI) are dropped, so that content copied from another document does not
// declare the namespace a second time.
XmlNodePtr XmlAppendChild(XmlNodePtr parent, XmlNodePtr child);
// A deep, unattached copy of the node, without owning document. The copy
// declares on itself the namespaces it uses from above the source node;
// appended under a parent that declares them the same way, those
// declarations are dropped again (see XmlAppendChild). References to
// entities declared in the source document are not copied.
XmlNodePtr XmlCopyNode(XmlNodePtr node);
// Unlinks and frees the index-th child node (all node types counted).
bool XmlRemoveChildAt(XmlNodePtr node, int index);
// Declares xmlns:prefix="uri" on the element. False for an empty or invalid
// prefix, an empty URI, or a prefix the element already binds to another
// URI (true when it binds it to this one). Declarations of the same prefix
// and URI further down become redundant and are dropped.
bool XmlDeclareNamespace(XmlNodePtr element, const std::string& prefix, const std::string& uri);
// Declares the default namespace xmlns="uri" on the element. False for an
// empty URI or when the element already declares another default namespace
// (true when it declares this one).
bool XmlDeclareDefaultNamespace(XmlNodePtr element, const std::string& uri);
// Appends the namespace declarations made on the element itself, in document
// order, as (prefix, URI) pairs; the prefix is empty for a default namespace.
// The number appended (0 for anything but an element).
int XmlGetNamespaceDeclarations(XmlNodePtr element,
                                std::vector<std::pair<std::string, std::string>>& out);
// The parent element; null for the root element of a document.
XmlNodePtr XmlGetParent(XmlNodePtr node);
// Child nodes of an element, all node types counted; non-elements have none.
int XmlGetChildCount(XmlNodePtr node);
XmlNodePtr XmlGetChildAt(XmlNodePtr node, int index);

// An iterator over the child nodes of node; free it with
// XmlFreeChildIterator. Removing the child the iterator stands before
// invalidates it.
XmlChildIterator* XmlNewChildIterator(XmlNodePtr node);
void XmlFreeChildIterator(XmlChildIterator* iterator);
// The next child; at the end null, after which the iterator starts again
// with the first child.
XmlNodePtr XmlChildIteratorNext(XmlChildIterator* iterator);

struct XmlChildIteratorDeleter {
    void operator()(XmlChildIterator* iterator) const noexcept { XmlFreeChildIterator(iterator); }
};
using XmlChildIteratorPtr = std::unique_ptr<XmlChildIterator, XmlChildIteratorDeleter>;

// The first child element of node, and the next sibling element of child;
// with a name, only elements whose local name equals it exactly. Null at the
// end. Each call is O(1) in the children passed over, so walking a list of
// children with them (or with XmlChildElements) is linear.
XmlNodePtr XmlFirstChildElement(XmlNodePtr node, std::string_view name = {});
XmlNodePtr XmlNextSiblingElement(XmlNodePtr child, std::string_view name = {});

// The child elements of a node in document order, for a range-for; with a
// name, only those of that local name:
//     for (XmlNodePtr page : XmlChildElements(pages, "Page")) ...
// Removing the element the loop stands on ends its validity; removing
// others is safe.
class XmlChildElements {
public:
    class Iterator {
    public:
        using value_type = XmlNodePtr;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(XmlNodePtr node, std::string_view name) : m_node(node), m_name(name) {}
        XmlNodePtr operator*() const { return m_node; }
        Iterator& operator++() {
            m_node = XmlNextSiblingElement(m_node, m_name);
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(const Iterator& other) const { return m_node == other.m_node; }

    private:
        XmlNodePtr m_node = nullptr;
        std::string_view m_name;
    };

    explicit XmlChildElements(XmlNodePtr node, std::string_view name = {})
        : m_first(XmlFirstChildElement(node, name)), m_name(name) {}
    Iterator begin() const { return Iterator(m_first, m_name); }
    Iterator end() const { return Iterator(); }

private:
    XmlNodePtr m_first;
    std::string_view m_name;
};

// Child elements whose local name equals name exactly.
int XmlCountChildrenNamed(XmlNodePtr node, const std::string& name);
// The n-th (from 0) such child element; null for a negative n or none. It
// walks from the first child on every call: loops over children use
// XmlChildElements.
XmlNodePtr XmlFindChild(XmlNodePtr node, const std::string& name, int n);
XmlNodePtr XmlFindFirstChild(XmlNodePtr node, const std::string& name);

// kXmlElementNode, kXmlTextNode, kXmlCDataNode, kXmlEntityNode, else
// kXmlOtherNode.
int XmlGetNodeType(XmlNodePtr node);
// The local name: the stored name of a node with a namespace (parsed
// elements), else the part after the first ':' of the name, else the name.
std::string XmlGetNodeName(XmlNodePtr node);

// Calls visit(child, localName) for every child element of the node.
template <typename Visit>
void ForEachChildElement(XmlNodePtr node, Visit&& visit) {
    for (XmlNodePtr child : XmlChildElements(node)) visit(child, XmlGetNodeName(child));
}
// The prefix of the node's first namespace declaration, else of its
// namespace; empty when it has neither or the namespace has no prefix.
std::string XmlGetNodePrefix(XmlNodePtr node);
// The prefix of the node's own namespace only (declarations on the node do
// not count); empty when it has none or the namespace has no prefix.
std::string XmlGetNamespacePrefix(XmlNodePtr node);
// The text of the node and of its descendants (text and CDATA).
std::wstring XmlGetText(XmlNodePtr node);
// Appends a text node to the element. Characters that XML 1.0 does not
// allow (most controls, U+FFFE, U+FFFF) are left out so that the document
// stays readable.
bool XmlSetText(XmlNodePtr element, const std::wstring& text);
// Appends a new element prefix:local (local when the prefix is empty) as the
// last child of parent, with the text when it is not empty, and returns it;
// null (nothing appended) when the element cannot be made or appended.
XmlNodePtr XmlAppendTextElement(XmlNodePtr parent, const std::string& prefix,
                                const std::string& local, const std::wstring& text = {});
// The node serialised (indentation level 1, formatted) as UTF-8.
std::string XmlNodeToString(XmlNodePtr node);
// The same, assigned to out; false (out emptied) for a null node.
bool XmlDumpNode(XmlNodePtr node, std::string& out);

// ---- Attributes ----
//
// Lookups match the attribute's local name whatever namespace it has (or its
// prefixed name). Getters fail, and empty or zero their output, for an absent
// attribute, a null node or an empty name. Setters add or replace the
// attribute; they fail (and change nothing) for a null or non-element node and
// for a name that is not a valid XML attribute name (an "xmlns" name
// included: use XmlDeclareNamespace). Values are cleaned of characters XML
// 1.0 does not allow, as in XmlSetText.

bool XmlHasAttribute(XmlNodePtr node, const std::string& name);
bool XmlGetAttribute(XmlNodePtr node, const std::string& name, std::wstring& value);
bool XmlGetAttributeA(XmlNodePtr node, const std::string& name, std::string& value);
// Read as a signed integer (ReadSignedInt of NumberText.h: leading blanks,
// an optional sign, the digits up to the first other character, 0 when there
// are none; values out of range saturate).
bool XmlGetAttributeInt(XmlNodePtr node, const std::string& name, int32_t& value);
// Read as a float (ReadFloat of NumberText.h: leading blanks, then the
// longest decimal number at the start; 0 when there is none, "inf" and "nan"
// included).
bool XmlGetAttributeDouble(XmlNodePtr node, const std::string& name, double& value);
bool XmlSetAttribute(XmlNodePtr node, const std::string& name, const std::wstring& value);
bool XmlSetAttributeA(XmlNodePtr node, const std::string& name, const std::string& value);
// Decimal text.
bool XmlSetAttributeInt(XmlNodePtr node, const std::string& name, int32_t value);
// Six fixed decimals with trailing zeros and then a trailing point removed
// (1.5 gives "1.5", 2 gives "2", -0.0000001 gives "-0"). False, and nothing
// set, for infinities and NaN.
bool XmlSetAttributeFloat(XmlNodePtr node, const std::string& name, float value);
// Removes the attribute (namespaced or not, as the getters find it); false
// when the element has none of that name.
bool XmlRemoveAttribute(XmlNodePtr node, const std::string& name);

// The element's first attribute; null for anything but an element.
XmlAttrPtr XmlGetFirstAttribute(XmlNodePtr node);
// Reads the attribute under the cursor (local name and value) and moves the
// cursor to the next one; false, outputs untouched, for a null cursor:
//     for (XmlAttrPtr a = XmlGetFirstAttribute(e); XmlNextAttribute(a, name, value);) ...
bool XmlNextAttribute(XmlAttrPtr& cursor, std::string& name, std::wstring& value);

}  // namespace XK
