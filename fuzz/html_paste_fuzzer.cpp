// Fuzz target of the HTML paste's walk: the bytes are read as the
// clipboard's HTML (libxml2's parser without network) and walked into
// styled runs on numbered lines, as a paste lays them out.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "pageobj/paste/HtmlPasteWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray html(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    HtmlStyleDefaults defaults;
    defaults.family = QStringLiteral("Sans");
    const HtmlWalk walk = WalkPastedHtml(html, defaults);
    size_t characters = 0;
    for (const auto& [number, runs] : walk.lines)
        for (const HtmlTextRun& run : runs) characters += static_cast<size_t>(run.text.size());
    return characters > size * 8 ? 1 : 0;
}
