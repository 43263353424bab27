#include "ofd/package/XmlLayer.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <climits>
#include <cstring>
#include <cmath>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/NumberText.h"
#include "ofd/package/TextEncoding.h"

namespace XK {

struct XmlDocHandle {
    xmlDocPtr document = nullptr;
    bool format = true;  // saved documents are indented
};

struct XmlChildIterator {
    xmlNodePtr parent = nullptr;
    xmlNodePtr next = nullptr;
};

namespace {

// Blank text between elements is dropped; errors and warnings are not
// printed (they are recorded as diagnostics); nothing is fetched from the network. Entity substitution
// (NOENT), DTD loading (DTDLOAD, DTDATTR), XInclude and HUGE stay off: the
// last keeps libxml2's limits on entity amplification, depth and text size.
constexpr int kParseOptions =
    XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET;

xmlNodePtr Raw(XmlNodePtr node) { return reinterpret_cast<xmlNodePtr>(node); }
XmlNodePtr Wrap(xmlNodePtr node) { return reinterpret_cast<XmlNodePtr>(node); }
xmlAttrPtr RawAttr(XmlAttrPtr attr) { return reinterpret_cast<xmlAttrPtr>(attr); }
XmlAttrPtr WrapAttr(xmlAttrPtr attr) { return reinterpret_cast<XmlAttrPtr>(attr); }
const xmlChar* X(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }
std::string_view View(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

bool IsElement(xmlNodePtr node) { return node && node->type == XML_ELEMENT_NODE; }
// Only elements have child nodes here; an entity reference's children
// pointer leads into the entity declaration.
xmlNodePtr FirstChild(xmlNodePtr node) { return IsElement(node) ? node->children : nullptr; }

// ---- process-wide set-up ----

xmlParserInputPtr RefuseEntityLoad(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }
xmlParserInputPtr RefuseEntityResolve(void*, const xmlChar*, const xmlChar*) { return nullptr; }

// xmlInitParser is idempotent but not thread-safe, and the entity loader is a
// process-wide variable: both are set once, whichever thread parses first.
// xmlCleanupParser (library stop) leaves the loader in place.
void EnsureLibxml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(RefuseEntityLoad);
    });
}

void DiscardMessage(void*, const char*, ...) {}

// libxml2 reports I/O and save errors through its generic handler, which
// prints to stderr; the layer reports failures by return value only. The
// handler is per thread, so switching it for the call is safe.
class CQuietErrors {
public:
    CQuietErrors() : m_handler(xmlGenericError), m_context(xmlGenericErrorContext) {
        xmlSetGenericErrorFunc(nullptr, DiscardMessage);
    }
    ~CQuietErrors() { xmlSetGenericErrorFunc(m_context, m_handler); }
    CQuietErrors(const CQuietErrors&) = delete;
    CQuietErrors& operator=(const CQuietErrors&) = delete;

private:
    xmlGenericErrorFunc m_handler;
    void* m_context;
};

// ---- names and texts ----

bool IsXmlChar(uint32_t c) {
    if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
    if (c <= 0xD7FF) return true;
    if (c < 0xE000) return false;
    if (c <= 0xFFFD) return true;
    return c >= 0x10000 && c <= 0x10FFFF;
}

// UTF-8 for the tree, without the characters XML 1.0 forbids: libxml2 would
// serialise them as character references that no parser accepts, and the
// whole part would then fail to load.
std::string ToXmlUtf8(const std::wstring& text) {
    bool clean = std::all_of(text.begin(), text.end(),
                             [](wchar_t c) { return IsXmlChar(static_cast<uint32_t>(c)); });
    if (clean) return WideToUtf8(text);
    std::wstring kept;
    kept.reserve(text.size());
    for (wchar_t c : text)
        if (IsXmlChar(static_cast<uint32_t>(c))) kept.push_back(c);
    return WideToUtf8(kept);
}

std::string CleanUtf8(const std::string& text) {
    bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u >= 0x20 ? u < 0x80 : (u == 0x9 || u == 0xA || u == 0xD);
    });
    if (plain) return text;  // printable ASCII needs no decoding
    return ToXmlUtf8(Utf8ToWide(text.data(), text.size()));
}

bool IsReservedPrefix(std::string_view prefix) { return prefix == "xmlns" || prefix == "xml"; }

bool IsValidNCName(const std::string& name) {
    return !name.empty() && xmlValidateNCName(X(name), 0) == 0;
}

// A name for an element: a QName whose prefix is not "xmlns".
bool IsValidElementName(const std::string& name) {
    if (name.empty() || xmlValidateQName(X(name), 0) != 0) return false;
    size_t colon = name.find(':');
    return colon == std::string::npos || std::string_view(name).substr(0, colon) != "xmlns";
}

// A name for an attribute: namespace declarations are not attributes here.
bool IsValidAttributeName(const std::string& name) {
    if (name.empty() || xmlValidateQName(X(name), 0) != 0) return false;
    return name != "xmlns" && name.rfind("xmlns:", 0) != 0;
}

std::string_view LocalName(xmlNodePtr node) {
    std::string_view name = View(node->name);
    if (node->ns) return name;
    size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// ---- walking ----

// Calls visit for top and every element below it, parents before children.
template <class Visit>
void ForEachElement(xmlNodePtr top, Visit visit) {
    if (!IsElement(top)) return;
    xmlNodePtr cur = top;
    for (;;) {
        if (IsElement(cur)) visit(cur);
        if (IsElement(cur) && cur->children) {
            cur = cur->children;
            continue;
        }
        while (cur != top && !cur->next) cur = cur->parent;
        if (cur == top) return;
        cur = cur->next;
    }
}

// Text and CDATA content of the nodes of a list and their descendants.
// Entity references are skipped: entities are never expanded.
void AppendListText(xmlNodePtr first, std::string& out) {
    for (xmlNodePtr cur = first; cur; cur = cur->next) {
        if (cur->type == XML_TEXT_NODE || cur->type == XML_CDATA_SECTION_NODE) {
            out.append(View(cur->content));
        } else if (IsElement(cur)) {
            AppendListText(cur->children, out);
        }
    }
}

std::string NodeText(xmlNodePtr node) {
    std::string out;
    switch (node->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            out.assign(View(node->content));
            break;
        case XML_ELEMENT_NODE:
            AppendListText(node->children, out);
            break;
        default:
            break;
    }
    return out;
}

std::string AttrValue(xmlAttrPtr attr) {
    std::string out;
    AppendListText(attr->children, out);
    return out;
}

xmlAttrPtr FindAttr(xmlNodePtr node, const std::string& name) {
    if (!IsElement(node) || name.empty()) return nullptr;
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        std::string_view local = View(a->name);
        if (local == name) return a;
        if (a->ns && a->ns->prefix) {
            std::string_view prefix = View(a->ns->prefix);
            if (name.size() == prefix.size() + 1 + local.size() && name.compare(0, prefix.size(), prefix) == 0 &&
                name[prefix.size()] == ':' && name.compare(prefix.size() + 1, std::string::npos, local) == 0)
                return a;
        }
    }
    return nullptr;
}

bool SetAttr(xmlNodePtr node, const std::string& name, const std::string& cleanValue) {
    if (!IsElement(node) || !IsValidAttributeName(name)) return false;
    // Replace the attribute the getters would find, namespaced or not, so
    // that a set is always seen by the next get.
    xmlAttrPtr existing = FindAttr(node, name);
    xmlAttrPtr set = existing ? xmlSetNsProp(node, existing->ns, existing->name, X(cleanValue))
                              : xmlSetProp(node, X(name), X(cleanValue));
    return set != nullptr;
}

// ---- namespaces ----

// The nearest declaration of prefix on node or an element above it.
xmlNsPtr FindDeclaration(xmlNodePtr node, const xmlChar* prefix) {
    for (; IsElement(node); node = node->parent)
        for (xmlNsPtr d = node->nsDef; d; d = d->next)
            if (xmlStrEqual(d->prefix, prefix)) return d;
    return nullptr;
}

void RedirectNamespace(xmlNodePtr top, xmlNsPtr from, xmlNsPtr to) {
    ForEachElement(top, [&](xmlNodePtr e) {
        if (e->ns == from) e->ns = to;
        for (xmlAttrPtr a = e->properties; a; a = a->next)
            if (a->ns == from) a->ns = to;
    });
}

// Drops every declaration in the subtree of top that repeats the one in
// scope above it (same prefix, same URI), pointing its users at the outer
// one. A declaration that rebinds a prefix to another URI stays, so the
// tree keeps its meaning and serialises as well-formed XML wherever it sits.
void DropRedundantNamespaces(xmlNodePtr top) {
    ForEachElement(top, [](xmlNodePtr e) {
        xmlNsPtr* link = &e->nsDef;
        while (*link) {
            xmlNsPtr d = *link;
            xmlNsPtr outer = (d->href && View(d->prefix) != "xml") ? FindDeclaration(e->parent, d->prefix) : nullptr;
            if (outer && outer->href && xmlStrEqual(outer->href, d->href)) {
                RedirectNamespace(e, d, outer);
                *link = d->next;
                d->next = nullptr;
                xmlFreeNs(d);
            } else {
                link = &d->next;
            }
        }
    });
}

void RemoveEntityRefs(xmlNodePtr first) {
    while (first) {
        xmlNodePtr next = first->next;
        if (first->type == XML_ENTITY_REF_NODE) {
            xmlUnlinkNode(first);
            xmlFreeNode(first);
        }
        first = next;
    }
}

// A copy that is appended elsewhere must not refer to entities that only the
// source document declares: serialised there, the reference would make the
// part unreadable.
void StripEntityRefs(xmlNodePtr top) {
    ForEachElement(top, [](xmlNodePtr e) {
        for (xmlAttrPtr a = e->properties; a; a = a->next) RemoveEntityRefs(a->children);
        RemoveEntityRefs(e->children);
    });
}

// ---- numbers ----

// "%f" without the locale, then trailing zeros and a trailing point dropped.
std::string FormatFloat(float value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (ec != std::errc()) return std::string();
    std::string text(buffer, end);
    if (text.find('.') != std::string::npos) {
        size_t keep = text.find_last_not_of('0') + 1;
        if (text[keep - 1] == '.') --keep;
        text.resize(keep);
    }
    return text;
}

// ---- the attribute bound ----

// libxml2 2.9 checks each attribute of a start tag against every attribute
// before it, so one element with hundreds of thousands of attributes keeps
// the parser busy for minutes. The bytes a parser is about to read are
// scanned first, and a part with a start tag of more attributes than any
// real document has is refused before the parser sees that tag.
constexpr uint32_t kMaxAttributesPerElement = 1000;

class CAttributeBound {
public:
    // False once a start tag holds more than kMaxAttributesPerElement
    // attributes (counted by their '=' outside quotes); bytes may come in
    // pieces of any size.
    bool Feed(const char* bytes, size_t length) {
        const char* p = bytes;
        const char* end = bytes + length;
        while (p < end && !m_exceeded) {
            const char c = *p;
            switch (m_state) {
                case State::kText: {
                    const void* open = std::memchr(p, '<', static_cast<size_t>(end - p));
                    if (!open) return true;
                    p = static_cast<const char*>(open);
                    m_state = State::kOpen;
                    break;
                }
                case State::kOpen:
                    if (c == '!') {
                        m_state = State::kMarkup;
                        m_lead.clear();
                    } else if (c == '?' || c == '/') {
                        m_state = State::kDeclaration;
                    } else {
                        m_state = State::kTag;
                        m_count = 0;
                    }
                    break;
                case State::kTag:
                    if (c == '"' || c == '\'') {
                        m_quote = c;
                        m_state = State::kQuote;
                    } else if (c == '=') {
                        m_exceeded = ++m_count > kMaxAttributesPerElement;
                    } else if (c == '>') {
                        m_state = State::kText;
                    }
                    break;
                case State::kQuote: {
                    const void* close = std::memchr(p, m_quote, static_cast<size_t>(end - p));
                    if (!close) return true;
                    p = static_cast<const char*>(close);
                    m_state = State::kTag;
                    break;
                }
                case State::kMarkup: {
                    // After "<!": a comment, a CDATA section or a declaration.
                    m_lead.push_back(c);
                    constexpr std::string_view kComment = "--", kCData = "[CDATA[";
                    if (m_lead == kComment) {
                        m_state = State::kComment;
                        m_tail = 0;
                    } else if (m_lead == kCData) {
                        m_state = State::kCData;
                        m_tail = 0;
                    } else if (!kComment.starts_with(m_lead) && !kCData.starts_with(m_lead)) {
                        m_state = c == '>' ? State::kText : State::kDeclaration;
                    }
                    break;
                }
                case State::kDeclaration:
                    if (c == '>') m_state = State::kText;
                    break;
                case State::kComment:
                case State::kCData: {
                    const char closer = m_state == State::kComment ? '-' : ']';
                    if (c == '>' && m_tail >= 2) m_state = State::kText;
                    m_tail = c == closer ? m_tail + 1 : 0;
                    break;
                }
            }
            ++p;
        }
        return !m_exceeded;
    }
    bool Exceeded() const { return m_exceeded; }

private:
    enum class State : uint8_t { kText, kOpen, kTag, kQuote, kMarkup, kDeclaration, kComment, kCData };
    State m_state = State::kText;
    char m_quote = 0;
    uint32_t m_count = 0;
    uint32_t m_tail = 0;  // closing characters seen in a row ("--" or "]]")
    std::string m_lead;
    bool m_exceeded = false;
};

const std::string& TooManyAttributes() {
    static const std::string sentence =
        "an element has more than " + std::to_string(kMaxAttributesPerElement) + " attributes";
    return sentence;
}

bool WithinAttributeBound(const void* buffer, size_t length) {
    CAttributeBound bound;
    return bound.Feed(static_cast<const char*>(buffer), length);
}

// ---- input and output callbacks ----

struct StreamReader {
    IFileStream* stream;
    FileSize size;
    FileSize position;
    CAttributeBound bound{};
};

int ReadFromStream(void* context, char* buffer, int length) {
    auto* reader = static_cast<StreamReader*>(context);
    if (length <= 0 || reader->position >= reader->size) return 0;
    auto want = static_cast<size_t>(std::min<FileSize>(length, reader->size - reader->position));
    size_t got = 0;
    // A failed or short read ends the parse with an error instead of handing
    // the parser bytes that were never read.
    if (!reader->stream->ReadBlock(buffer, reader->position, want, &got) || got == 0 || got > want) return -1;
    if (!reader->bound.Feed(buffer, got)) return -1;
    reader->position += static_cast<FileSize>(got);
    return static_cast<int>(got);
}

int CloseNothing(void*) { return 0; }

int AppendToString(void* context, const char* data, int length) {
    try {
        static_cast<std::string*>(context)->append(data, static_cast<size_t>(length));
    } catch (...) {
        return -1;  // no exception may cross libxml2
    }
    return length;
}

int AppendToStream(void* context, const char* data, int length) {
    return static_cast<IFileStream*>(context)->WriteBlock(data, static_cast<size_t>(length)) ? length : -1;
}

XmlDocHandle* AdoptDocument(xmlDocPtr doc) {
    if (!doc) return nullptr;
    auto* handle = xmlDocGetRootElement(doc) ? new (std::nothrow) XmlDocHandle : nullptr;
    if (!handle) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    handle->document = doc;
    return handle;
}

// libxml2's structured errors of a parse, into the diagnostics of the
// part being read (the thread's scope).
void RecordParseError(void*, xmlErrorPtr error) {
    if (!error || !error->message) return;
    const DiagnosticSeverity severity =
        error->level == XML_ERR_WARNING ? DiagnosticSeverity::kWarning : DiagnosticSeverity::kError;
    ReportDiagnostic(severity, "line " + std::to_string(error->line), error->message);
}

template <class Read>
XmlDocHandle* Parse(Read read, std::string* error = nullptr) {
    EnsureLibxml();
    CQuietErrors quiet;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) return nullptr;
    // Second guard next to the process-wide loader: this parser resolves no
    // external entity at all.
    ctxt->sax->resolveEntity = RefuseEntityResolve;
    // Errors are still not printed (the options drop the printing
    // handlers); they go to the diagnostics record instead.
    ctxt->sax->serror = RecordParseError;
    xmlDocPtr doc = read(ctxt);
    if (!doc && error) {
        const xmlError* last = xmlCtxtGetLastError(ctxt);
        std::string text = last && last->message ? last->message : "not well-formed XML";
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        if (last && last->line > 0) text += " (line " + std::to_string(last->line) + ")";
        *error = std::move(text);
    }
    xmlFreeParserCtxt(ctxt);
    return AdoptDocument(doc);
}

bool Save(XmlDocHandle* handle, xmlOutputWriteCallback write, void* context) {
    if (!handle || !handle->document || !xmlDocGetRootElement(handle->document)) return false;
    EnsureLibxml();
    CQuietErrors quiet;
    xmlOutputBufferPtr out = xmlOutputBufferCreateIO(write, CloseNothing, context, nullptr);
    if (!out) return false;
    // Closes out; negative on a serialiser or write error.
    return xmlSaveFormatFileTo(out, handle->document, "UTF-8", handle->format ? 1 : 0) >= 0;
}

XmlDocHandle* NewDocument(xmlNodePtr root) {
    EnsureLibxml();
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!doc) return nullptr;
    xmlDocSetRootElement(doc, root);
    return AdoptDocument(doc);
}

}  // namespace

// ---- Documents ----

XmlDocHandle* XmlNewDocument(const std::string& prefix, const std::string& name) {
    xmlNodePtr root = Raw(XmlNewPrefixedElement(prefix, name));
    if (!root) return nullptr;
    XmlDocHandle* handle = NewDocument(root);
    if (!handle && !root->parent) xmlFreeNode(root);
    return handle;
}

XmlDocHandle* XmlNewDocumentWithRoot(XmlNodePtr element) {
    xmlNodePtr root = Raw(element);
    if (!IsElement(root) || root->parent || root->doc) return nullptr;
    return NewDocument(root);
}

bool XmlAddNamespace(XmlDocHandle* doc, const std::string& prefix, const std::string& uri) {
    return XmlDeclareNamespace(XmlGetRootElement(doc), prefix, uri);
}

std::string XmlGetRootNamespaceURI(XmlDocHandle* doc, const std::string& prefix) {
    xmlNodePtr root = Raw(XmlGetRootElement(doc));
    if (!root || prefix.empty()) return std::string();
    for (xmlNsPtr d = root->nsDef; d; d = d->next)
        if (d->prefix && d->href && View(d->prefix) == prefix) return std::string(View(d->href));
    return std::string();
}

XmlNodePtr XmlGetRootElement(XmlDocHandle* doc) {
    return doc && doc->document ? Wrap(xmlDocGetRootElement(doc->document)) : nullptr;
}

XmlDocHandle* XmlParseMemory(const void* buffer, size_t length) {
    if (!buffer || length == 0 || length > static_cast<size_t>(INT_MAX)) return nullptr;
    if (!WithinAttributeBound(buffer, length)) return nullptr;
    return Parse([&](xmlParserCtxtPtr ctxt) {
        return xmlCtxtReadMemory(ctxt, static_cast<const char*>(buffer), static_cast<int>(length), nullptr,
                                 nullptr, kParseOptions);
    });
}

XmlDocHandle* XmlParseStream(IFileStream* stream) {
    if (!stream) return nullptr;
    StreamReader reader{stream, stream->GetSize(), 0};
    if (reader.size <= 0 || !PartFitsInMemory(reader.size)) return nullptr;
    // The reader lives until the context is freed inside Parse.
    return Parse([&](xmlParserCtxtPtr ctxt) {
        return xmlCtxtReadIO(ctxt, ReadFromStream, CloseNothing, &reader, nullptr, nullptr, kParseOptions);
    });
}

XmlDocHandle* XmlParseStream(const CStreamRef& stream) { return XmlParseStream(stream.Get()); }

namespace {

// The state of one XmlParseStreamListing parse, reached by its SAX
// handlers through the thread's pointer (libxml2 hands them its context
// only). The handlers it replaces are kept to forward everything else.
struct ListingState {
    std::string_view listName;
    std::string_view itemName;
    const XmlItemSink* sink = nullptr;
    int depth = 0;          // elements open
    int skipping = -1;      // depth of the item being dropped, -1 for none
    size_t lists = 0;       // list elements met
    bool inList = false;
    bool reference = false; // an item held a reference: parse again
    std::vector<XmlItemAttribute> attributes;

    startElementNsSAX2Func start = nullptr;
    endElementNsSAX2Func end = nullptr;
    charactersSAXFunc characters = nullptr;
    charactersSAXFunc cdata = nullptr;
    referenceSAXFunc entityReference = nullptr;
    commentSAXFunc comment = nullptr;
    processingInstructionSAXFunc instruction = nullptr;
};

thread_local ListingState* t_listing = nullptr;

void ListingStart(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int namespaces,
                  const xmlChar** declared, int count, int defaulted, const xmlChar** attributes) {
    ListingState& s = *t_listing;
    if (s.skipping >= 0) {
        ++s.depth;
        return;
    }
    const std::string_view name = View(localname);
    if (s.depth == 1) {
        s.inList = name == s.listName;
        if (s.inList) ++s.lists;
    } else if (s.depth == 2 && s.inList && name == s.itemName) {
        s.attributes.clear();
        // Five pointers an attribute: local name, prefix, URI, value start
        // and end.
        for (int i = 0; i < count; ++i) {
            const auto* from = reinterpret_cast<const char*>(attributes[i * 5 + 3]);
            const auto* to = reinterpret_cast<const char*>(attributes[i * 5 + 4]);
            const std::string_view value(from, static_cast<size_t>(to - from));
            if (value.find('&') != std::string_view::npos) {
                s.reference = true;
                xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
                return;
            }
            s.attributes.push_back({View(attributes[i * 5]), value});
        }
        (*s.sink)(s.lists - 1, s.attributes);
        s.skipping = s.depth++;
        return;
    }
    ++s.depth;
    s.start(ctx, localname, prefix, uri, namespaces, declared, count, defaulted, attributes);
}

void ListingEnd(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
    ListingState& s = *t_listing;
    --s.depth;
    if (s.skipping >= 0) {
        if (s.depth == s.skipping) s.skipping = -1;
        return;
    }
    s.end(ctx, localname, prefix, uri);
}

void ListingCharacters(void* ctx, const xmlChar* text, int length) {
    if (t_listing->skipping < 0) t_listing->characters(ctx, text, length);
}

void ListingCdata(void* ctx, const xmlChar* text, int length) {
    if (t_listing->skipping < 0) t_listing->cdata(ctx, text, length);
}

void ListingReference(void* ctx, const xmlChar* name) {
    if (t_listing->skipping < 0) t_listing->entityReference(ctx, name);
}

void ListingComment(void* ctx, const xmlChar* text) {
    if (t_listing->skipping < 0) t_listing->comment(ctx, text);
}

void ListingInstruction(void* ctx, const xmlChar* target, const xmlChar* data) {
    if (t_listing->skipping < 0) t_listing->instruction(ctx, target, data);
}

// Sets t_listing for one parse and restores the earlier value.
class CListingScope {
public:
    explicit CListingScope(ListingState* state) : m_previous(std::exchange(t_listing, state)) {}
    ~CListingScope() { t_listing = m_previous; }
    CListingScope(const CListingScope&) = delete;
    CListingScope& operator=(const CListingScope&) = delete;

private:
    ListingState* m_previous;
};

}  // namespace

XmlDocHandle* XmlParseStreamListing(IFileStream* stream, std::string_view listName, std::string_view itemName,
                                    const XmlItemSink& sink, bool* streamed) {
    if (streamed) *streamed = false;
    if (!stream || !sink || listName.empty() || itemName.empty()) return nullptr;
    StreamReader reader{stream, stream->GetSize(), 0};
    if (reader.size <= 0 || !PartFitsInMemory(reader.size)) return nullptr;
    ListingState state;
    state.listName = listName;
    state.itemName = itemName;
    state.sink = &sink;
    XmlDocumentPtr doc;
    {
        CListingScope scope(&state);
        doc.reset(Parse([&](xmlParserCtxtPtr ctxt) {
            xmlSAXHandler* sax = ctxt->sax;
            // Every handler replaced must exist: the parser's own SAX2 set.
            if (!sax || !sax->startElementNs || !sax->endElementNs || !sax->characters || !sax->cdataBlock ||
                !sax->reference || !sax->comment || !sax->processingInstruction)
                return static_cast<xmlDocPtr>(nullptr);
            state.start = std::exchange(sax->startElementNs, ListingStart);
            state.end = std::exchange(sax->endElementNs, ListingEnd);
            state.characters = std::exchange(sax->characters, ListingCharacters);
            state.cdata = std::exchange(sax->cdataBlock, ListingCdata);
            state.entityReference = std::exchange(sax->reference, ListingReference);
            state.comment = std::exchange(sax->comment, ListingComment);
            state.instruction = std::exchange(sax->processingInstruction, ListingInstruction);
            return xmlCtxtReadIO(ctxt, ReadFromStream, CloseNothing, &reader, nullptr, nullptr, kParseOptions);
        }));
    }
    // A stopped parse may still give the part read so far.
    if (!state.reference) {
        if (streamed) *streamed = doc != nullptr;
        return doc.release();
    }
    return XmlParseStream(stream);
}

namespace {

// Whether an element or attribute of the document holds an entity
// reference (of a declared entity: the predefined ones and character
// references are read as text).
bool UsesEntityReferences(XmlDocHandle* doc) {
    xmlNodePtr root = doc && doc->document ? xmlDocGetRootElement(doc->document) : nullptr;
    bool found = false;
    auto holds = [](xmlNodePtr first) {
        for (xmlNodePtr n = first; n; n = n->next)
            if (n->type == XML_ENTITY_REF_NODE) return true;
        return false;
    };
    ForEachElement(root, [&](xmlNodePtr e) {
        if (found) return;
        found = holds(e->children);
        for (xmlAttrPtr a = e->properties; a && !found; a = a->next) found = holds(a->children);
    });
    return found;
}

}  // namespace

XmlDocHandle* XmlParseStream(IFileStream* stream, XmlParseReport& report) {
    report = XmlParseReport{};
    if (!stream) {
        report.error = "no part to read";
        return nullptr;
    }
    StreamReader reader{stream, stream->GetSize(), 0};
    if (reader.size <= 0) {
        report.error = "the part is empty";
        return nullptr;
    }
    if (!PartFitsInMemory(reader.size)) {
        report.error = "the part is larger than " + std::to_string(kMaxPartBytes >> 20) + " MB";
        return nullptr;
    }
    XmlDocHandle* doc = Parse(
        [&](xmlParserCtxtPtr ctxt) {
            return xmlCtxtReadIO(ctxt, ReadFromStream, CloseNothing, &reader, nullptr, nullptr, kParseOptions);
        },
        &report.error);
    if (doc) {
        report.usesEntities = UsesEntityReferences(doc);
        return doc;
    }
    if (reader.bound.Exceeded()) {
        report.error = TooManyAttributes();
        return nullptr;
    }
    // Bytes that are no UTF-8 in a part that declares no other encoding.
    const std::string& why = report.error;
    if (why.find("UTF-8") == std::string::npos && why.find("encoding") == std::string::npos &&
        why.find("Char") == std::string::npos)
        return nullptr;
    std::string bytes;
    if (!ReadWholeStream(stream, bytes)) {
        report.error = "the part cannot be read from the package";
        return nullptr;
    }
    const size_t declarationEnd = bytes.compare(0, 5, "<?xml") == 0 ? bytes.find("?>") : std::string::npos;
    if (declarationEnd != std::string::npos) {
        std::string declaration = bytes.substr(0, declarationEnd);
        std::transform(declaration.begin(), declaration.end(), declaration.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const size_t at = declaration.find("encoding");
        if (at != std::string::npos && declaration.find("utf-8", at) == std::string::npos &&
            declaration.find("utf8", at) == std::string::npos)
            return nullptr;
    }
    size_t replaced = 0;
    const std::string repaired = ReplaceInvalidUtf8(bytes, replaced);
    if (replaced == 0) return nullptr;
    std::string ignored;
    doc = Parse(
        [&](xmlParserCtxtPtr ctxt) {
            return xmlCtxtReadMemory(ctxt, repaired.data(), static_cast<int>(repaired.size()), nullptr,
                                     "UTF-8", kParseOptions);
        },
        &ignored);
    if (doc) {
        report.error.clear();
        report.replacedText = true;
        report.usesEntities = UsesEntityReferences(doc);
    }
    return doc;
}

std::string ReplaceInvalidUtf8(std::string_view bytes, size_t& replaced) {
    replaced = 0;
    std::string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const size_t start = i;
        char32_t c = 0;
        if (DecodeUtf8Char(p, n, i, c)) {
            out.append(bytes.data() + start, i - start);
            continue;
        }
        // One replacement for the bad lead byte and the continuation bytes
        // that follow it.
        out += "\xEF\xBF\xBD";
        ++replaced;
        i = start + 1;
        while (i < n && (p[i] & 0xC0) == 0x80) ++i;
    }
    return out;
}

namespace {

void DiscardStructured(void*, xmlErrorPtr) {}

// Frees the pull reader and, through it, the partial tree it built.
struct ReaderDeleter {
    void operator()(xmlTextReaderPtr reader) const noexcept { xmlFreeTextReader(reader); }
};
struct DocDeleter {
    void operator()(xmlDocPtr doc) const noexcept { xmlFreeDoc(doc); }
};
using DocOwner = std::unique_ptr<xmlDoc, DocDeleter>;

// The reader parses ahead of what it hands out: when it fails, the tree it
// built so far may already hold the start of the child (or of the stop
// child) that it had not reached yet.
// The reader leaves its document to kept from here on, which must outlive
// the reader.
XmlHeadChild PartialHeadChild(xmlTextReaderPtr reader, std::string_view name, std::string_view stop,
                              DocOwner& kept) {
    xmlDocPtr doc = xmlTextReaderCurrentDoc(reader);
    kept.reset(doc);
    XmlHeadChild result = XmlHeadChild::kCutOff;
    for (xmlNodePtr c = FirstChild(doc ? xmlDocGetRootElement(doc) : nullptr); c; c = c->next) {
        if (!IsElement(c)) continue;
        const std::string_view local = LocalName(c);
        if (!stop.empty() && local == stop) {
            result = XmlHeadChild::kAbsent;
            break;
        }
        if (local == name) {
            result = XmlHeadChild::kIncomplete;
            break;
        }
    }
    return result;
}

}  // namespace

XmlHeadChild XmlReadHeadChild(const void* buffer, size_t length, std::string_view name,
                              std::string_view stop, XmlDocumentPtr& element) {
    element.reset();
    if (!buffer || length == 0 || length > static_cast<size_t>(INT_MAX) || name.empty())
        return XmlHeadChild::kCutOff;
    if (!WithinAttributeBound(buffer, length)) return XmlHeadChild::kCutOff;
    EnsureLibxml();
    CQuietErrors quiet;
    DocOwner kept;  // declared first: freed after the reader
    std::unique_ptr<xmlTextReader, ReaderDeleter> reader(xmlReaderForMemory(
        static_cast<const char*>(buffer), static_cast<int>(length), nullptr, nullptr, kParseOptions));
    if (!reader) return XmlHeadChild::kCutOff;
    xmlTextReaderSetStructuredErrorHandler(reader.get(), DiscardStructured, nullptr);

    xmlNodePtr found = nullptr;
    for (;;) {
        const int step = xmlTextReaderRead(reader.get());
        if (step == 0) return found ? XmlHeadChild::kIncomplete : XmlHeadChild::kAbsent;
        if (step < 0) return found ? XmlHeadChild::kIncomplete : PartialHeadChild(reader.get(), name, stop, kept);
        if (xmlTextReaderDepth(reader.get()) != 1) continue;
        const int type = xmlTextReaderNodeType(reader.get());
        if (found) {
            // The reader reports the end of the element only once its end
            // tag has been parsed.
            if (type == XML_READER_TYPE_END_ELEMENT) break;
            continue;
        }
        if (type != XML_READER_TYPE_ELEMENT) continue;
        const std::string_view local = View(xmlTextReaderConstLocalName(reader.get()));
        if (!stop.empty() && local == stop) return XmlHeadChild::kAbsent;
        if (local != name) continue;
        // Kept whole: the reader frees what it has passed only while
        // nothing is preserved.
        found = xmlTextReaderPreserve(reader.get());
        if (!found) return XmlHeadChild::kIncomplete;
        if (xmlTextReaderIsEmptyElement(reader.get()) == 1) break;
    }

    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!doc) return XmlHeadChild::kIncomplete;
    xmlNodePtr copy = xmlDocCopyNode(found, doc, 1);
    if (!copy) {
        xmlFreeDoc(doc);
        return XmlHeadChild::kIncomplete;
    }
    xmlDocSetRootElement(doc, copy);
    // The prefixes the element uses were declared above it.
    xmlReconciliateNs(doc, copy);
    element.reset(AdoptDocument(doc));
    return element ? XmlHeadChild::kFound : XmlHeadChild::kIncomplete;
}

bool XmlSaveToStream(XmlDocHandle* doc, IFileStream* stream) {
    return stream && Save(doc, AppendToStream, stream);
}

bool XmlSaveToString(XmlDocHandle* doc, std::string& out) {
    std::string text;
    if (!Save(doc, AppendToString, &text)) return false;
    out += text;
    return true;
}

void XmlFreeDocument(XmlDocHandle* doc) {
    if (!doc) return;
    if (doc->document) xmlFreeDoc(doc->document);
    delete doc;
}

// ---- Elements and the tree ----

XmlNodePtr XmlNewElement(const std::string& name) {
    if (!IsValidElementName(name)) return nullptr;
    EnsureLibxml();
    return Wrap(xmlNewNode(nullptr, X(name)));
}

XmlNodePtr XmlNewPrefixedElement(const std::string& prefix, const std::string& local) {
    if (prefix.empty()) return IsValidNCName(local) ? XmlNewElement(local) : nullptr;
    if (!IsValidNCName(prefix) || !IsValidNCName(local)) return nullptr;
    return XmlNewElement(prefix + ":" + local);
}

bool XmlFreeNode(XmlNodePtr node) {
    xmlNodePtr n = Raw(node);
    if (!n || n->parent) return false;
    xmlFreeNode(n);
    return true;
}

XmlNodePtr XmlAppendChild(XmlNodePtr parent, XmlNodePtr child) {
    xmlNodePtr p = Raw(parent);
    xmlNodePtr c = Raw(child);
    if (!p) return nullptr;
    if (!c || c->parent) return child;
    if (!IsElement(p)) return nullptr;
    for (xmlNodePtr up = p; up; up = up->parent)
        if (up == c) return nullptr;  // would make a cycle
    // Unattached nodes come without document; one from another document
    // would carry that document's name dictionary.
    if (c->doc && c->doc != p->doc) return nullptr;
    xmlNodePtr added = xmlAddChild(p, c);
    if (IsElement(added)) DropRedundantNamespaces(added);
    return Wrap(added);
}

XmlNodePtr XmlCopyNode(XmlNodePtr node) {
    xmlNodePtr n = Raw(node);
    if (!n || n->type == XML_ENTITY_REF_NODE || n->type == XML_ATTRIBUTE_NODE) return nullptr;
    EnsureLibxml();
    xmlNodePtr copy = xmlCopyNode(n, 1);
    if (copy) StripEntityRefs(copy);
    return Wrap(copy);
}

bool XmlRemoveChildAt(XmlNodePtr node, int index) {
    xmlNodePtr child = Raw(XmlGetChildAt(node, index));
    if (!child) return false;
    xmlUnlinkNode(child);
    xmlFreeNode(child);
    return true;
}

bool XmlDeclareNamespace(XmlNodePtr element, const std::string& prefix, const std::string& uri) {
    xmlNodePtr e = Raw(element);
    if (!IsElement(e) || !IsValidNCName(prefix) || IsReservedPrefix(prefix) || uri.empty()) return false;
    for (xmlNsPtr d = e->nsDef; d; d = d->next)
        if (View(d->prefix) == prefix) return View(d->href) == uri;
    if (!xmlNewNs(e, X(uri), X(prefix))) return false;
    for (xmlNodePtr c = e->children; c; c = c->next) DropRedundantNamespaces(c);
    return true;
}

bool XmlDeclareDefaultNamespace(XmlNodePtr element, const std::string& uri) {
    xmlNodePtr e = Raw(element);
    if (!IsElement(e) || uri.empty()) return false;
    for (xmlNsPtr d = e->nsDef; d; d = d->next)
        if (!d->prefix) return View(d->href) == uri;
    if (!xmlNewNs(e, X(uri), nullptr)) return false;
    for (xmlNodePtr c = e->children; c; c = c->next) DropRedundantNamespaces(c);
    return true;
}

int XmlGetNamespaceDeclarations(XmlNodePtr element,
                                std::vector<std::pair<std::string, std::string>>& out) {
    xmlNodePtr e = Raw(element);
    if (!IsElement(e)) return 0;
    int count = 0;
    for (xmlNsPtr d = e->nsDef; d; d = d->next) {
        if (!d->href) continue;
        out.emplace_back(std::string(View(d->prefix)), std::string(View(d->href)));
        ++count;
    }
    return count;
}

XmlNodePtr XmlGetParent(XmlNodePtr node) {
    xmlNodePtr n = Raw(node);
    // The root's parent is the document node, which the layer never hands out.
    return n && IsElement(n->parent) ? Wrap(n->parent) : nullptr;
}

int XmlGetChildCount(XmlNodePtr node) {
    int count = 0;
    for (xmlNodePtr c = FirstChild(Raw(node)); c; c = c->next) ++count;
    return count;
}

XmlNodePtr XmlGetChildAt(XmlNodePtr node, int index) {
    if (index < 0) return nullptr;
    xmlNodePtr c = FirstChild(Raw(node));
    for (; c && index > 0; c = c->next) --index;
    return Wrap(c);
}

XmlChildIterator* XmlNewChildIterator(XmlNodePtr node) {
    xmlNodePtr n = Raw(node);
    if (!n) return nullptr;
    auto* iterator = new (std::nothrow) XmlChildIterator;
    if (!iterator) return nullptr;
    iterator->parent = n;
    iterator->next = FirstChild(n);
    return iterator;
}

void XmlFreeChildIterator(XmlChildIterator* iterator) { delete iterator; }

XmlNodePtr XmlChildIteratorNext(XmlChildIterator* iterator) {
    if (!iterator) return nullptr;
    xmlNodePtr current = iterator->next;
    iterator->next = current ? current->next : FirstChild(iterator->parent);
    return Wrap(current);
}

XmlNodePtr XmlFirstChildElement(XmlNodePtr node, std::string_view name) {
    for (xmlNodePtr c = FirstChild(Raw(node)); c; c = c->next)
        if (IsElement(c) && (name.empty() || LocalName(c) == name)) return Wrap(c);
    return nullptr;
}

XmlNodePtr XmlNextSiblingElement(XmlNodePtr child, std::string_view name) {
    xmlNodePtr n = Raw(child);
    if (!n) return nullptr;
    for (xmlNodePtr c = n->next; c; c = c->next)
        if (IsElement(c) && (name.empty() || LocalName(c) == name)) return Wrap(c);
    return nullptr;
}

int XmlCountChildrenNamed(XmlNodePtr node, const std::string& name) {
    int count = 0;
    for (xmlNodePtr c = FirstChild(Raw(node)); c; c = c->next)
        if (IsElement(c) && LocalName(c) == name) ++count;
    return count;
}

XmlNodePtr XmlFindChild(XmlNodePtr node, const std::string& name, int n) {
    if (n < 0) return nullptr;
    for (xmlNodePtr c = FirstChild(Raw(node)); c; c = c->next)
        if (IsElement(c) && LocalName(c) == name && n-- == 0) return Wrap(c);
    return nullptr;
}

XmlNodePtr XmlFindFirstChild(XmlNodePtr node, const std::string& name) { return XmlFindChild(node, name, 0); }

int XmlGetNodeType(XmlNodePtr node) {
    xmlNodePtr n = Raw(node);
    if (!n) return kXmlOtherNode;
    switch (n->type) {
        case XML_ELEMENT_NODE: return kXmlElementNode;
        case XML_TEXT_NODE: return kXmlTextNode;
        case XML_CDATA_SECTION_NODE: return kXmlCDataNode;
        case XML_ENTITY_NODE: return kXmlEntityNode;
        default: return kXmlOtherNode;
    }
}

std::string XmlGetNodeName(XmlNodePtr node) {
    xmlNodePtr n = Raw(node);
    return n ? std::string(LocalName(n)) : std::string();
}

std::string XmlGetNodePrefix(XmlNodePtr node) {
    xmlNodePtr n = Raw(node);
    if (!n) return std::string();
    xmlNsPtr ns = IsElement(n) && n->nsDef ? n->nsDef : n->ns;
    return ns ? std::string(View(ns->prefix)) : std::string();
}

std::string XmlGetNamespacePrefix(XmlNodePtr node) {
    xmlNodePtr n = Raw(node);
    return n && n->ns ? std::string(View(n->ns->prefix)) : std::string();
}

std::wstring XmlGetText(XmlNodePtr node) {
    xmlNodePtr n = Raw(node);
    return n ? Utf8ToWide(NodeText(n)) : std::wstring();
}

bool XmlSetText(XmlNodePtr element, const std::wstring& text) {
    xmlNodePtr e = Raw(element);
    if (!IsElement(e)) return false;
    std::string utf8 = ToXmlUtf8(text);
    if (utf8.empty()) return true;
    xmlNodePtr t = xmlNewDocTextLen(e->doc, X(utf8), static_cast<int>(utf8.size()));
    if (!t) return false;
    if (!xmlAddChild(e, t)) {
        xmlFreeNode(t);
        return false;
    }
    return true;
}

XmlNodePtr XmlAppendTextElement(XmlNodePtr parent, const std::string& prefix,
                                const std::string& local, const std::wstring& text) {
    XmlNodePtr element = XmlNewPrefixedElement(prefix, local);
    if (!element) return nullptr;
    if (!XmlAppendChild(parent, element)) {
        XmlFreeNode(element);
        return nullptr;
    }
    if (!text.empty()) XmlSetText(element, text);
    return element;
}

std::string XmlNodeToString(XmlNodePtr node) {
    std::string text;
    XmlDumpNode(node, text);
    return text;
}

bool XmlDumpNode(XmlNodePtr node, std::string& out) {
    out.clear();
    xmlNodePtr n = Raw(node);
    if (!n) return false;
    EnsureLibxml();
    CQuietErrors quiet;
    std::string text;
    xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(AppendToString, CloseNothing, &text, nullptr);
    if (!buffer) return false;
    xmlNodeDumpOutput(buffer, n->doc, n, 1, 1, "UTF-8");
    if (xmlOutputBufferClose(buffer) < 0) return false;
    out = std::move(text);
    return true;
}

// ---- Attributes ----

bool XmlHasAttribute(XmlNodePtr node, const std::string& name) { return FindAttr(Raw(node), name) != nullptr; }

bool XmlGetAttribute(XmlNodePtr node, const std::string& name, std::wstring& value) {
    xmlAttrPtr a = FindAttr(Raw(node), name);
    value = a ? Utf8ToWide(AttrValue(a)) : std::wstring();
    return a != nullptr;
}

bool XmlGetAttributeA(XmlNodePtr node, const std::string& name, std::string& value) {
    xmlAttrPtr a = FindAttr(Raw(node), name);
    value = a ? AttrValue(a) : std::string();
    return a != nullptr;
}

bool XmlGetAttributeInt(XmlNodePtr node, const std::string& name, int32_t& value) {
    xmlAttrPtr a = FindAttr(Raw(node), name);
    value = a ? ReadSignedInt(Utf8ToWide(AttrValue(a))) : 0;
    return a != nullptr;
}

bool XmlGetAttributeDouble(XmlNodePtr node, const std::string& name, double& value) {
    xmlAttrPtr a = FindAttr(Raw(node), name);
    value = a ? ReadFloat(Utf8ToWide(AttrValue(a))) : 0.0;
    return a != nullptr;
}

bool XmlSetAttribute(XmlNodePtr node, const std::string& name, const std::wstring& value) {
    return SetAttr(Raw(node), name, ToXmlUtf8(value));
}

bool XmlSetAttributeA(XmlNodePtr node, const std::string& name, const std::string& value) {
    return SetAttr(Raw(node), name, CleanUtf8(value));
}

bool XmlSetAttributeInt(XmlNodePtr node, const std::string& name, int32_t value) {
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() && SetAttr(Raw(node), name, std::string(buffer, end));
}

bool XmlSetAttributeFloat(XmlNodePtr node, const std::string& name, float value) {
    // "nan" and "inf" are no numbers any OFD reader expects.
    if (!std::isfinite(value)) return false;
    std::string text = FormatFloat(value);
    return !text.empty() && SetAttr(Raw(node), name, text);
}

bool XmlRemoveAttribute(XmlNodePtr node, const std::string& name) {
    xmlAttrPtr a = FindAttr(Raw(node), name);
    return a && xmlRemoveProp(a) == 0;
}

XmlAttrPtr XmlGetFirstAttribute(XmlNodePtr node) {
    xmlNodePtr n = Raw(node);
    return IsElement(n) ? WrapAttr(n->properties) : nullptr;
}

bool XmlNextAttribute(XmlAttrPtr& cursor, std::string& name, std::wstring& value) {
    xmlAttrPtr a = RawAttr(cursor);
    if (!a) return false;
    name.assign(View(a->name));
    value = Utf8ToWide(AttrValue(a));
    cursor = WrapAttr(a->next);
    return true;
}

}  // namespace XK
