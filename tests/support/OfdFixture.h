// OFD package fixtures for tests: packages built from (name, text) lists or
// from a text tree under tests/data/ofd/<case>/, zipped with libzip directly
// (see ZipFixture.h), opened through the parser, and read back entry by entry.
// Header-only.
//
//     std::string zip = test::MakePackage({{"OFD.xml", test::OfdXml({"Doc_0/Document.xml"})},
//                                          {"Doc_0/Document.xml", test::DocumentXml(...)}});
//     std::unique_ptr<CParser> parser = test::OpenPackage(zip);
#pragma once

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/package/IFileStream.h"
#include "support/ZipFixture.h"

namespace XK::test {

// A copy of a corpus file that the test may save over: the corpus files are
// read-only, a copy keeps their mode, and a save never replaces a
// write-protected file.
inline void CopyForSaving(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(target, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

struct PartText {
    std::string name;
    std::string text;
};

// A zip of the parts in this order (deflated, fixed timestamps); empty when
// libzip fails.
inline std::string MakePackage(const std::vector<PartText>& parts) {
    std::vector<FixtureEntry> entries;
    entries.reserve(parts.size());
    for (const PartText& part : parts) {
        FixtureEntry entry;
        entry.name = part.name;
        entry.data = part.text;
        entry.method = ZIP_CM_DEFLATE;
        entries.push_back(std::move(entry));
    }
    return MakeZip(entries);
}

// The files under tests/data/ofd/<caseName>/ as parts named by their relative
// paths ('/' separated), in name order.
inline std::vector<PartText> ReadFixtureTree(const std::string& caseName) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(KR_SOURCE_DIR) / "tests" / "data" / "ofd" / caseName;
    std::vector<PartText> parts;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        parts.push_back({fs::relative(it->path(), root).generic_string(), text.str()});
    }
    std::sort(parts.begin(), parts.end(),
              [](const PartText& a, const PartText& b) { return a.name < b.name; });
    return parts;
}

inline std::string ZipFixtureTree(const std::string& caseName) {
    return MakePackage(ReadFixtureTree(caseName));
}

// A parser over a copy of the bytes; null when the package does not open.
inline std::unique_ptr<CParser> OpenPackage(const std::string& bytes) {
    CStreamRef stream = CreateMemoryStreamCopy(bytes.data(), bytes.size());
    return std::unique_ptr<CParser>(CreateParserFromStream(stream.Detach()));
}

// OFD.xml with one DocBody per DocRoot text.
inline std::string OfdXml(const std::vector<std::string>& docRoots,
                          const std::string& version = "1.0") {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\" DocType=\"OFD\" Version=\"" +
        version + "\">";
    for (const std::string& root : docRoots)
        text += "<ofd:DocBody><ofd:DocInfo><ofd:DocID>0123456789abcdef0123456789abcdef</ofd:DocID>"
                "</ofd:DocInfo><ofd:DocRoot>" +
                root + "</ofd:DocRoot></ofd:DocBody>";
    return text + "</ofd:OFD>";
}

// Document.xml with the given CommonData content, Pages content and further
// root children (all XML text in the "ofd" prefix).
inline std::string DocumentXml(const std::string& commonData, const std::string& pages,
                               const std::string& rest = {}) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ofd:Document xmlns:ofd=\"http://www.ofdspec.org/2016\">"
           "<ofd:CommonData>" +
           commonData + "</ofd:CommonData>" + (pages.empty() ? "" : "<ofd:Pages>" + pages + "</ofd:Pages>") +
           rest + "</ofd:Document>";
}

// A minimal page content part.
inline std::string PageXml() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Content/></ofd:Page>";
}

// The names of the zip's entries in stored order.
inline std::vector<std::string> EntryNames(const std::string& zipBytes) {
    std::vector<std::string> names;
    for (const CentralRecord& record : ListCentral(zipBytes)) names.push_back(record.name);
    return names;
}

inline bool HasEntry(const std::string& zipBytes, const std::string& name) {
    std::vector<std::string> names = EntryNames(zipBytes);
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The uncompressed bytes of an entry; "<missing>" when it is not there.
inline std::string ReadEntry(const std::string& zipBytes, const std::string& name) {
    std::string result = "<missing>";
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        return result;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, name.c_str(), 0, &st) == 0) {
        if (zip_file_t* file = zip_fopen(archive, name.c_str(), 0)) {
            std::string data(static_cast<size_t>(st.size), '\0');
            if (zip_fread(file, data.data(), st.size) == static_cast<zip_int64_t>(st.size))
                result = std::move(data);
            zip_fclose(file);
        }
    }
    zip_discard(archive);  // frees the source too
    zip_error_fini(&error);
    return result;
}

// The bytes of a stream (from offset 0).
inline std::string StreamBytes(IFileStream* stream) {
    std::string out;
    if (!stream || !ReadWholeStream(stream, out)) return "<unreadable>";
    return out;
}

}  // namespace XK::test
