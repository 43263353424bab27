// kr_convert: runs one conversion from the command line, for tests and
// benchmarks (not installed).
//
//   kr_convert --type N [--first F] [--last L] [--skip BITS] [--no-embed] [--document] INPUT OUTPUT
//
// --no-embed clears EmbedFonts (type 7 then names installed fonts without
// their programs). --document opens INPUT as an OFD package and converts its first document
// with ConvertDocument; otherwise ConvertFile converts INPUT. Exit codes: 0
// converted, 1 no converter for the type, 2 the conversion failed, 64 a bad
// command line.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ofd/convert/ConvertEntry.h"
#include "ofd/convert/ConvertOptions.h"
#include "ofd/convert/ConverterTable.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/Library.h"
#include "ofd/package/TextEncoding.h"

namespace {

std::optional<long long> Number(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

int Usage() {
    std::fputs("usage: kr_convert --type N [--first F] [--last L] [--skip BITS] [--no-embed] [--document] INPUT OUTPUT\n",
               stderr);
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    XK::ConvertOptions options;
    std::optional<long long> type;
    bool document = false;
    std::string input, output;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> std::optional<long long> {
            return i + 1 < argc ? Number(argv[++i]) : std::nullopt;
        };
        if (arg == "--type") {
            type = value();
            if (!type) return Usage();
        } else if (arg == "--first" || arg == "--last" || arg == "--skip") {
            const std::optional<long long> n = value();
            if (!n || *n < INT32_MIN || *n > INT32_MAX) return Usage();
            if (arg == "--first") options.FirstPage = static_cast<int32_t>(*n);
            if (arg == "--last") options.LastPage = static_cast<int32_t>(*n);
            if (arg == "--skip") options.SetSkipFlags(static_cast<uint32_t>(*n));
        } else if (arg == "--no-embed") {
            options.EmbedFonts = 0;
        } else if (arg == "--document") {
            document = true;
        } else if (input.empty()) {
            input = argv[i];
        } else if (output.empty()) {
            output = argv[i];
        } else {
            return Usage();
        }
    }
    if (!type || *type < INT32_MIN || *type > INT32_MAX || input.empty() || output.empty()) return Usage();
    options.Type = static_cast<int32_t>(*type);
    // Asked before the library starts: an empty slot answers at once.
    if (!XK::HasConverter(options.Type)) {
        std::fprintf(stderr, "no converter for type %d\n", options.Type);
        return 1;
    }
    if (!XK::InitLibrary()) {
        std::fprintf(stderr, "the OFD library did not start: %s\n", XK::GetLibraryStartError().c_str());
        return 2;
    }
    bool converted = false;
    if (document) {
        std::unique_ptr<XK::CParser> parser(XK::CreateParser(XK::Utf8ToWide(input)));
        XK::CDocument* doc = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
        converted = doc && XK::ConvertDocument(doc, XK::Utf8ToWide(output), &options);
    } else {
        converted = XK::ConvertFile(XK::Utf8ToWide(input), XK::Utf8ToWide(output), &options);
    }
    XK::DestroyLibrary();
    if (!converted) {
        std::fprintf(stderr, "conversion of type %d failed\n", options.Type);
        return 2;
    }
    return 0;
}
