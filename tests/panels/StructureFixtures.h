// Packages for the document-structure panels (layers, versions, semantic
// index), built in memory as text parts and written to a folder for the
// window to open as a user does.
#pragma once

#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QString>

#include "support/OfdFixture.h"

namespace apptest {

// The bytes written to the folder's file of that name; its path, or empty
// when it cannot be written.
inline QString WriteFixtureFile(const QDir& folder, const QString& name, const std::string& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) return {};
    return path;
}

// A page part: its layers (Type attribute values, "" for none), each with
// one filled rectangle, and its template references (ZOrder values, ""
// for none, naming template page 2).
inline std::string LayeredPageXml(const std::vector<std::string>& layerTypes,
                                  const std::vector<std::string>& templateOrders, int firstId) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">";
    for (const std::string& order : templateOrders)
        text += "<ofd:Template TemplateID=\"2\"" + (order.empty() ? std::string() : " ZOrder=\"" + order + "\"") + "/>";
    if (!layerTypes.empty()) {
        text += "<ofd:Content>";
        int id = firstId;
        for (const std::string& type : layerTypes) {
            text += "<ofd:Layer ID=\"" + std::to_string(id++) + "\"" +
                    (type.empty() ? std::string() : " Type=\"" + type + "\"") + ">";
            text += "<ofd:PathObject ID=\"" + std::to_string(id++) +
                    "\" Boundary=\"20 20 50 30\" Fill=\"true\" Stroke=\"false\">"
                    "<ofd:FillColor Value=\"0 0 255\"/><ofd:AbbreviatedData>M 0 0 L 50 0 L 50 30 L 0 30 C"
                    "</ofd:AbbreviatedData></ofd:PathObject></ofd:Layer>";
        }
        text += "</ofd:Content>";
    }
    return text + "</ofd:Page>";
}

// A document of pages: each page's part is made by pagePart(index, first
// free ID); template page 2 draws one rectangle.
template <typename PagePart>
std::string PagesPackage(int pageCount, PagePart pagePart) {
    std::vector<XK::test::PartText> parts;
    std::string pages;
    int nextId = 1000;
    for (int i = 0; i < pageCount; ++i) {
        const int pageId = nextId++;
        pages += "<ofd:Page ID=\"" + std::to_string(pageId) + "\" BaseLoc=\"Pages/Page_" + std::to_string(i) +
                 "/Content.xml\"/>";
        parts.push_back({"Doc_0/Pages/Page_" + std::to_string(i) + "/Content.xml", pagePart(i, nextId)});
        nextId += 10;
    }
    const std::string common =
        "<ofd:MaxUnitID>" + std::to_string(nextId) +
        "</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea>"
        "<ofd:TemplatePage ID=\"2\" BaseLoc=\"Tpls/Tpl_0/Content.xml\"/>";
    parts.insert(parts.begin(), {"Doc_0/Document.xml", XK::test::DocumentXml(common, pages)});
    parts.insert(parts.begin(), {"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})});
    parts.push_back({"Doc_0/Tpls/Tpl_0/Content.xml", LayeredPageXml({""}, {}, 3)});
    return XK::test::MakePackage(parts);
}

// Pages with a body and a background layer and one background template.
inline std::string LayeredPackage(int pageCount) {
    return PagesPackage(pageCount, [](int, int firstId) {
        return LayeredPageXml({"Body", "Background"}, {"Background"}, firstId);
    });
}

}  // namespace apptest
