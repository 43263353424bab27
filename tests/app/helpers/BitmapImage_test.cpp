#include "app/helpers/BitmapImage.h"

#include <gtest/gtest.h>

#include "ofd/pdfext/CFX_DIBitmap.h"

namespace {

// Two opaque pixels and a half-transparent blue one.
std::unique_ptr<XK::CFX_DIBitmap> Sample() {
    auto bitmap = XK::CFX_DIBitmap::Create(3, 1, XK::DibFormat::kBgra);
    bitmap->SetPixel(0, 0, 0xFFFF0000);
    bitmap->SetPixel(1, 0, 0xFF102030);
    bitmap->SetPixel(2, 0, 0x800000FF);
    return bitmap;
}

TEST(BitmapImage, AViewSharesThePixelsAndACopyDoesNot) {
    auto bitmap = Sample();
    const QImage view = BitmapImageView(bitmap.get());
    EXPECT_EQ(view.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(view.constBits(), bitmap->GetBuffer());
    EXPECT_EQ(BitmapImageView(bitmap.get(), true).format(), QImage::Format_RGB32);
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        const QImage copy = BitmapToImage(bitmap.get(), format);
        EXPECT_EQ(copy.format(), format);
        EXPECT_NE(copy.constBits(), bitmap->GetBuffer());
        EXPECT_EQ(copy.pixel(1, 0), 0xFF102030u);
    }
}

// The seal picture's copy in straight ARGB answers what GetPixel does.
TEST(BitmapImage, AStraightCopyHoldsWhatGetPixelAnswers) {
    auto bitmap = Sample();
    const QImage copy = BitmapToImage(bitmap.get(), QImage::Format_ARGB32);
    ASSERT_EQ(copy.size(), QSize(3, 1));
    for (int x = 0; x < 3; ++x) EXPECT_EQ(copy.pixel(x, 0), bitmap->GetPixel(x, 0)) << x;
}

TEST(BitmapImage, OverWhiteTakesEveryFormat) {
    auto bitmap = Sample();
    const QImage flat = BitmapOverWhite(bitmap.get());
    EXPECT_EQ(flat.format(), QImage::Format_RGB32);
    EXPECT_EQ(flat.pixel(0, 0), 0xFFFF0000u);
    // Premultiplied 0x80 blue over white: c + 255 - a.
    EXPECT_EQ(flat.pixel(2, 0), qRgb(0x7F, 0x7F, 0xFF));
    // An opaque bitmap is shown as it is.
    bitmap->SetPixel(2, 0, 0xFF0000FF);
    EXPECT_EQ(BitmapOverWhite(bitmap.get()).constBits(), bitmap->GetBuffer());

    auto grey = XK::CFX_DIBitmap::Create(1, 1, XK::DibFormat::kGray);
    grey->Clear(0xFF808080);
    EXPECT_EQ(BitmapOverWhite(grey.get()).pixel(0, 0), qRgb(0x80, 0x80, 0x80));
    auto bgr = XK::CFX_DIBitmap::Create(1, 1, XK::DibFormat::kBgr);
    bgr->Clear(0xFF102030);
    EXPECT_EQ(BitmapOverWhite(bgr.get()).pixel(0, 0), qRgb(0x10, 0x20, 0x30));
    // The views and copies take kBgra only.
    EXPECT_TRUE(BitmapImageView(grey.get()).isNull());
    EXPECT_TRUE(BitmapToImage(bgr.get()).isNull());
    EXPECT_TRUE(BitmapToImage(nullptr).isNull());
    EXPECT_TRUE(BitmapOverWhite(nullptr).isNull());
}

}  // namespace
