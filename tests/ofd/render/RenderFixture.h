// Fixtures of the render tests: the image files of ImageFiles.h, OFD packages
// built from page texts with their resources and media files, and a render
// helper that draws a page into a white bitmap and checks that the device's
// clip and group stack is balanced afterwards. Header-only.
#pragma once

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CPage.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/RenderDevice.h"
#include "ofd/render/CRipContext.h"
#include "ofd/render/IRipEngine.h"
#include "ofd/render/RipOptions.h"
#include "support/OfdFixture.h"
#include "tests/ofd/render/ImageFiles.h"

namespace XK::test {

// Goes into the root tag of the page and resource parts. The nested pieces built by Layer and
// Content use the ofd prefix without declaring it, so they only parse inside such a root.
inline constexpr const char* kNs = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// ---- pixels ---------------------------------------------------------------------

// Whether two straight ARGB colours differ by at most tolerance per channel.
inline bool Near(uint32_t a, uint32_t b, int tolerance = 2) {
    // Shifts 0, 8, 16 and 24 cover all four channels, alpha included. The casts to int come before
    // the subtraction because an unsigned difference would wrap: 0x7F against 0x80 has to give -1,
    // which passes at tolerance 2.
    for (int shift = 0; shift < 32; shift += 8) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

inline std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// A macro, so that a failure is reported at the test's own line. The pixel is read once, but want,
// x and y are evaluated again for the failure message, so pass expressions without side effects.
// The fully qualified names let it expand in any namespace.
#define EXPECT_PIXEL(bitmap, x, y, want)                                                               \
    do {                                                                                               \
        uint32_t got_ = (bitmap).GetPixel((x), (y));                                                   \
        EXPECT_TRUE(::XK::test::Near(got_, (want))) << "pixel (" << (x) << ", " << (y) << ") is "      \
                                                    << ::XK::test::Hex(got_) << ", want "             \
                                                    << ::XK::test::Hex(want);                         \
    } while (0)

// ---- packages -------------------------------------------------------------------------

// A document: pages (page part inner XML: Area, Template, Content ...),
// template pages (ID, ZOrder text, part inner XML), the DocumentRes part's
// inner XML (BaseLoc "Res") and files under Doc_0/Res/.
struct DocSpec {
    // With the identity matrix this area covers exactly the default 64 x 64 bitmap. An empty
    // string leaves the PageArea element out of the document.
    std::string pageArea = "<ofd:PhysicalBox>0 0 64 64</ofd:PhysicalBox>";
    std::vector<std::string> pages;
    struct Template {
        uint32_t id;
        std::string zOrder;
        std::string inner;
    };
    std::vector<Template> templates;
    // When empty, neither the DocumentRes part nor the reference to it is written.
    std::string resources;
    std::vector<PartText> files;
    uint32_t maxUnitId = 1000;
};

inline std::string PagePart(const std::string& inner) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Page ") + kNs + ">" + inner +
           "</ofd:Page>";
}

// A Content with one layer of the objects (XML text).
inline std::string Layer(const std::string& objects, const std::string& attributes = "ID=\"900\"") {
    return "<ofd:Layer " + attributes + ">" + objects + "</ofd:Layer>";
}
inline std::string Content(const std::string& layers) { return "<ofd:Content>" + layers + "</ofd:Content>"; }

// The parser is opened from bytes and document is a plain pointer obtained from the parser, not
// freed here, so keep the whole RenderDoc while its pages are in use. Page gives null when no
// document was opened.
struct RenderDoc {
    std::string bytes;
    std::unique_ptr<CParser> parser;
    CDocument* document = nullptr;
    CPage* Page(int index) const { return document ? document->GetPage(index) : nullptr; }
};

inline RenderDoc OpenDoc(const DocSpec& spec) {
    // Document.xml takes slot 1 with empty text, because its content is known only after the loops
    // below have collected templates, resources and pages.
    std::vector<PartText> parts = {{"OFD.xml", OfdXml({"Doc_0/Document.xml"})}, {"Doc_0/Document.xml", ""}};
    std::string common = (spec.pageArea.empty() ? std::string() : "<ofd:PageArea>" + spec.pageArea + "</ofd:PageArea>") +
                         "<ofd:MaxUnitID>" + std::to_string(spec.maxUnitId) + "</ofd:MaxUnitID>";
    for (size_t i = 0; i < spec.templates.size(); ++i) {
        const auto& t = spec.templates[i];
        // Relative to Doc_0: the same string is the BaseLoc in the document and, with Doc_0/ in
        // front, the part's name in the package. The two must agree for the template to be found.
        std::string location = "Tpls/Tpl_" + std::to_string(i) + "/Content.xml";
        common += "<ofd:TemplatePage ID=\"" + std::to_string(t.id) + "\" BaseLoc=\"" + location + "\"" +
                  (t.zOrder.empty() ? std::string() : " ZOrder=\"" + t.zOrder + "\"") + "/>";
        parts.push_back({"Doc_0/" + location, PagePart(t.inner)});
    }
    if (!spec.resources.empty()) {
        common += "<ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>";
        // BaseLoc Res has to match the Doc_0/Res/ prefix given to spec.files further down; a
        // MediaFile of rob.png then resolves to Doc_0/Res/rob.png.
        parts.push_back({"Doc_0/DocumentRes.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ofd:Res ") +
                                                      kNs + " BaseLoc=\"Res\">" + spec.resources + "</ofd:Res>"});
    }
    std::string records;
    for (size_t i = 0; i < spec.pages.size(); ++i) {
        std::string location = "Pages/Page_" + std::to_string(i) + "/Content.xml";
        // Page IDs count from 1 while paths and Page(index) count from 0, so Page(0) has ID 1 and
        // lives in Pages/Page_0.
        records += "<ofd:Page ID=\"" + std::to_string(i + 1) + "\" BaseLoc=\"" + location + "\"/>";
        parts.push_back({"Doc_0/" + location, PagePart(spec.pages[i])});
    }
    // Fills the slot reserved at the start; parts may only be appended before this, or index 1
    // would name another part.
    parts[1].text = DocumentXml(common, records);
    for (const PartText& file : spec.files) parts.push_back({"Doc_0/Res/" + file.name, file.text});
    RenderDoc doc;
    doc.bytes = MakePackage(parts);
    doc.parser = OpenPackage(doc.bytes);
    if (doc.parser) doc.document = doc.parser->GetDocument(DocRef{0, -1});
    return doc;
}

// ---- rendering -----------------------------------------------------------------------------

// Checks that a device has every state restored and every clip popped.
inline void ExpectBalanced(const RenderDevice& device) {
    EXPECT_EQ(device.GetSavedStateCount(), 0) << "device states left saved";
    EXPECT_EQ(device.GetOpenLayerCount(), 0) << "clips or groups left open";
}

// Move-only because of options; Render takes it by value and empties it, so build a new job for
// each drawing.
struct RenderJob {
    std::vector<RipItem> items;
    CFX_Matrix matrix;  // identity: 1 px per mm
    std::unique_ptr<RipOptions> options;
    // Called after items, matrix and options are set and just before the engine takes the context;
    // may be left empty.
    std::function<void(CRipContext&)> overlays;
    int width = 64;
    int height = 64;
    uint32_t background = kWhite;
    int deviceClass = kDeviceBitmap;
};

// Renders the job into a new bitmap; checks the stack balance.
inline std::unique_ptr<CFX_DIBitmap> Render(RenderJob job) {
    auto bitmap = CFX_DIBitmap::Create(job.width, job.height, DibFormat::kBgra);
    bitmap->Clear(job.background);
    std::unique_ptr<CRipContext> context;
    // The device draws through a raw pointer into the bitmap, which is therefore created first and
    // outlives context, engine and device. If no context comes back, the test fails but the
    // cleared bitmap is still returned, so callers can dereference the result.
    CreateRipContext(RenderDevice::Create(bitmap.get(), job.deviceClass), context);
    if (!context) {
        ADD_FAILURE() << "no device";
        return bitmap;
    }
    for (const RipItem& item : job.items) context->AddItem(item.page, item.object);
    context->SetMatrix(job.matrix);
    context->SetOptions(std::move(job.options));
    if (job.overlays) job.overlays(*context);
    std::unique_ptr<IRipEngine> engine = CreateRipEngine();
    // The engine takes the context over, so the device can only be had back through DetachDevice
    // for the balance check. A failed render is reported without stopping, since ASSERT macros
    // cannot be used in a function that returns a value.
    EXPECT_TRUE(engine->Render(std::move(context)));
    std::unique_ptr<RenderDevice> device = engine->DetachDevice();
    if (device) ExpectBalanced(*device);
    return bitmap;
}

// The matrix stays the identity: a larger size adds room around the page and does not enlarge it.
inline std::unique_ptr<CFX_DIBitmap> RenderPage(CPage* page, std::unique_ptr<RipOptions> options = nullptr,
                                               int size = 64) {
    RenderJob job;
    job.items.push_back({page, nullptr});
    job.options = std::move(options);
    job.width = job.height = size;
    return Render(std::move(job));
}

inline std::unique_ptr<RipOptions> Options(uint32_t flags, int colorMode = 0) {
    auto options = std::make_unique<RipOptions>();
    options->Flags = flags;
    options->ColorMode = colorMode;
    return options;
}

// ---- golden images --------------------------------------------------------------------

// Compares the bitmap with tests/ofd/render/golden/<name>.png (per channel
// within the tolerance). With KR_WRITE_GOLDEN=1 in the environment a missing
// golden is written instead (then checked by eye).
inline void ExpectGolden(const CFX_DIBitmap& bitmap, const std::string& name, int tolerance = 3) {
    namespace fs = std::filesystem;
    fs::path path = fs::path(KR_SOURCE_DIR) / "tests" / "ofd" / "render" / "golden" / (name + ".png");
    auto pixelOf = [&bitmap](int x, int y) { return bitmap.GetPixel(x, y); };
    if (!fs::exists(path)) {
        const char* write = std::getenv("KR_WRITE_GOLDEN");
        // Only the exact value 1 writes, and an existing golden is never overwritten, so delete
        // the old file to renew it. The writing run compares nothing.
        if (write && std::string(write) == "1") {
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << EncodePng(bitmap.GetWidth(), bitmap.GetHeight(), 4, pixelOf);
            return;
        }
        ADD_FAILURE() << "golden image missing: " << path;
        return;
    }
    std::string bytes = ReadFileBytes(path);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) << path;
    // Set between the two read calls: the first fills in the header's own format, and
    // PNG_IMAGE_SIZE below depends on this one, giving four bytes per pixel.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << path;
    // The loop indexes pixels by the bitmap's size, so a smaller golden would be read past its end
    // without these two checks.
    ASSERT_EQ(static_cast<int>(image.width), bitmap.GetWidth()) << name;
    ASSERT_EQ(static_cast<int>(image.height), bitmap.GetHeight()) << name;
    int bad = 0;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4;
            // Joins the B, G, R, A bytes into the ARGB order of GetPixel: 00 00 FF FF becomes
            // 0xFFFF0000.
            uint32_t want = (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
            // The increment runs only on a mismatch, so bad counts every wrong pixel while just
            // the first five are printed; 40 wrong pixels give five messages and the final count.
            if (!Near(bitmap.GetPixel(x, y), want, tolerance) && bad++ < 5)
                ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") is " << Hex(bitmap.GetPixel(x, y))
                              << ", golden " << Hex(want);
        }
    EXPECT_EQ(bad, 0) << name << ": pixels off the golden image";
}

}  // namespace XK::test
