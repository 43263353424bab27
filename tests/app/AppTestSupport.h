// Helpers of the application tests: OFD packages written to files, page
// drawers that stand in for the render engine, a page text source with
// fixed texts, and PNG read-back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <tiffio.h>

#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>
#include <QSize>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>

#include "app/IPageTextSource.h"
#include "app/RenderPageToBitmap.h"
#include "ofd/page/CPage.h"
#include "support/OfdFixture.h"

namespace apptest {

// One page of a test package: its PhysicalBox text and Rotate (none when
// empty).
struct TestPage {
    std::string box = "0 0 210 297";
    std::string rotate;
};

// The parts of a one-document package with these pages.
inline std::vector<XK::test::PartText> PackageParts(const std::vector<TestPage>& pages) {
    std::string pageList;
    std::vector<XK::test::PartText> parts;
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string n = std::to_string(i);
        pageList += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"Pages/Page_" + n +
                    "/Content.xml\"/>";
        std::string area = "<ofd:Area><ofd:PhysicalBox>" + pages[i].box + "</ofd:PhysicalBox>";
        if (!pages[i].rotate.empty()) area += "<ofd:Rotate>" + pages[i].rotate + "</ofd:Rotate>";
        area += "</ofd:Area>";
        parts.push_back({"Doc_0/Pages/Page_" + n + "/Content.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\">" +
                             area + "<ofd:Content/></ofd:Page>"});
    }
    parts.insert(parts.begin(),
                 {{"OFD.xml", XK::test::OfdXml({"Doc_0/Document.xml"})},
                  {"Doc_0/Document.xml",
                   XK::test::DocumentXml("<ofd:MaxUnitID>100</ofd:MaxUnitID><ofd:PageArea>"
                                         "<ofd:PhysicalBox>0 0 210 297</ofd:PhysicalBox></ofd:PageArea>",
                                         pageList)}});
    return parts;
}

inline bool WriteFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    return file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
           static_cast<qint64>(bytes.size());
}

// Writes a package with these pages to path; fails the test when it cannot.
inline void WritePackage(const QString& path, const std::vector<TestPage>& pages) {
    const std::string zip = XK::test::MakePackage(PackageParts(pages));
    ASSERT_FALSE(zip.empty());
    ASSERT_TRUE(WriteFile(path, zip));
}

// The colour the test drawers give the page area of page i.
inline uint32_t PageColor(int pageIndex) {
    return 0xFF000000u | (static_cast<uint32_t>(pageIndex + 1) * 0x203040u & 0xFFFFFFu);
}
inline constexpr uint32_t kCornerColor = 0xFFFF0000u;

// Fills the page area with PageColor and marks the page's top-left corner
// (where the display matrix puts it) with a 3 x 3 block of kCornerColor.
inline bool FillPageDrawer(XK::CFX_DIBitmap& bitmap, const PageDrawJob& job) {
    for (int y = job.clip.top; y < job.clip.bottom; ++y)
        for (int x = job.clip.left; x < job.clip.right; ++x) bitmap.SetPixel(x, y, PageColor(job.pageIndex));
    float cx = job.pageBox.left, cy = job.pageBox.top;
    job.matrix.TransformPoint(cx, cy);
    const int px = std::clamp(static_cast<int>(std::floor(cx)), job.clip.left + 1, job.clip.right - 2);
    const int py = std::clamp(static_cast<int>(std::floor(cy)), job.clip.top + 1, job.clip.bottom - 2);
    for (int y = py - 1; y <= py + 1; ++y)
        for (int x = px - 1; x <= px + 1; ++x) bitmap.SetPixel(x, y, kCornerColor);
    return true;
}

// FillPageDrawer, except that the second page (index 1) cannot be drawn.
inline bool SecondPageFailsDrawer(XK::CFX_DIBitmap& bitmap, const PageDrawJob& job) {
    return job.pageIndex != 1 && FillPageDrawer(bitmap, job);
}

// A drawer whose pixels depend on the page's content: rows coloured from a
// hash of the page part as the document holds it.
inline bool ContentHashDrawer(XK::CFX_DIBitmap& bitmap, const PageDrawJob& job) {
    const std::string xml = job.page->GetContentXml();
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : xml) hash = (hash ^ c) * 1099511628211ull;
    for (int y = job.clip.top; y < job.clip.bottom; ++y) {
        const uint32_t color = 0xFF000000u | static_cast<uint32_t>((hash >> (y % 40)) & 0xFFFFFF);
        for (int x = job.clip.left; x < job.clip.right; ++x) bitmap.SetPixel(x, y, color);
    }
    return !xml.empty();
}

// Fixed page texts; pages not listed have none; failPage cannot be read.
class CMapTextSource : public IPageTextSource {
public:
    std::map<int, std::wstring> texts;
    int failPage = -1;

    bool GetPageText(XK::CDocument*, int pageIndex, std::wstring& text) override {
        if (pageIndex == failPage) return false;
        const auto found = texts.find(pageIndex);
        text = found == texts.end() ? std::wstring() : found->second;
        return true;
    }
};

// The file names of a folder, sorted.
inline QStringList FileNames(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The pixel size of an image file: libtiff for TIFF (Qt has no TIFF reader
// here), Qt's readers for the rest; invalid when it cannot be read.
inline QSize ImageFileSize(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != "tif" && suffix != "tiff") return QImageReader(path).size();
    TIFF* tiff = TIFFOpen(path.toUtf8().constData(), "r");
    if (!tiff) return {};
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFClose(tiff);
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

}  // namespace apptest
