// Images, text, PDF and CEB files into OFD through the conversion module's
// converter: the dispatch by suffix, the page of an image from its header,
// the text layout and decoding, and the packages re-opened with the
// library's parser (pages, boxes, objects, media bytes).
#include "app/convert/CQD_OFD_Convertor.h"

#include <gtest/gtest.h>

#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
#include <tiffio.h>
}

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "app/BitmapWriter.h"
#include "app/convert/ImageToOfd.h"
#include "app/convert/TextToOfd.h"
#include "app/ui/IQD_UIProgress.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTextCode.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "tests/app/AppTestSupport.h"
#include "tests/ofd/pdfext/PdfTestWriter.h"

namespace {

// An installed face (scripts/setup installs it) so that widths do not
// depend on the machine's default.
const QString kTestFace = QStringLiteral("WenQuanYi Zen Hei");

// A progress window that records its values and answers a cancel once it
// was asked cancelAfter times (never for a negative count).
class RecordingProgress : public IQD_UIProgress {
public:
    explicit RecordingProgress(int cancelAfter = -1) : m_cancelAfter(cancelAfter) {}
    void SetValue(int value) override {
        m_value = value;
        values.push_back(value);
    }
    int GetValue() override { return m_value; }
    bool IsCanceled() override { return m_cancelAfter >= 0 && ++m_asked > m_cancelAfter; }
    std::vector<int> values;

private:
    int m_cancelAfter;
    int m_asked = 0;
    int m_value = 0;
};

// A converted package opened with the library's parser.
struct Opened {
    std::unique_ptr<XK::CParser> parser;
    XK::CDocument* document = nullptr;
    explicit Opened(const QString& path) : parser(XK::CreateParser(path.toStdWString())) {
        document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    }
    XK::CPage* Page(int index) { return document ? document->GetPage(index) : nullptr; }
};

// Every text object of a page, in layer order.
std::vector<XK::CTextObject*> TextObjects(XK::CPage* page) {
    std::vector<XK::CTextObject*> out;
    for (int l = 0; page && l < page->GetLayerCount(); ++l) {
        XK::CLayer* layer = page->GetLayer(l);
        for (int i = 0; layer && i < layer->GetObjectCount(); ++i)
            if (auto* text = dynamic_cast<XK::CTextObject*>(layer->GetObject(i))) out.push_back(text);
    }
    return out;
}

XK::CTextCode* FirstCode(XK::CTextObject* text) {
    XK::CTextCodeGroup* group = text ? text->GetTextCodeGroup(0) : nullptr;
    return group ? group->GetTextCode() : nullptr;
}

QString CodeText(XK::CTextObject* text) {
    XK::CTextCode* code = FirstCode(text);
    return code ? QString::fromStdWString(code->GetRawText()) : QString();
}

class ConvertToOfdTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_convertor.SetTextFont(kTestFace);
        m_convertor.SetScreenDpi(96);
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    void Write(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(apptest::WriteFile(Path(name), bytes.toStdString()));
    }
    // A PNG of the size; dotsPerMetre 0 stores no resolution.
    QByteArray Png(int width, int height, int dotsPerMetre) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::red);
        if (dotsPerMetre > 0) {
            image.setDotsPerMeterX(dotsPerMetre);
            image.setDotsPerMeterY(dotsPerMetre);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        if (dotsPerMetre <= 0) {
            // Qt writes a pHYs chunk for its default resolution: drop it.
            const qsizetype at = bytes.indexOf("pHYs");
            if (at > 4) bytes.remove(at - 4, 4 + 4 + 9 + 4);
        }
        return bytes;
    }

    QTemporaryDir m_dir;
    CQD_OFD_Convertor m_convertor{nullptr};
};

// ---- fixtures of image files ------------------------------------------------------------

uint32_t Crc(const QByteArray& bytes) {
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), bytes.size()));
}

void AppendBigEndian(QByteArray& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((value >> shift) & 0xFF));
}

// A PNG signature and IHDR declaring width x height, with no pixel data.
QByteArray PngHeaderOnly(uint32_t width, uint32_t height) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray chunk("IHDR");
    AppendBigEndian(chunk, width);
    AppendBigEndian(chunk, height);
    chunk.append("\x08\x02\x00\x00\x00", 5);
    AppendBigEndian(png, 13);
    png.append(chunk);
    AppendBigEndian(png, Crc(chunk));
    // An empty IDAT: the header reader stops at the first one.
    AppendBigEndian(png, 0);
    png.append("IDAT");
    AppendBigEndian(png, Crc("IDAT"));
    return png;
}

// A JPEG written by libjpeg: components 3 (RGB) or 4 (CMYK), with a JFIF
// density when dpi is positive.
QByteArray Jpeg(int width, int height, int components, int dpi) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    if (dpi > 0) {
        cinfo.write_JFIF_header = TRUE;
        cinfo.density_unit = 1;
        cinfo.X_density = static_cast<UINT16>(dpi);
        cinfo.Y_density = static_cast<UINT16>(dpi);
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * components, 90);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

// A TIFF of several pages of the sizes, each at 200 dpi.
void WriteTiff(const QString& path, const std::vector<std::pair<int, int>>& sizes) {
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    ASSERT_NE(tif, nullptr);
    for (const auto& [w, h] : sizes) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(w));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(h));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 200.0f);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 200.0f);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        std::vector<unsigned char> row(static_cast<size_t>(w), 128);
        for (int y = 0; y < h; ++y) TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
}

QByteArray Gif(int width, int height) {
    auto bitmap = XK::CFX_DIBitmap::Create(width, height, XK::DibFormat::kBgra);
    bitmap->Clear(0xFF336699u);
    QByteArray bytes;
    EXPECT_TRUE(EncodeBitmap(*bitmap, ImageFileFormat::kGif, bytes));
    return bytes;
}

// ---- dispatch ----------------------------------------------------------------------------

TEST_F(ConvertToOfdTest, DispatchBySuffixInAnyCaseAndRefusalWritesNothing) {
    const QByteArray png = Png(60, 40, 3780);
    Write("upper.JPG", Jpeg(60, 40, 3, 0));
    Write("letter.docx", png);
    Write("rich.rtf", png);
    Write("cut.jp", png);
    Write("nosuffix", png);
    EXPECT_TRUE(m_convertor.Convert(Path("upper.JPG"), Path("upper.ofd"), nullptr, false));
    EXPECT_TRUE(QFile::exists(Path("upper.ofd")));
    for (const char* name : {"letter.docx", "rich.rtf", "cut.jp", "nosuffix", "missing.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(m_convertor.Convert(Path(name), Path("out.ofd"), nullptr, false));
        EXPECT_FALSE(QFile::exists(Path("out.ofd")));
        EXPECT_FALSE(m_convertor.GetLastError().isEmpty());
    }
    // The source is never its own target.
    EXPECT_FALSE(m_convertor.Convert(Path("upper.JPG"), Path("upper.JPG"), nullptr, false));
    EXPECT_EQ(apptest::ReadAll(Path("upper.JPG")), Jpeg(60, 40, 3, 0));
}

// ---- images ------------------------------------------------------------------------------

TEST_F(ConvertToOfdTest, AnImageBecomesOnePageOfItsSizeAtItsResolution) {
    struct Case {
        const char* name;
        QByteArray bytes;
        int dpi;
        float widthMm, heightMm;
    };
    const Case kCases[] = {
        {"plain.png", Png(600, 400, 3780), 96, 158.75f, 105.833f},
        {"phys.png", Png(300, 200, 11811), 299, 300 * 25.4f / 299, 200 * 25.4f / 299},  // 299.99 truncated
        {"tiny.png", Png(96, 48, 1), 96, 25.4f, 12.7f},                                    // below 1 dpi
        {"none.png", Png(96, 96, 0), 96, 25.4f, 25.4f},
        {"jfif.jpg", Jpeg(600, 300, 3, 300), 299, 600 * 25.4f / 299, 300 * 25.4f / 299},
        {"cmyk.jpeg", Jpeg(120, 80, 4, 0), 96, 120 * 25.4f / 96, 80 * 25.4f / 96},
        {"anim.gif", Gif(192, 96), 96, 50.8f, 25.4f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.bytes);
        const QString target = Path(QString::fromLatin1(c.name) + ".ofd");
        ASSERT_TRUE(m_convertor.Convert(Path(c.name), target, nullptr, false)) << m_convertor.GetLastError().toStdString();
        ImagePageSize size;
        ASSERT_TRUE(ReadImagePageSize(c.bytes, size));
        EXPECT_EQ(size.dpi, c.dpi);

        Opened opened(target);
        ASSERT_NE(opened.document, nullptr);
        ASSERT_EQ(opened.document->GetPageCount(), 1);
        XK::CPage* page = opened.Page(0);
        const XK::CFX_RectF box = page->GetBox(0);
        EXPECT_NEAR(box.width, c.widthMm, 0.01);
        EXPECT_NEAR(box.height, c.heightMm, 0.01);
        ASSERT_EQ(page->GetLayerCount(), 1);
        XK::CLayer* layer = page->GetLayer(0);
        ASSERT_EQ(layer->GetObjectCount(), 1);
        auto* image = dynamic_cast<XK::CImageObject*>(layer->GetObject(0));
        ASSERT_NE(image, nullptr);
        const XK::OfdMatrix ctm = image->GetCTM();
        EXPECT_NEAR(ctm.a, c.widthMm, 0.01);
        EXPECT_NEAR(ctm.d, c.heightMm, 0.01);
        auto media = std::dynamic_pointer_cast<XK::CMultimedia>(
            opened.document->GetResources()->GetResourceByID(image->GetResourceID()));
        ASSERT_TRUE(media);
        std::string bytes;
        ASSERT_TRUE(XK::ReadWholeStream(media->GetMediaFileStream().Get(), bytes));
        EXPECT_EQ(QByteArray::fromStdString(bytes), c.bytes);
    }
}

// The picture is stored in the package as it is (no second compression);
// the XML parts are deflated.
TEST_F(ConvertToOfdTest, APictureEntryIsStoredAndTheXmlDeflated) {
    Write("photo.jpg", Jpeg(320, 200, 3, 72));
    ASSERT_TRUE(m_convertor.Convert(Path("photo.jpg"), Path("photo.ofd"), nullptr, false));
    int error = 0;
    zip_t* zip = zip_open(Path("photo.ofd").toLocal8Bit().constData(), ZIP_RDONLY, &error);
    ASSERT_NE(zip, nullptr);
    int pictures = 0;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st), 0);
        const QString name = QString::fromUtf8(st.name);
        SCOPED_TRACE(name.toStdString());
        if (name.endsWith(".jpg")) {
            ++pictures;
            EXPECT_EQ(st.comp_method, ZIP_CM_STORE);
        } else if (name.endsWith(".xml")) {
            EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
        }
    }
    zip_close(zip);
    EXPECT_EQ(pictures, 1);
}

TEST_F(ConvertToOfdTest, AMultiPageTiffGivesOnePageOfItsFirstImage) {
    WriteTiff(Path("scan.tiff"), {{400, 200}, {100, 100}, {50, 80}});
    Write("one.gif", Gif(30, 20));
    ASSERT_TRUE(m_convertor.Convert(Path("scan.tiff"), Path("scan.ofd"), nullptr, false));
    Opened opened(Path("scan.ofd"));
    ASSERT_NE(opened.document, nullptr);
    ASSERT_EQ(opened.document->GetPageCount(), 1);
    // 200 dpi is stored as 7874 dots per metre, which truncates to 199.
    const XK::CFX_RectF box = opened.Page(0)->GetBox(0);
    EXPECT_NEAR(box.width, 400 * 25.4 / 199, 0.01);
    EXPECT_NEAR(box.height, 200 * 25.4 / 199, 0.01);
    // The file's other pages are counted, not converted.
    const ImageConversionResult result = ConvertImageFile(Path("scan.tiff"), Path("again.ofd"), "tiff");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.images, 3);
    EXPECT_EQ(ConvertImageFile(Path("scan.tiff").replace("scan.tiff", "one.gif"), Path("gif.ofd"), "gif").images, 1);
}

TEST_F(ConvertToOfdTest, AnImageHeaderBeyondTheLimitsOrUnreadableIsRefused) {
    Write("huge.png", PngHeaderOnly(100000, 100000));
    Write("broken.png", QByteArray("\x89PNG\r\n\x1a\n garbage", 17));
    Write("empty.gif", QByteArray());
    // A file that was at the target stays as it was.
    Write("huge.ofd", "kept");
    for (const char* name : {"huge.png", "broken.png", "empty.gif"}) {
        SCOPED_TRACE(name);
        const QString target = Path(QString::fromLatin1(name).section('.', 0, 0) + ".ofd");
        EXPECT_FALSE(m_convertor.Convert(Path(name), target, nullptr, false));
    }
    EXPECT_EQ(apptest::ReadAll(Path("huge.ofd")), QByteArray("kept"));
    EXPECT_FALSE(QFile::exists(Path("broken.ofd")));
    EXPECT_FALSE(QFile::exists(Path("empty.ofd")));
    ImagePageSize size;
    QString why;
    EXPECT_FALSE(ReadImagePageSize(PngHeaderOnly(100000, 100000), size, &why));
    EXPECT_TRUE(why.contains("100000")) << why.toStdString();
}

// Sources past the library's part cap (sparse files, no disk taken) are
// refused with the reason, before any byte is read, and write nothing.
TEST_F(ConvertToOfdTest, SourcesPastThePartCapAreRefusedAndWriteNothing) {
    const struct {
        const char* name;
        const char* reason;
    } rows[] = {{"large.txt", "a line longer than"},
                {"large.png", "larger than an image this converter reads"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString source = Path(QString::fromLatin1(row.name));
        {
            QFile file(source);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize((qint64{256} << 20) + 1));
        }
        const QString target = Path("large.ofd");
        QString error;
        if (QString::fromLatin1(row.name).endsWith(".txt"))
            error = ConvertTextFile(source, target, nullptr, false, QStringLiteral("sans-serif"), 96).error;
        else
            error = ConvertImageFile(source, target, QStringLiteral("png")).error;
        EXPECT_TRUE(error.contains(QLatin1String(row.reason))) << error.toStdString();
        EXPECT_TRUE(error.contains(source)) << error.toStdString();
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_FALSE(m_convertor.Convert(source, target, nullptr, false));
        EXPECT_FALSE(QFile::exists(target));
        QFile::remove(source);
    }
}

namespace {

// The page parts of a package (name to bytes).
std::map<std::string, std::string> PageParts(const QString& package) {
    std::map<std::string, std::string> parts;
    int error = 0;
    zip_t* zip = zip_open(package.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!zip) return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        const std::string name = st.name;
        if (name.find("/Pages/") == std::string::npos) continue;
        std::string bytes(st.size, '\0');
        if (zip_file_t* entry = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0)) {
            zip_fread(entry, bytes.data(), st.size);
            zip_fclose(entry);
        }
        parts[name] = bytes;
    }
    zip_close(zip);
    return parts;
}

}  // namespace

// A text larger than one part the library reads into memory is read and
// laid out in parts cut at line feeds (here parts of a few bytes over a
// small limit): every encoding gives the pages a whole read gives, with
// characters of several bytes, surrogate pairs, CR LF, empty lines, a
// wrapped line longer than a part and a last line without a line feed.
TEST_F(ConvertToOfdTest, ALongTextReadInPartsGivesThePagesOfAWholeRead) {
    QString text;
    for (int i = 0; i < 120; ++i) {
        text += QString::fromUtf8("第%1行 line \xF0\x9F\x98\x80 é\r\n").arg(i);
        if (i % 17 == 0) text += QStringLiteral("\n\n");
        if (i % 40 == 0) text += QString(300, QChar(u'字')) + QStringLiteral("\n");
    }
    text += QStringLiteral("the end");
    const auto utf16 = [&text](bool le, bool bom) {
        QByteArray bytes = bom ? (le ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2)) : QByteArray();
        for (QChar c : text) {
            const char16_t u = c.unicode();
            const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
            bytes.append(le ? lo : hi).append(le ? hi : lo);
        }
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"utf8", text.toUtf8()},
        {"utf8 bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"utf16le", utf16(true, true)},
        {"utf16be", utf16(false, true)},
        {"gb18030", [&] {
             QStringEncoder encoder("GB18030");
             return QByteArray(encoder.encode(text));
         }()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.bytes.isEmpty());
        Write("long.txt", row.bytes);
        SetTextStreamingForTesting(0, 0);
        const TextConversionResult whole =
            ConvertTextFile(Path("long.txt"), Path("whole.ofd"), nullptr, false, QStringLiteral("sans-serif"), 96);
        ASSERT_TRUE(whole.ok) << whole.error.toStdString();
        for (const qint64 part : {7, 64, 1000}) {
            SCOPED_TRACE(part);
            SetTextStreamingForTesting(100, part);
            const TextConversionResult parted =
                ConvertTextFile(Path("long.txt"), Path("parts.ofd"), nullptr, false, QStringLiteral("sans-serif"), 96);
            SetTextStreamingForTesting(0, 0);
            ASSERT_TRUE(parted.ok) << parted.error.toStdString();
            EXPECT_EQ(parted.pages, whole.pages);
            EXPECT_GT(whole.pages, 3);
            EXPECT_EQ(PageParts(Path("parts.ofd")), PageParts(Path("whole.ofd")));
        }
    }
}

// ---- text layout -------------------------------------------------------------------------

// Places of every line laid out with each character width wide (a "W"
// 5.5 wide where given).
std::vector<PlacedTextLine> Layout(const QString& text, double width = 5.0) {
    std::vector<PlacedTextLine> lines;
    TextLayoutCallbacks callbacks;
    callbacks.place = [&lines](const PlacedTextLine& line) { lines.push_back(line); };
    LayOutText(text, [width](QStringView s) {
        double sum = 0;
        for (QChar c : s) sum += c == QLatin1Char('W') ? 5.5 : width;
        return sum;
    }, callbacks);
    return lines;
}

QString Lines(int count, bool finalLineFeed) {
    QStringList lines;
    for (int i = 0; i < count; ++i) lines << QStringLiteral("line%1").arg(i + 1);
    return lines.join('\n') + (finalLineFeed ? "\n" : "");
}

TEST(TextLayout, SlotsPagesAndWrapping) {
    // An empty text: one empty line at slot 1.
    {
        const auto lines = Layout(QString());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].slot, 1);
        EXPECT_EQ(lines[0].page, 0);
        EXPECT_TRUE(lines[0].text.isEmpty());
    }
    // 34 lines fill one page; a final line feed opens a second page whose
    // empty line takes slot 1; a 35th line is on page 2 at slot 0.
    {
        const auto exact = Layout(Lines(34, false));
        ASSERT_EQ(exact.size(), 34u);
        EXPECT_EQ(exact.back().page, 0);
        EXPECT_EQ(exact.back().slot, 33);
        const auto withFeed = Layout(Lines(34, true));
        ASSERT_EQ(withFeed.size(), 35u);
        EXPECT_EQ(withFeed.back().page, 1);
        EXPECT_EQ(withFeed.back().slot, 1);
        const auto more = Layout(Lines(35, false));
        EXPECT_EQ(more.back().page, 1);
        EXPECT_EQ(more.back().slot, 0);
    }
    // An empty line met at slot 33 takes slot 34 (top 275 mm); the next
    // line starts the next page.
    {
        const auto lines = Layout(Lines(33, false) + "\n\nnext");
        ASSERT_EQ(lines.size(), 35u);
        EXPECT_EQ(lines[33].slot, 34);
        EXPECT_EQ(lines[33].page, 0);
        EXPECT_EQ(lines[34].page, 1);
        EXPECT_EQ(lines[34].slot, 0);
    }
    // 38 characters of width 5 reach exactly 190: one segment; one wider
    // character passes 190 and its last character opens the next segment.
    {
        const QString exact(38, QLatin1Char('a'));
        const auto one = Layout(exact);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].text, exact);
        const QString over = QString(37, QLatin1Char('a')) + "W";
        const auto two = Layout(over);
        ASSERT_EQ(two.size(), 2u);
        EXPECT_EQ(two[0].text, QString(37, QLatin1Char('a')));
        EXPECT_EQ(two[1].text, "W");
        EXPECT_EQ(two[1].slot, 1);
        // A line of 20 characters or fewer is never wrapped.
        const auto wide = Layout(QString(20, QLatin1Char('a')), 50.0);
        EXPECT_EQ(wide.size(), 1u);
    }
    // A long line: the first segment starts with 20 characters, the others
    // grow one by one; nothing is lost and the order is kept.
    {
        const QString line(1234, QLatin1Char('x'));
        const auto lines = Layout(line);
        QString joined;
        for (const auto& placed : lines) {
            EXPECT_LE(placed.text.size(), 38);
            joined += placed.text;
        }
        EXPECT_EQ(joined, line);
        EXPECT_EQ(lines.size(), 33u);  // 1234 / 38 rounded up
    }
}

TEST(TextLayout, CancelStopsBeforeTheNextLineAndInsideALongLine) {
    int asked = 0;
    std::vector<PlacedTextLine> lines;
    TextLayoutCallbacks callbacks;
    callbacks.place = [&lines](const PlacedTextLine& line) { lines.push_back(line); };
    callbacks.canceled = [&asked] { return ++asked > 3; };
    EXPECT_FALSE(LayOutText(Lines(10, false), [](QStringView s) { return 5.0 * s.size(); }, callbacks));
    EXPECT_EQ(lines.size(), 3u);
    // Inside a long line: the part not yet placed is dropped.
    asked = 0;
    lines.clear();
    callbacks.canceled = [&asked] { return ++asked > 30; };
    EXPECT_FALSE(LayOutText(QString(200, 'x'), [](QStringView s) { return 5.0 * s.size(); }, callbacks));
    EXPECT_EQ(lines.size(), 1u);
}

// ---- decoding ----------------------------------------------------------------------------

TEST(TextDecoding, EncodingsAndDamage) {
    const QString chinese = QStringLiteral("中文文本");
    QByteArray utf16le("\xFF\xFE", 2), utf16be("\xFE\xFF", 2);
    for (QChar c : QStringLiteral("中a")) {
        utf16le.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
        utf16be.append(static_cast<char>(c.unicode() >> 8)).append(static_cast<char>(c.unicode() & 0xFF));
    }
    struct Case {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
        QString text;
        int replaced;
    };
    const Case kCases[] = {
        {"utf-8", chinese.toUtf8(), TextEncoding::kUtf8, chinese, 0},
        {"utf-8 bom", QByteArray("\xEF\xBB\xBF") + chinese.toUtf8(), TextEncoding::kUtf8Bom, chinese, 0},
        {"utf-16le", utf16le, TextEncoding::kUtf16Le, QStringLiteral("中a"), 0},
        {"utf-16be", utf16be, TextEncoding::kUtf16Be, QStringLiteral("中a"), 0},
        {"gbk", QByteArray("\xD6\xD0\xCE\xC4 ok"), TextEncoding::kGb18030, QStringLiteral("中文 ok"), 0},
        // 0xFF never starts a GB18030 character; 0xFE 0x20 is cut.
        {"stray ff", QByteArray("ab\xFF" "cd"), TextEncoding::kGb18030, QStringLiteral("ab\uFFFDcd"), 1},
        {"stray fe", QByteArray("ab\xFE cd"), TextEncoding::kGb18030, QStringLiteral("ab\uFFFD cd"), 1},
        // A zero byte does not end the test of the text after it, and
        // becomes U+FFFD (XML cannot hold it).
        {"nul", QByteArray("ab\0\xD6\xD0", 5), TextEncoding::kGb18030, QStringLiteral("ab\uFFFD中"), 1},
        {"crlf", QByteArray("one\r\ntwo\r\n"), TextEncoding::kUtf8, QStringLiteral("one\ntwo\n"), 0},
        // Ctrl-Z is no end of the text.
        {"ctrl-z", QByteArray("before\x1A" "after"), TextEncoding::kUtf8, QStringLiteral("before\uFFFDafter"), 1},
        {"odd utf-16", QByteArray("\xFF\xFE" "a\0b", 5), TextEncoding::kUtf16Le, QStringLiteral("a\uFFFD"), 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const DecodedText decoded = DecodeText(c.bytes);
        EXPECT_EQ(decoded.encoding, c.encoding);
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_EQ(decoded.replaced, c.replaced);
    }
    EXPECT_TRUE(IsUtf8Text(QByteArray()));
    EXPECT_FALSE(IsUtf8Text(QByteArray("a\xFE\x80\x80\x80\x80")));
}

// ---- text conversion ---------------------------------------------------------------------

TEST_F(ConvertToOfdTest, TextBecomesA4PagesOfTextObjects) {
    Write("empty.txt", QByteArray());
    ASSERT_TRUE(m_convertor.Convert(Path("empty.txt"), Path("empty.ofd"), nullptr, false));
    {
        Opened opened(Path("empty.ofd"));
        ASSERT_NE(opened.document, nullptr);
        ASSERT_EQ(opened.document->GetPageCount(), 1);
        const XK::CFX_RectF box = opened.Page(0)->GetBox(0);
        EXPECT_FLOAT_EQ(box.width, 210.0f);
        EXPECT_FLOAT_EQ(box.height, 297.0f);
        const auto texts = TextObjects(opened.Page(0));
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_FLOAT_EQ(texts[0]->GetBoundary().y, 11.0f);
        EXPECT_TRUE(CodeText(texts[0]).isEmpty());
    }

    // A tab is a space in the text and keeps its own measured width.
    Write("lines.txt", QStringLiteral("第一行\tend\r\n\r\n%1").arg(QString(60, QLatin1Char('m'))).toUtf8());
    ASSERT_TRUE(m_convertor.Convert(Path("lines.txt"), Path("lines.ofd"), nullptr, false));
    Opened opened(Path("lines.ofd"));
    ASSERT_NE(opened.document, nullptr);
    const auto texts = TextObjects(opened.Page(0));
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(CodeText(texts[0]), QStringLiteral("第一行 end"));
    EXPECT_FLOAT_EQ(texts[0]->GetBoundary().x, 10.0f);
    EXPECT_FLOAT_EQ(texts[0]->GetBoundary().y, 3.0f);
    EXPECT_FLOAT_EQ(texts[0]->GetBoundary().width, 200.0f);
    EXPECT_NEAR(texts[0]->GetSize(), 16 * 25.4 / 72, 1e-4);
    XK::CTextCode* code = FirstCode(texts[0]);
    ASSERT_NE(code, nullptr);
    ASSERT_EQ(code->GetDeltaXCount(), 6);
    const TextMeasure measure(kTestFace, 96);
    EXPECT_NEAR(code->GetDeltaX(3), measure.Width(u"\t"), 1e-3);
    EXPECT_NEAR(code->GetDeltaX(0), measure.Width(u"第"), 1e-3);
    // The empty line leaves slot 1 free and takes slot 2 (top 19 mm); the
    // long line starts at slot 3 and wraps within 190 mm.
    EXPECT_FLOAT_EQ(texts[1]->GetBoundary().y, 19.0f);
    EXPECT_FLOAT_EQ(texts[2]->GetBoundary().y, 27.0f);
    QString joined;
    for (size_t i = 2; i < texts.size(); ++i) {
        joined += CodeText(texts[i]);
        EXPECT_LE(measure.Width(CodeText(texts[i])), 190.0 + 1e-6);
    }
    EXPECT_EQ(joined, QString(60, QLatin1Char('m')));
    // The font resource names the face.
    auto font = std::dynamic_pointer_cast<XK::CFont>(
        opened.document->GetResources()->GetResourceByID(texts[0]->GetFontID()));
    ASSERT_TRUE(font);
    EXPECT_EQ(QString::fromStdWString(font->GetFontName()), kTestFace);
}

TEST_F(ConvertToOfdTest, TextProgressRisesAndACancelLeavesNoFile) {
    Write("many.txt", Lines(300, false).toUtf8());
    RecordingProgress progress;
    ASSERT_TRUE(m_convertor.Convert(Path("many.txt"), Path("many.ofd"), &progress, true));
    ASSERT_FALSE(progress.values.empty());
    EXPECT_EQ(progress.values.front(), 0);
    EXPECT_EQ(progress.values.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
    EXPECT_EQ(Opened(Path("many.ofd")).document->GetPageCount(), 9);  // 300 lines of 34

    // Cancelled on the 100th line: no file, and the one there stays.
    Write("kept.ofd", "kept");
    RecordingProgress cancel(100);
    EXPECT_FALSE(m_convertor.Convert(Path("many.txt"), Path("kept.ofd"), &cancel, false));
    EXPECT_TRUE(cancel.values.empty());
    EXPECT_EQ(apptest::ReadAll(Path("kept.ofd")), QByteArray("kept"));
    EXPECT_EQ(QDir(Path("")).entryList({".kept*"}, QDir::Hidden | QDir::Files), QStringList());
}

// ---- PDF and CEB -------------------------------------------------------------------------

TEST_F(ConvertToOfdTest, PdfConvertsAndBrokenOrCancelledPdfAndCebLeaveNoFile) {
    const std::string pdf = XK::test::SimplePdf({{595, 842}, {300, 200}, {300, 200}}, {"converted"});
    ASSERT_TRUE(apptest::WriteFile(Path("doc.pdf"), pdf));
    RecordingProgress progress;
    ASSERT_TRUE(m_convertor.Convert(Path("doc.pdf"), Path("doc.ofd"), &progress, true));
    EXPECT_EQ(Opened(Path("doc.ofd")).document->GetPageCount(), 3);
    EXPECT_EQ(progress.values, (std::vector<int>{33, 66, 100}));

    // Cancelled before its second page.
    RecordingProgress cancel(1);
    EXPECT_FALSE(m_convertor.Convert(Path("doc.pdf"), Path("cancelled.ofd"), &cancel, false));
    EXPECT_FALSE(QFile::exists(Path("cancelled.ofd")));
    // A second conversion starts with the cancel cleared.
    EXPECT_TRUE(m_convertor.Convert(Path("doc.pdf"), Path("again.ofd"), nullptr, false));

    ASSERT_TRUE(apptest::WriteFile(Path("broken.pdf"), pdf.substr(0, 40)));
    ASSERT_TRUE(apptest::WriteFile(Path("book.CEB"), "not a ceb file at all"));
    for (const char* name : {"broken.pdf", "book.CEB"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(m_convertor.Convert(Path(name), Path("bad.ofd"), nullptr, false));
        EXPECT_FALSE(QFile::exists(Path("bad.ofd")));
    }
}

}  // namespace
