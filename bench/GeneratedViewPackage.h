// The generated documents of the view benchmarks: an A4 package of n pages,
// each with 40 lines of CJK and Latin text, 20 filled paths and one shared
// 300 x 300 JPEG, in memory.
#pragma once

#include <string>

#include <QBuffer>
#include <QImage>

#include "ofd/package/CFileStream.h"
#include "ofd/package/ZipArchive.h"

inline const char kViewBenchNs[] = "http://www.ofdspec.org/2016";
inline const std::string kViewBenchHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

inline void AddViewBenchPart(XK::ZipWriterHandle* zip, const std::wstring& name, const std::string& bytes) {
    XK::CStreamRef part = XK::CreateMemoryStreamCopy(bytes.data(), bytes.size());
    XK::ZipAddEntry(zip, part.Get(), name, XK::kZipMethodDefault);
}

inline std::string ViewBenchJpegBytes() {
    QImage image(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes.toStdString();
}

inline XK::CStreamRef MakeViewBenchPackage(int pageCount) {
    XK::CStreamRef out = XK::CreateNamedMemoryStreamShared(L"view.ofd");
    XK::ZipWriterHandle* zip = XK::ZipCreateArchive(out.Get());
    AddViewBenchPart(zip, L"OFD.xml",
        kViewBenchHead + "<ofd:OFD xmlns:ofd=\"" + kViewBenchNs +
            "\" Version=\"1.0\" DocType=\"OFD\"><ofd:DocBody><ofd:DocRoot>Doc_0/Document.xml"
            "</ofd:DocRoot></ofd:DocBody></ofd:OFD>");
    AddViewBenchPart(zip, L"Doc_0/PublicRes.xml",
        kViewBenchHead + "<ofd:Res xmlns:ofd=\"" + kViewBenchNs +
            "\" BaseLoc=\"Res\"><ofd:Fonts><ofd:Font ID=\"2\" FontName=\"Noto Serif CJK SC\"/></ofd:Fonts>"
            "</ofd:Res>");
    AddViewBenchPart(zip, L"Doc_0/DocumentRes.xml",
        kViewBenchHead + "<ofd:Res xmlns:ofd=\"" + kViewBenchNs +
            "\" BaseLoc=\"Res\"><ofd:MultiMedias><ofd:MultiMedia ID=\"3\" Type=\"Image\" Format=\"JPEG\">"
            "<ofd:MediaFile>image.jpg</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias></ofd:Res>");
    AddViewBenchPart(zip, L"Doc_0/Res/image.jpg", ViewBenchJpegBytes());
    std::string pages;
    for (int i = 0; i < pageCount; ++i)
        pages += "<ofd:Page ID=\"" + std::to_string(10 + i) + "\" BaseLoc=\"Pages/Page_" + std::to_string(i) +
                 "/Content.xml\"/>";
    AddViewBenchPart(zip, L"Doc_0/Document.xml",
        kViewBenchHead + "<ofd:Document xmlns:ofd=\"" + kViewBenchNs + "\"><ofd:CommonData><ofd:MaxUnitID>" +
            std::to_string(pageCount + 1000) +
            "</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea>"
            "<ofd:PublicRes>PublicRes.xml</ofd:PublicRes><ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>"
            "</ofd:CommonData><ofd:Pages>" + pages + "</ofd:Pages></ofd:Document>");
    std::string objects;
    int id = 1000000;
    for (int line = 0; line < 40; ++line) {
        const std::string y = std::to_string(20 + line * 6.5);
        objects += "<ofd:TextObject ID=\"" + std::to_string(id++) + "\" Boundary=\"15 " + y +
                   " 180 6\" Font=\"2\" Size=\"4.2\"><ofd:TextCode X=\"0\" Y=\"4.5\" DeltaX=\"g 29 4.2\">"
                   "电子公文阅读 Kelvane Reader scrolls 第" + std::to_string(line) + "行 text</ofd:TextCode></ofd:TextObject>";
    }
    for (int p = 0; p < 20; ++p) {
        objects += "<ofd:PathObject ID=\"" + std::to_string(id++) + "\" Boundary=\"" + std::to_string(10 + p * 9) +
                   " 280 8 8\" Stroke=\"true\" Fill=\"true\"><ofd:FillColor Value=\"200 60 60\"/>"
                   "<ofd:AbbreviatedData>M 0 0 L 8 0 L 8 8 L 0 8 C</ofd:AbbreviatedData></ofd:PathObject>";
    }
    objects += "<ofd:ImageObject ID=\"" + std::to_string(id++) +
               "\" Boundary=\"140 200 50 50\" CTM=\"50 0 0 50 0 0\" ResourceID=\"3\"/>";
    for (int i = 0; i < pageCount; ++i)
        AddViewBenchPart(zip, L"Doc_0/Pages/Page_" + std::to_wstring(i) + L"/Content.xml",
            kViewBenchHead + "<ofd:Page xmlns:ofd=\"" + kViewBenchNs + "\"><ofd:Area><ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox>"
                    "</ofd:Area><ofd:Content><ofd:Layer ID=\"5\">" + objects + "</ofd:Layer></ofd:Content></ofd:Page>");
    XK::ZipCommit(zip);
    return out;
}

