// Packages and files for the sealing tests: generated A4 packages of n pages
// (one small path per page), scratch folders with private modes, and file
// comparisons. Header-only.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/OfdFixture.h"
#include "support/ZipFixture.h"

namespace sealtest {

// An OFD package of pageCount A4 pages (page IDs 1, 3, 5, ..., each page a
// layer and a grey square), without signatures.
inline std::string PagesPackage(int pageCount) {
    const std::string ns = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";
    std::string pages;
    std::vector<XK::test::PartText> parts;
    uint32_t id = 1;
    for (int i = 0; i < pageCount; ++i) {
        const uint32_t pageId = id++;
        const uint32_t layer = id++;
        pages += "<ofd:Page ID=\"" + std::to_string(pageId) + "\" BaseLoc=\"Pages/Page_" + std::to_string(i) +
                 "/Content.xml\"/>";
        parts.push_back({"Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page " + ns +
                             "><ofd:Content><ofd:Layer ID=\"" + std::to_string(layer) +
                             "\"><ofd:PathObject ID=\"" + std::to_string(id++) +
                             "\" Boundary=\"20 20 30 30\" Fill=\"true\"><ofd:FillColor Value=\"128 128 128\"/>"
                             "<ofd:AbbreviatedData>M 0 0 L 30 0 L 30 30 L 0 30 C</ofd:AbbreviatedData>"
                             "</ofd:PathObject></ofd:Layer></ofd:Content></ofd:Page>"});
    }
    const std::string document = XK::test::DocumentXml(
        "<ofd:MaxUnitID>" + std::to_string(id) +
            "</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea>",
        pages);
    parts.insert(parts.begin(), {"Doc_0/Document.xml", document});
    parts.insert(parts.begin(), {"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})});
    return XK::test::MakePackage(parts);
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The names in a folder, sorted.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline mode_t FileMode(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

}  // namespace sealtest
