// Generated OFD packages of plain text for the find tests and benchmarks:
// one document of A4 pages, each line of a page one text object (a Latin
// and CJK font of the installed catalogue, 4.2 mm glyphs), written to a
// package in memory. Header-only.
#pragma once

#include <string>
#include <vector>

#include "ofd/package/CFileStream.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/ZipArchive.h"

namespace XK::test {

// The lines of each page, UTF-8.
using PageLines = std::vector<std::vector<std::string>>;

inline std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// The number of characters (code points) of UTF-8 text.
inline int CodePointCount(const std::string& text) {
    int count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

// What every page has beyond its lines: the Area's Rotate (degrees, none
// when 0), raw XML of further objects of the layer (IDs from 900 on are
// free), the page size.
struct TextPackageExtras {
    int rotate = 0;
    std::string objects;
    std::string physicalBox = "0 0 210 297";
    // Raw XML after the document's Pages ("<ofd:Permissions>...").
    std::string documentTail;
    // The one font of the text.
    std::string fontName = "Noto Serif CJK SC";
    // Pages without Content (their lines and objects left out).
    bool noContent = false;
};

// The package bytes; empty when the zip writer fails.
inline std::string MakeTextPackage(const PageLines& pages, const TextPackageExtras& extras = {}) {
    static const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    static const std::string ns = "http://www.ofdspec.org/2016";
    CStreamRef out = CreateNamedMemoryStreamShared(L"text.ofd");
    ZipWriterHandle* zip = ZipCreateArchive(out.Get());
    if (!zip) return {};
    auto add = [zip](const std::wstring& name, const std::string& bytes) {
        CStreamRef part = CreateMemoryStreamCopy(bytes.data(), bytes.size());
        ZipAddEntry(zip, part.Get(), name, kZipMethodDefault);
    };
    add(L"OFD.xml", head + "<ofd:OFD xmlns:ofd=\"" + ns +
                        "\" Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocInfo><ofd:DocID>find</ofd:DocID>"
                        "</ofd:DocInfo><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>");
    add(L"Doc_0/PublicRes.xml", head + "<ofd:Res xmlns:ofd=\"" + ns +
                                    "\" BaseLoc=\"Res\"><ofd:Fonts><ofd:Font ID=\"2\" FontName=\"" + extras.fontName +
                                    "\"/></ofd:Fonts></ofd:Res>");
    std::string list;
    for (size_t i = 0; i < pages.size(); ++i)
        list += "<ofd:Page ID=\"" + std::to_string(10 + i) + "\" BaseLoc=\"Pages/Page_" + std::to_string(i) +
                "/Content.xml\"/>";
    add(L"Doc_0/Document.xml",
        head + "<ofd:Document xmlns:ofd=\"" + ns + "\"><ofd:CommonData><ofd:MaxUnitID>" +
            std::to_string(1000000 + 1000 * pages.size()) +
            "</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>" + extras.physicalBox + "</ofd:PhysicalBox></ofd:PageArea>"
            "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes></ofd:CommonData><ofd:Pages>" +
            list + "</ofd:Pages>" + extras.documentTail + "</ofd:Document>");
    int id = 1000000;
    for (size_t i = 0; i < pages.size(); ++i) {
        std::string objects;
        for (size_t line = 0; line < pages[i].size(); ++line) {
            const std::string& text = pages[i][line];
            const int count = CodePointCount(text);
            const std::string y = std::to_string(20 + static_cast<int>(line) * 6);
            const std::string delta = count > 1 ? " DeltaX=\"g " + std::to_string(count - 1) + " 4.2\"" : "";
            objects += "<ofd:TextObject ID=\"" + std::to_string(id++) + "\" Boundary=\"10 " + y +
                       " 190 6\" Font=\"2\" Size=\"4.2\"><ofd:TextCode X=\"0\" Y=\"4.5\"" + delta + ">" +
                       XmlEscaped(text) + "</ofd:TextCode></ofd:TextObject>";
        }
        add(L"Doc_0/Pages/Page_" + std::to_wstring(i) + L"/Content.xml",
            head + "<ofd:Page xmlns:ofd=\"" + ns +
                "\"><ofd:Area><ofd:PhysicalBox>" + extras.physicalBox + "</ofd:PhysicalBox>" +
                (extras.rotate ? "<ofd:Rotate>" + std::to_string(extras.rotate) + "</ofd:Rotate>" : std::string()) +
                "</ofd:Area>" +
                (extras.noContent ? std::string()
                                  : "<ofd:Content><ofd:Layer ID=\"" + std::to_string(id++) + "\">" + objects +
                                        extras.objects + "</ofd:Layer></ofd:Content>") +
                "</ofd:Page>");
    }
    if (!ZipCommit(zip)) return {};
    std::string bytes(static_cast<size_t>(out->GetSize()), '\0');
    if (!bytes.empty() && !out->ReadBlock(bytes.data(), 0, bytes.size())) return {};
    return bytes;
}

}  // namespace XK::test
