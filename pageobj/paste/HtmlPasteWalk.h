// The HTML of a paste as styled runs on numbered lines, widget-free.
//
// The markup is read by libxml2's HTML parser without network, without
// error output and without anything it names being fetched or run
// (scripts, style sheets, images and frames are markup only). The walk
// follows the rich-text editor's HTML (Qt's toHtml): the body's style sets
// the paste's defaults (family, size, weight), paragraphs, "pre", lists
// and table cells give lines, spans and anchors' spans give styled runs,
// and a span's line breaks start new lines. Sizes are in units of 0.75
// point. Input above kMaxHtmlPasteBytes or nested deeper than
// kMaxHtmlPasteDepth is refused (the plain text is pasted instead).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include <QByteArray>
#include <QString>

inline constexpr size_t kMaxHtmlPasteBytes = 16u * 1024u * 1024u;
inline constexpr int kMaxHtmlPasteDepth = 256;

// What a run starts from.
struct HtmlStyleDefaults {
    QString family;
    float size = 14.0f;  // units of 0.75 point
    uint32_t color = 0;  // 0xRRGGBB
    int weight = 400;
};

struct HtmlTextRun {
    uint32_t color = 0;
    float size = 14.0f;
    QString family;  // a name or a comma-separated list of names
    int weight = 400;
    QString text;
    bool italic = false;
};

// Line number (gaps take no room) to the line's runs in document order.
using HtmlLines = std::map<int, std::vector<HtmlTextRun>>;

struct HtmlWalk {
    // The markup was read and held a body.
    bool parsed = false;
    // Refused for its size or depth.
    bool refused = false;
    // The defaults after the body's style.
    HtmlStyleDefaults defaults;
    HtmlLines lines;
};

// Reads and walks UTF-8 HTML, starting from defaults.
HtmlWalk WalkPastedHtml(const QByteArray& html, const HtmlStyleDefaults& defaults);

// The deepest element nesting of the markup; -1 when it does not parse.
int HtmlNestingDepth(const QByteArray& html);

// A CSS size value in units of 0.75 point: "12pt" (16), the keywords
// "xx-small" to "xx-large"; current for any other (pixels, em, percent).
float HtmlSizeOf(const QString& value, float current);

// The HTML as the rich-text editor writes it back (Qt's toHtml), read
// without loading any resource it names.
QString NormalisePastedHtml(const QString& html);
