// Image objects on the page: orientation, alpha, blend modes, borders,
// masks, JBIG2, substitutes, colour modes and the per-document cache of
// decoded images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ofd/package/CDocumentRegistry.h"
#include "ofd/pdfext/FzImageScale.h"
#include "ofd/render/CDecodedImage.h"
#include "ofd/render/CRipPubFun.h"
#include "support/FakeTraceSink.h"
#include "tests/ofd/render/RenderFixture.h"

namespace XK {
namespace {

using test::Content;
using test::kBlack;
using test::kBlue;
using test::kRed;
using test::kWhite;
using test::Layer;

std::string Media(int id, const std::string& file) {
    return "<ofd:MultiMedia ID=\"" + std::to_string(id) + "\" Type=\"Image\"><ofd:MediaFile>" + file +
           "</ofd:MediaFile></ofd:MultiMedia>";
}

// An image filling the Boundary (x, y, w, h) through its CTM.
std::string Image(int resource, float x, float y, float w, float h, const std::string& extra = {},
                  const std::string& children = {}) {
    auto n = [](float v) { return std::to_string(v); };
    return "<ofd:ImageObject ID=\"3\" ResourceID=\"" + std::to_string(resource) + "\" Boundary=\"" + n(x) + " " + n(y) +
           " " + n(w) + " " + n(h) + "\" CTM=\"" + n(w) + " 0 0 " + n(h) + " 0 0\" " + extra + ">" + children +
           "</ofd:ImageObject>";
}

std::string RedRect(float x, float y, float w, float h) {
    auto n = [](float v) { return std::to_string(v); };
    return "<ofd:PathObject ID=\"1\" Boundary=\"" + n(x) + " " + n(y) + " " + n(w) + " " + n(h) +
           "\" Fill=\"true\" Stroke=\"false\"><ofd:FillColor Value=\"255 0 0\"/><ofd:AbbreviatedData>M 0 0 L " + n(w) +
           " 0 L " + n(w) + " " + n(h) + " L 0 " + n(h) + " C</ofd:AbbreviatedData></ofd:PathObject>";
}

std::string Solid(uint32_t argb, int channels = 3) {
    return test::EncodePng(4, 4, channels, [argb](int, int) { return argb; });
}

// The document's images: 50 red over blue (first row red), 51 grey 0x40
// (one component), 52 blue, 53 not an image, 54 a JBIG2 page with its left
// half black, 55 a PNG header claiming 100000 x 100000 pixels, 56 mid grey.
test::DocSpec ImageDoc(const std::string& objects) {
    test::DocSpec spec;
    spec.resources = "<ofd:MultiMedias>" + Media(50, "rob.png") + Media(51, "grey.png") + Media(52, "blue.png") +
                     Media(53, "clip.mp4") + Media(54, "page.jb2") + Media(55, "bomb.png") + Media(56, "mid.png") +
                     "</ofd:MultiMedias>";
    spec.files = {
        {"rob.png", test::EncodePng(1, 2, 3, [](int, int y) { return y == 0 ? kRed : kBlue; })},
        {"grey.png", Solid(0xFF404040, 1)},
        {"blue.png", Solid(kBlue)},
        {"clip.mp4", std::string("\0\0\0\x18" "ftypmp42 not an image", 25)},
        {"page.jb2", test::Jbig2LeftHalfBlack()},
        {"bomb.png", test::PngHeaderOnly(100000, 100000)},
        {"mid.png", Solid(0xFF808080)},
    };
    spec.pages = {Content(Layer(objects))};
    return spec;
}

TEST(RenderImages, FirstRowOfTheImageIsAtTheTopOfItsBoundary) {
    test::RenderDoc doc = test::OpenDoc(ImageDoc(Image(50, 0, 0, 64, 64)));
    auto bitmap = test::RenderPage(doc.Page(0));
    EXPECT_PIXEL(*bitmap, 32, 8, kRed);
    EXPECT_PIXEL(*bitmap, 32, 56, kBlue);
}

TEST(RenderImages, ImageAlphaTimesDrawAlpha) {
    // Alpha 128 inside a composite object of Alpha 128: 128 x 128 / 255 = 64.
    test::DocSpec spec = ImageDoc("<ofd:CompositeObject ID=\"2\" ResourceID=\"60\" Boundary=\"0 0 64 64\" Alpha=\"128\"/>" +
                                  Image(52, 0, 40, 64, 24, "Alpha=\"128\""));
    spec.resources += "<ofd:CompositeGraphicUnits><ofd:CompositeGraphicUnit ID=\"60\" Width=\"64\" Height=\"64\"><ofd:Content>" +
                      Image(52, 0, 0, 64, 32, "Alpha=\"128\"") + "</ofd:Content></ofd:CompositeGraphicUnit></ofd:CompositeGraphicUnits>";
    test::RenderDoc doc = test::OpenDoc(spec);
    auto bitmap = test::RenderPage(doc.Page(0));
    EXPECT_PIXEL(*bitmap, 32, 16, 0xFFBFBFFF);  // blue at 64 over white
    EXPECT_PIXEL(*bitmap, 32, 52, 0xFF7F7FFF);  // blue at 128 over white
}

TEST(RenderImages, MultiplyImageDarkensTheRedBelow) {
    test::RenderDoc doc = test::OpenDoc(ImageDoc(RedRect(0, 0, 64, 64) + Image(56, 0, 0, 32, 64, "BlendMode=\"Multiply\"") +
                                                 Image(56, 32, 0, 32, 64)));
    auto bitmap = test::RenderPage(doc.Page(0));
    EXPECT_PIXEL(*bitmap, 16, 32, 0xFF800000);
    EXPECT_PIXEL(*bitmap, 48, 32, 0xFF808080);
}

TEST(RenderImages, RoundedBorderClipsThePictureAndIsDrawnOnTop) {
    // At 4 px per mm: a 24 mm image at (4, 4) with 2 mm corner radii and a
    // black 0.5 mm border.
    test::RenderDoc doc = test::OpenDoc(
        ImageDoc(Image(52, 4, 4, 24, 24, {},
                       "<ofd:Border LineWidth=\"0.5\" HorizonalCornerRadius=\"2\" VerticalCornerRadius=\"2\"/>")));
    test::RenderJob job;
    job.items.push_back({doc.Page(0), nullptr});
    job.matrix = CFX_Matrix::Scaling(4, 4);
    job.width = job.height = 128;
    auto bitmap = test::Render(std::move(job));
    EXPECT_PIXEL(*bitmap, 17, 17, kWhite);  // cut corner
    EXPECT_PIXEL(*bitmap, 64, 64, kBlue);
    EXPECT_PIXEL(*bitmap, 64, 16, kBlack);  // the border over the top edge
    test::ExpectGolden(*bitmap, "rounded_border");
}

TEST(RenderImages, Jbig2DrawsBlackWhereItsBitsAreSet) {
    test::RenderDoc doc = test::OpenDoc(ImageDoc(Image(54, 0, 0, 64, 32)));
    auto bitmap = test::RenderPage(doc.Page(0));
    EXPECT_PIXEL(*bitmap, 10, 16, kBlack);
    EXPECT_PIXEL(*bitmap, 54, 16, kWhite);
}

TEST(RenderImages, SubstitutionReplacesTheResourceWhenAsked) {
    test::RenderDoc doc = test::OpenDoc(ImageDoc(Image(50, 0, 0, 64, 64, "Substitution=\"52\"")));
    struct Case {
        uint32_t flags;
        uint32_t top;
    };
    for (Case c : {Case{0, kRed}, Case{RIP_SUBSTITUTION, kBlue}}) {
        SCOPED_TRACE(c.flags);
        auto bitmap = test::RenderPage(doc.Page(0), test::Options(c.flags));
        EXPECT_PIXEL(*bitmap, 32, 8, c.top);
    }
}

TEST(RenderImages, ColourModeFiveGreysImagesModeOneLeavesThem) {
    test::RenderDoc doc = test::OpenDoc(ImageDoc(Image(52, 0, 0, 64, 64)));
    struct Case {
        int mode;
        uint32_t want;
    };
    for (Case c : {Case{1, kBlue}, Case{5, 0xFF1C1C1C}}) {
        SCOPED_TRACE(c.mode);
        auto options = test::Options(0, c.mode);
        auto bitmap = test::RenderPage(doc.Page(0), std::move(options));
        EXPECT_PIXEL(*bitmap, 32, 32, c.want);
    }
}

TEST(RenderImages, NonImageDataIsRecordedOnceAndNotDrawn) {
    test::RenderDoc doc = test::OpenDoc(ImageDoc(Image(53, 0, 0, 64, 64) + Image(55, 0, 0, 64, 64)));
    const std::string& key = doc.document->GetDocumentKey();
    auto bitmap = test::RenderPage(doc.Page(0));
    EXPECT_PIXEL(*bitmap, 32, 32, kWhite);
    auto first = std::dynamic_pointer_cast<CDecodedImage>(GetDocumentRegistry()->GetBitmap(key, 53));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetStatus(), kDecodeUnknownFormat);
    auto bomb = std::dynamic_pointer_cast<CDecodedImage>(GetDocumentRegistry()->GetBitmap(key, 55));
    ASSERT_TRUE(bomb);
    EXPECT_EQ(bomb->GetStatus(), kDecodeFailed);
    test::RenderPage(doc.Page(0));
    // Drawn again: the cached record is used as it is.
    EXPECT_EQ(GetDocumentRegistry()->GetBitmap(key, 53), first);
}

TEST(RenderImages, MaskUseLeavesTheCachedImageUnchanged) {
    // 51 drawn as an image, then as the mask of 52, then as an image again.
    test::RenderDoc doc = test::OpenDoc(ImageDoc(Image(51, 0, 0, 20, 64) + Image(52, 20, 0, 20, 64, "ImageMask=\"51\"") +
                                                 Image(51, 40, 0, 24, 64)));
    auto bitmap = test::RenderPage(doc.Page(0));
    EXPECT_PIXEL(*bitmap, 10, 32, 0xFF404040);
    // Blue at the grey's coverage (0x40) over white.
    EXPECT_PIXEL(*bitmap, 30, 32, 0xFFBFBFFF);
    EXPECT_PIXEL(*bitmap, 52, 32, 0xFF404040);
    auto cached = std::dynamic_pointer_cast<CDecodedImage>(
        GetDocumentRegistry()->GetBitmap(doc.document->GetDocumentKey(), 51));
    ASSERT_TRUE(cached && cached->GetBitmap());
    EXPECT_EQ(cached->GetBitmap()->GetFormat(), DibFormat::kGray);
}

TEST(RenderImages, LargeImageIsShrunkOnceForItsDeviceSize) {
    test::DocSpec spec = ImageDoc(Image(57, 0, 0, 32, 32));
    spec.resources.insert(spec.resources.find("</ofd:MultiMedias>"), Media(57, "big.png"));
    spec.files.push_back({"big.png", test::EncodePng(256, 256, 3, [](int x, int) { return x < 128 ? kRed : kBlue; })});
    test::RenderDoc doc = test::OpenDoc(spec);
    auto first = test::RenderPage(doc.Page(0));
    auto second = test::RenderPage(doc.Page(0));
    for (auto* bitmap : {first.get(), second.get()}) {
        EXPECT_PIXEL(*bitmap, 6, 16, kRed);
        EXPECT_PIXEL(*bitmap, 26, 16, kBlue);
        EXPECT_PIXEL(*bitmap, 40, 16, kWhite);
    }
    auto record = std::dynamic_pointer_cast<CDecodedImage>(GetDocumentRegistry()->GetBitmap(doc.document->GetDocumentKey(), 57));
    ASSERT_TRUE(record);
    auto scaled = record->GetScaledBitmap(32, 32);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->GetWidth(), 32);
    EXPECT_EQ(record->GetScaledBitmap(32, 32), scaled);  // kept, not made again
    EXPECT_EQ(record->GetBitmap()->GetWidth(), 256);
}

TEST(RenderImages, PrinterSendsAOneImagePageThroughTheTraceSink) {
    test::RenderDoc doc = test::OpenDoc(ImageDoc(Image(52, 0, 0, 64, 64)));
    CPage* page = doc.Page(0);
    test::FakeTraceSink sink;  // hands the page image's pixels back inverted
    const uint8_t first[] = "first", second[] = "second", third[] = "third";
    ASSERT_TRUE(page->SetTraceSink(&sink, first, 5, second, 6, third, 5, 0));
    struct Case {
        int deviceClass;
        uint32_t want;
        int images;
    };
    // Blue inverted is yellow; a bitmap device draws the image itself.
    for (Case c : {Case{kDevicePrinter, 0xFFFFFF00, 1}, Case{kDeviceBitmap, kBlue, 1}}) {
        SCOPED_TRACE(c.deviceClass);
        test::RenderJob job;
        job.items.push_back({page, nullptr});
        job.deviceClass = c.deviceClass;
        auto bitmap = test::Render(std::move(job));
        EXPECT_PIXEL(*bitmap, 32, 32, c.want);
        EXPECT_EQ(static_cast<int>(sink.images.size()), c.images);
    }
    page->SetTraceSink(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0);
}

}  // namespace
}  // namespace XK

namespace XK {
namespace {

// A photo-sized image drawn small under every kind of placement: scaled in
// strips on the helpers it draws the same pixels as scaled in one piece on
// the drawing thread. Each drawing opens its own copy, so that no scaled
// form is kept from the drawing before.
TEST(RenderImages, StripScaledPhotoDrawsTheSamePixelsUnderEveryPlacement) {
    const std::string photo = test::EncodePng(1103, 997, 3, [](int x, int y) {
        uint32_t v = static_cast<uint32_t>(x * 7919 + y * 104729) * 2654435761u;
        return 0xFF000000u | (v >> 8);
    });
    const char* placements[] = {
        "56 0 0 50 0 0",          // upright
        "-56 0 0 50 56 0",        // mirrored
        "56 0 0 -50 0 50",        // upside down
        "0 50 -56 0 56 0",        // a quarter turn
        "48.5 28 -25 43.3 20 0",  // turned by 30 degrees
        "56 0 15 50 0 0",         // skewed
    };
    for (const char* ctm : placements) {
        SCOPED_TRACE(ctm);
        const std::string object = std::string("<ofd:ImageObject ID=\"3\" ResourceID=\"57\" Boundary=\"4 4 56 56\" CTM=\"") +
                                   ctm + "\"/>";
        auto draw = [&](int strips) {
            test::DocSpec spec = ImageDoc(object);
            spec.resources.insert(spec.resources.find("</ofd:MultiMedias>"), Media(57, "photo.png"));
            spec.files.push_back({"photo.png", photo});
            test::RenderDoc doc = test::OpenDoc(spec);
            SetScaleStripsForTesting(strips);
            test::RenderJob job;
            job.items.push_back({doc.Page(0), nullptr});
            job.matrix = CFX_Matrix(5.7f, 0, 0, 5.7f, 0, 0);
            job.width = job.height = 365;
            auto bitmap = test::Render(std::move(job));
            SetScaleStripsForTesting(0);
            return bitmap;
        };
        auto single = draw(1);
        for (int strips : {0, 2, 9}) {
            auto striped = draw(strips);
            ASSERT_EQ(striped->GetHeight(), single->GetHeight());
            int differing = 0;
            for (int y = 0; y < single->GetHeight(); ++y)
                differing += std::memcmp(single->GetScanline(y), striped->GetScanline(y),
                                         static_cast<size_t>(single->GetPitch())) != 0;
            EXPECT_EQ(differing, 0) << strips << " strips";
        }
        EXPECT_NE(single->GetPixel(182, 182), kWhite);  // the photo is drawn
    }
}

}  // namespace
}  // namespace XK
