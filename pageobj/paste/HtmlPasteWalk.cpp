/*
 * Parses pasted HTML with libxml2 and flattens it into numbered lines of styled text runs.
 * WalkPastedHtml checks size and nesting depth first, lets the body's style adjust the starting
 * defaults, then hands the body to a Walker. The Walker moves one line counter forward through
 * paragraphs, lists and tables, and files each run under the counter's current value. Text is
 * copied into QString on the way, so the result outlives the parsed tree. NormalisePastedHtml is a
 * separate step that rewrites markup through QTextDocument; the walk takes its input as given and
 * does not call it.
 */
#include "pageobj/paste/HtmlPasteWalk.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <memory>

#include <QStringList>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace {

// Frees the whole tree, so every xmlNode pointer taken from the document is valid only while its
// DocPtr lives.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// Null for empty input as well as for input over the limit, so callers that must tell the two
// apart check the size themselves first. The bytes have to be UTF-8, because the encoding is
// passed explicitly.
DocPtr ParseHtml(const QByteArray& html) {
    if (html.isEmpty() || static_cast<size_t>(html.size()) > kMaxHtmlPasteBytes) return nullptr;
    // No network, no messages; nothing the markup names is loaded.
    const int options = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    return DocPtr(htmlReadMemory(html.constData(), static_cast<int>(html.size()), nullptr, "UTF-8", options));
}

// Lower case, so callers can compare with plain literals. A null or unnamed node gives an empty
// string, which matches no element name.
QString NameOf(const xmlNode* node) {
    return node && node->name ? QString::fromUtf8(reinterpret_cast<const char*>(node->name)).toLower() : QString();
}

bool IsElement(const xmlNode* node) { return node && node->type == XML_ELEMENT_NODE; }
// libxml2 keeps the contents of script and style elements as CDATA nodes, which count as text
// here; that is why Paragraph leaves those two elements out by name.
bool IsText(const xmlNode* node) { return node && (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE); }

QString TextOf(const xmlNode* node) {
    return node && node->content ? QString::fromUtf8(reinterpret_cast<const char*>(node->content)) : QString();
}

// xmlGetProp returns an allocated copy that has to be released with xmlFree. A missing attribute
// gives an empty string, which ApplyStyle reads as no declarations.
QString AttributeOf(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    QString out = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}

// Text as a run holds it: line ends and tabs are blanks.
QString RunText(QString text) {
    // Replaces one character for one and does not collapse runs of blanks, so the length stays the
    // same. A "\n" that should start a new line must be split off before this call.
    for (QChar& c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar(0x2029)) c = u' ';
    return text;
}

// The element's text, its descendants' included, a line break element
// and a line separator counting as "\n". Iterative: the depth is the
// document's.
QString PlainTextOf(const xmlNode* element) {
    QString out;
    const xmlNode* node = element->children;
    while (node) {
        if (IsText(node)) {
            out += TextOf(node);
        } else if (IsElement(node) && NameOf(node) == QLatin1String("br")) {
            out += u'\n';
        } else if (IsElement(node) && node->children) {
            // Goes down without the sibling step below, which would otherwise skip the first
            // child.
            node = node->children;
            continue;
        }
        // Climbs from a last child until some ancestor has a next sibling. Reaching the element
        // itself ends the walk, so its own siblings are never read. With "x" inside a b followed
        // by "y", the walk climbs from "x" to the b and then steps to "y".
        while (node && !node->next && node != element) {
            node = node->parent;
            if (node == element) node = nullptr;
        }
        if (node) node = node->next;
    }
    out.replace(QChar(0x2028), u'\n');
    return out;
}

// Where ApplyStyle writes. A null pointer means the property is ignored; a set one must already
// hold its starting value, which stays when the style does not name the property.
struct StyleTarget {
    QString* family = nullptr;
    float* size = nullptr;
    int* weight = nullptr;
    uint32_t* color = nullptr;
    bool* italic = nullptr;
};

void ApplyStyle(const QString& style, const StyleTarget& target) {
    for (const QString& part : style.split(u';')) {
        const QStringList pieces = part.split(u':');
        // Drops the empty piece after a closing semicolon, and any declaration whose value itself
        // contains a colon.
        if (pieces.size() != 2) continue;
        QString name = pieces[0];
        name.remove(u' ');
        QString value = pieces[1];
        value.remove(u'\'');
        if (name == QLatin1String("font-family") && target.family) {
            *target.family = value;
        } else if (name == QLatin1String("font-size") && target.size) {
            *target.size = HtmlSizeOf(value, *target.size);
        } else if (name == QLatin1String("font-weight") && target.weight) {
            // "600" gives 600 and "bold" gives 700; a word that is neither a number, bold nor
            // normal leaves the weight as it was.
            const QString word = value.trimmed();
            bool ok = false;
            const int number = word.toInt(&ok, 10);
            if (ok) *target.weight = number;
            else if (word == QLatin1String("bold")) *target.weight = 700;
            else if (word == QLatin1String("normal")) *target.weight = 400;
        } else if (name == QLatin1String("color") && target.color) {
            bool ok = false;
            // mid(1) drops the leading "#", so "#FF8000" is read as hexadecimal 0xFF8000. Unlike
            // size and weight, a value that does not parse does not keep the old colour but gives
            // 0, black.
            const uint32_t rgb = value.trimmed().mid(1).toUInt(&ok, 16);
            *target.color = ok ? (rgb & 0xFFFFFF) : 0;
        } else if (name == QLatin1String("font-style") && target.italic) {
            *target.italic = value.trimmed() == QLatin1String("italic");
        }
    }
}

class Walker {
public:
    Walker(HtmlStyleDefaults& defaults, HtmlLines& lines) : m_defaults(defaults), m_lines(lines) {}

    // Only these direct children of the body produce lines; loose text and other elements at this
    // level are passed over. The counter moves on after a paragraph even when it is empty, so its
    // line number is used up without an entry.
    void Block(const xmlNode* body) {
        for (const xmlNode* child = body->children; child; child = child->next) {
            if (!IsElement(child)) continue;
            const QString name = NameOf(child);
            if (name == QLatin1String("p") || name == QLatin1String("pre")) {
                Paragraph(child);
                ++m_line;
            } else if (name == QLatin1String("ul") || name == QLatin1String("ol")) {
                List(child, 1);
            } else if (name == QLatin1String("table")) {
                Table(child, 1);
            }
        }
    }

private:
    HtmlTextRun DefaultRun() const {
        HtmlTextRun run;
        run.color = m_defaults.color;
        run.size = m_defaults.size;
        run.family = m_defaults.family;
        run.weight = m_defaults.weight;
        return run;
    }

    // Relies on indexing to create the line on first use. Line numbers may therefore have gaps
    // where nothing was added.
    void AddRun(HtmlTextRun run) { m_lines[m_line].push_back(std::move(run)); }

    void AddDefaultText(const QString& text) {
        const QString runText = RunText(text);
        if (runText.isEmpty()) return;
        HtmlTextRun run = DefaultRun();
        run.text = runText;
        AddRun(std::move(run));
    }

    // Paragraphs and list items: text standing in the element gives runs
    // of the default style where it stands, spans (also in anchors) their
    // own; a line break element starts a new line.
    void Paragraph(const xmlNode* element) {
        for (const xmlNode* child = element->children; child; child = child->next) {
            if (IsText(child)) {
                AddDefaultText(TextOf(child));
                continue;
            }
            if (!IsElement(child)) continue;
            const QString name = NameOf(child);
            if (name == QLatin1String("span")) {
                Span(child);
            } else if (name == QLatin1String("a")) {
                for (const xmlNode* inner = child->children; inner; inner = inner->next)
                    if (IsElement(inner) && NameOf(inner) == QLatin1String("span")) Span(inner);
            } else if (name == QLatin1String("br")) {
                ++m_line;
            } else if (name != QLatin1String("script") && name != QLatin1String("style")) {
                // Other inline markup (b, i, font ...) as plain text.
                AddDefaultText(PlainTextOf(child));
            }
        }
    }

    // Starts from the defaults for each span, so no style carries over from the one before. The
    // text is taken flat, descendants included, so the style of a span nested inside is not read.
    void Span(const xmlNode* span) {
        HtmlTextRun style = DefaultRun();
        style.italic = false;
        ApplyStyle(AttributeOf(span, "style"),
                   StyleTarget{&style.family, &style.size, &style.weight, &style.color, &style.italic});
        // Split before RunText, which would turn the "\n" into a blank. Text "a", a br and "b"
        // give "a" on the current line and "b" on the next. An empty part still adds a run with
        // empty text, so its line gets an entry.
        const QStringList parts = PlainTextOf(span).split(u'\n');
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0) ++m_line;
            HtmlTextRun run = style;
            run.text = RunText(parts[i]);
            AddRun(std::move(run));
        }
    }

    void List(const xmlNode* list, int depth) {
        // A second bound on the recursion. A list at depth n lies at least n elements deep, and
        // WalkPastedHtml has already refused documents nested beyond the same limit.
        if (depth > kMaxHtmlPasteDepth) return;
        for (const xmlNode* child = list->children; child; child = child->next) {
            if (!IsElement(child)) continue;
            const QString name = NameOf(child);
            if (name == QLatin1String("li")) {
                Paragraph(child);
            } else if (name == QLatin1String("ul") || name == QLatin1String("ol")) {
                List(child, depth + 1);
            } else if (name == QLatin1String("p")) {
                Paragraph(child);
                ++m_line;
            }
            ++m_line;
        }
    }

    // Rows directly in the table and in its row groups.
    void Table(const xmlNode* table, int depth) {
        if (depth > kMaxHtmlPasteDepth) return;
        for (const xmlNode* child = table->children; child; child = child->next) {
            if (!IsElement(child)) continue;
            const QString name = NameOf(child);
            if (name == QLatin1String("tr")) {
                Row(child, depth);
            } else if (name == QLatin1String("thead") || name == QLatin1String("tbody") ||
                       name == QLatin1String("tfoot")) {
                for (const xmlNode* row = child->children; row; row = row->next)
                    if (IsElement(row) && NameOf(row) == QLatin1String("tr")) Row(row, depth);
            }
        }
    }

    void Row(const xmlNode* row, int depth) {
        for (const xmlNode* cell = row->children; cell; cell = cell->next)
            if (IsElement(cell)) Cell(cell, depth);
        ++m_line;
    }

    // Moves the counter on after each element child, whatever its name. A cell with no elements
    // and only blank text adds nothing and keeps the counter where it is.
    void Cell(const xmlNode* cell, int depth) {
        bool anyElement = false;
        for (const xmlNode* child = cell->children; child; child = child->next) {
            if (!IsElement(child)) continue;
            anyElement = true;
            const QString name = NameOf(child);
            if (name == QLatin1String("p")) Paragraph(child);
            else if (name == QLatin1String("table")) Table(child, depth + 1);
            ++m_line;
        }
        // A cell of plain text (as browsers copy tables) is one run.
        if (!anyElement) {
            const QString text = PlainTextOf(cell).trimmed();
            if (!text.isEmpty()) {
                AddDefaultText(text);
                ++m_line;
            }
        }
    }

    HtmlStyleDefaults& m_defaults;
    HtmlLines& m_lines;
    // Number of the line that the next run joins. It only grows, and every method shares it, so a
    // method must leave it on the line where the following content should start.
    int m_line = 0;
};

// A document that loads no resource its HTML names (images, style sheets).
class InertDocument final : public QTextDocument {
protected:
    // setHtml can ask for resources through this hook, and the base class may read them from disk;
    // an invalid variant means there is nothing to use.
    QVariant loadResource(int /*type*/, const QUrl& /*name*/) override { return {}; }
};

}  // namespace

// Converts points to units of 0.75 pt: "12pt" gives 16, "10.5pt" gives 14, and the keyword
// "medium" gives 13.5 / 0.75 = 18. A value that matches neither form, or whose number does not
// parse, gives back current.
float HtmlSizeOf(const QString& value, float current) {
    if (value.endsWith(QLatin1String("pt"))) {
        QString number = value;
        number.remove(QLatin1String("pt"));
        bool ok = false;
        const float points = number.toFloat(&ok);
        return ok ? points / 0.75f : current;
    }
    struct Keyword {
        const char* name;
        float points;
    };
    static const Keyword keywords[] = {{"xx-small", 7.5f}, {"x-small", 10.0f}, {"small", 10.5f}, {"medium", 13.5f},
                                       {"large", 18.0f},   {"x-large", 24.0f}, {"xx-large", 36.0f}};
    for (const Keyword& keyword : keywords)
        if (value == QLatin1String(keyword.name)) return keyword.points / 0.75f;
    return current;
}

namespace {

// The deepest element nesting of a parsed document, walked without
// recursion.
int DepthOf(xmlDoc* doc) {
    int deepest = 0;
    int depth = 0;
    // libxml2 lays out the leading fields of xmlDoc and xmlNode alike, so the document can serve
    // as the root node, and the climb below stops when it gets back to it.
    const xmlNode* root = reinterpret_cast<xmlNode*>(doc);
    const xmlNode* node = root->children;
    if (node) depth = 1;
    while (node) {
        // Text nodes are walked but not counted. A lone p element measures 3, because the parser
        // supplies html and body around it.
        if (IsElement(node) && depth > deepest) deepest = depth;
        if (node->children) {
            node = node->children;
            ++depth;
            continue;
        }
        while (node && !node->next) {
            node = node->parent;
            --depth;
            if (node == root) node = nullptr;
        }
        if (node) node = node->next;
    }
    return deepest;
}

}  // namespace

// -1 means there is no tree to measure, as for empty or oversized input.
int HtmlNestingDepth(const QByteArray& html) {
    DocPtr doc = ParseHtml(html);
    return doc ? DepthOf(doc.get()) : -1;
}

HtmlWalk WalkPastedHtml(const QByteArray& html, const HtmlStyleDefaults& defaults) {
    HtmlWalk walk;
    walk.defaults = defaults;
    // Checked here as well as in ParseHtml, whose null would not tell oversized input from empty.
    // Oversized input sets refused; empty input leaves both refused and parsed unset.
    if (static_cast<size_t>(html.size()) > kMaxHtmlPasteBytes) {
        walk.refused = true;
        return walk;
    }
    DocPtr doc = ParseHtml(html);
    // Has to come before the walk, since List and Table recurse with the nesting; DepthOf itself
    // does not recurse.
    if (doc && DepthOf(doc.get()) > kMaxHtmlPasteDepth) {
        walk.refused = true;
        return walk;
    }
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root) return walk;
    for (const xmlNode* child = root->children; child; child = child->next) {
        if (!IsElement(child) || NameOf(child) != QLatin1String("body")) continue;
        // Set once a body is found, even if the walk then adds no line, so a caller has to look at
        // the lines too.
        walk.parsed = true;
        // Changes the copy in the result, not the caller's defaults, and must run before the
        // Walker, which reads its starting style from there. The null targets mean that a colour
        // or italic on the body is ignored.
        ApplyStyle(AttributeOf(child, "style"),
                   StyleTarget{&walk.defaults.family, &walk.defaults.size, &walk.defaults.weight, nullptr, nullptr});
        Walker(walk.defaults, walk.lines).Block(child);
        break;
    }
    return walk;
}

// QTextDocument writes its content back as paragraphs, lists and tables with inline-styled spans,
// the kind of structure the Walker looks for.
QString NormalisePastedHtml(const QString& html) {
    InertDocument document;
    document.setHtml(html);
    return document.toHtml();
}
