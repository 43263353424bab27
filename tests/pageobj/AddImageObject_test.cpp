// The add-image tool and the picture items of the page-object menu through
// the reader's window: a drag over a page (turned or not) and a picture
// chosen in the scripted picker give one upright image object in the box,
// its bytes a MultiMedia resource, in one undo step; data no reader takes
// adds nothing; 11226 points an image at a new picture with undo, 11213
// writes the stored bytes to the chosen file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include "app/CQD_UndoMgr.h"
#include "app/IQD_App.h"
#include "app/IQD_ProviderMgr.h"
#include "app/ui/UiCommandSet.h"
#include "docview/CQD_OFD_Document.h"
#include "docview/CQD_PageView.h"
#include "docview/IQD_OFD_Provider.h"
#include "docview/IQD_PageObject.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"
#include "pageobj/CQD_POO_Instance.h"
#include "pageobj/tools/ImageObjectCommands.h"
#include "pageobj/tools/ImagePlacement.h"
#include "tests/pageobj/support/PageObjectWindow.h"
#include "tests/support/TextPackageFixture.h"

namespace {

using pageobjtest::PageObjectWindow;

const QString kModule = QStringLiteral("OFD_PageObjectOperate");

// A picture red in its left half and blue in its right half.
QImage HalvesPicture(int width, int height, QColor left = Qt::red, QColor right = Qt::blue) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixelColor(x, y, x < width / 2 ? left : right);
    return image;
}

bool Near(QColor got, QColor want) {
    return std::abs(got.red() - want.red()) < 60 && std::abs(got.green() - want.green()) < 60 &&
           std::abs(got.blue() - want.blue()) < 60;
}

// A PNG whose header declares width × height pixels, with one empty IDAT.
QByteArray PngDeclaring(quint32 width, quint32 height) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    auto chunk = [&png](const char* type, const QByteArray& data) {
        QByteArray body(type, 4);
        body += data;
        quint32 crc = 0xFFFFFFFFu;
        for (const char byte : body) {
            crc ^= static_cast<unsigned char>(byte);
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xFFFFFFFFu;
        char length[4], sum[4];
        qToBigEndian<quint32>(static_cast<quint32>(data.size()), length);
        qToBigEndian<quint32>(crc, sum);
        png += QByteArray(length, 4) + body + QByteArray(sum, 4);
    };
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8;  // bit depth
    header[9] = 2;  // RGB
    chunk("IHDR", header);
    chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    chunk("IEND", QByteArray());
    return png;
}

class AddImageObjectTest : public PageObjectWindow {
protected:
    void SetUp() override {
        PageObjectWindow::SetUp();
        PageObjectUiSeams& seams = Module()->Seams();
        seams.message = [this](QWidget*, const QString& text) { m_messages.append(text); };
        seams.openFile = [this](QWidget*, const QString& caption, const QString&, const QString& filter) {
            m_asked.append(caption + QLatin1Char('|') + filter);
            return m_answer;
        };
        seams.saveFile = [this](QWidget*, const QString& caption, const QString&, const QStringList& suffixes) {
            m_asked.append(caption + QLatin1Char('|') + suffixes.join(QLatin1Char(',')));
            return m_saveAnswer;
        };
    }
    IQD_OFD_Provider* Provider() { return m_app->GetProviderMgr()->GetOFDProvider(); }
    size_t UndoSteps() { return static_cast<CQD_UndoMgr*>(Undo())->GetUndoStepCount(Document()); }
    XK::CPage* Page() { return PageView()->GetSdkPage(); }
    bool OpenWithTool(const XK::test::TextPackageExtras& extras = {},
                      const QString& name = QStringLiteral("objects.ofd")) {
        if (!OpenBytes(XK::test::MakeTextPackage({{"Alpha line", "Beta line"}}, extras), name)) return false;
        // Half size, so that the whole page shows, turned or not.
        ActiveFrame()->SetZoom(0, 0.5f);
        Paint();
        return DispatchUiTrigger(m_app.get(), kModule, 11243) && Provider()->GetCurrentToolName() == "AddImageObject";
    }
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        QFile file(TempPath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QString WritePicture(const QString& name, const QImage& image, const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, format));
        return WriteFile(name, bytes);
    }
    // The image objects of a layer of the page, in order.
    std::vector<XK::CImageObject*> Images(int layer = 0) {
        std::vector<XK::CImageObject*> out;
        XK::CLayer* l = Page() ? Page()->GetLayer(layer) : nullptr;
        for (int i = 0; l && i < l->GetObjectCount(); ++i)
            if (l->GetObject(i)->GetObjectKind() == XK::kObjectImage)
                out.push_back(static_cast<XK::CImageObject*>(l->GetObject(i)));
        return out;
    }
    XK::CMultimedia* Media(uint32_t id) {
        XK::CResources* resources = Document()->GetSdkDocument()->GetResources();
        return dynamic_cast<XK::CMultimedia*>(resources->FindResource(std::to_string(id)).get());
    }
    // A drag over page millimetres (x, y) to (x2, y2).
    void DragBox(float x, float y, float x2, float y2) {
        Drag(Device(x, y), Device(x2, y2));
    }
    // The colours a quarter in from the left and right of the picture as
    // the view shows it in its Boundary, fitted with its aspect (2 : 1).
    std::pair<QColor, QColor> ShownHalves(const XK::OfdBox& box) {
        const QImage shown = Grab();
        const QRect r = PageView()->PageRectToDevice(XK::CFX_RectF{box.x, box.y, box.width, box.height});
        const double fit = std::min(r.width() / 2.0, r.height() / 1.0);
        const QPoint centre = r.center();
        const int quarter = static_cast<int>(fit * 2 / 4);
        return {shown.pixelColor(centre.x() - quarter, centre.y()), shown.pixelColor(centre.x() + quarter, centre.y())};
    }

    QString m_answer;
    QString m_saveAnswer;
    QStringList m_asked;
};

TEST_F(AddImageObjectTest, ADragAndAPictureGiveOneUprightImageOnEveryTurnedPage) {
    const QString picture = WritePicture(QStringLiteral("halves.png"), HalvesPicture(400, 200), "PNG");
    // The file's Rotate, one set in memory (0: none) and the Rotate the
    // page then has. The loader reads a negative Rotate as 0, so that page
    // shows unturned and takes the picture as an unturned one; a negative
    // Rotate set in memory counts modulo 360.
    const struct {
        int file, memory, rotate;
    } rows[] = {{0, 0, 0}, {90, 0, 90}, {180, 0, 180}, {270, 0, 270}, {0, -90, -90}, {-90, 0, 0}};
    int run = 0;
    for (const auto& row : rows) {
        const int rotate = row.rotate;
        SCOPED_TRACE(testing::Message() << "Rotate " << row.file << " in the file, " << row.memory << " in memory");
        XK::test::TextPackageExtras extras;
        extras.rotate = row.file;
        ASSERT_TRUE(OpenWithTool(extras, QStringLiteral("turned%1.ofd").arg(run++)));
        if (row.memory != 0) {
            Page()->SetRotate(row.memory);
            PageView()->ReloadPage();
            Document()->UpdateView(true);
            Paint();
        }
        ASSERT_EQ(Page()->GetRotate(), rotate);
        EXPECT_TRUE(DispatchUiIsChecked(m_app.get(), kModule, 11243));
        m_answer = picture;
        m_asked.clear();
        const size_t steps = UndoSteps();
        DragBox(40, 150, 140, 230);
        ASSERT_EQ(m_asked.size(), 1);
        EXPECT_TRUE(m_asked[0].startsWith(QStringLiteral("请选择图片文件|图片文件 (*.bmp *jpeg *jpg *gif *.tif")));
        const std::vector<XK::CImageObject*> images = Images();
        ASSERT_EQ(images.size(), 1u);
        XK::CImageObject* image = images[0];
        // The Boundary is the dragged box, the CTM the upright placement.
        const XK::OfdBox box = image->GetBoundary();
        // Within the pixels of a half-size view.
        EXPECT_NEAR(box.x, 40, 1.5);
        EXPECT_NEAR(box.y, 150, 1.5);
        EXPECT_NEAR(box.width, 100, 1.5);
        EXPECT_NEAR(box.height, 80, 1.5);
        const ImagePlacement want =
            PlaceUprightImage(XK::CFX_RectF{box.x, box.y, box.width, box.height}, 400, 200, rotate);
        const XK::OfdMatrix ctm = image->GetCTM();
        EXPECT_FLOAT_EQ(ctm.a, want.ctm.a);
        EXPECT_FLOAT_EQ(ctm.b, want.ctm.b);
        EXPECT_FLOAT_EQ(ctm.c, want.ctm.c);
        EXPECT_FLOAT_EQ(ctm.d, want.ctm.d);
        EXPECT_FLOAT_EQ(ctm.e, want.ctm.e);
        EXPECT_FLOAT_EQ(ctm.f, want.ctm.f);
        // Its resource: the file's bytes as an Image.
        XK::CMultimedia* media = Media(image->GetResourceID());
        ASSERT_NE(media, nullptr);
        EXPECT_EQ(media->GetMediaType(), L"Image");
        EXPECT_EQ(media->GetFormat(), L"png");
        QByteArray stored;
        ASSERT_TRUE(ReadImageResourceBytes(media, stored));
        QFile original(picture);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored, original.readAll());
        EXPECT_EQ(UndoSteps(), steps + 1);
        EXPECT_TRUE(Document()->IsModified());
        // On screen red stands left of blue: upright (a page the loader
        // reads is never turned by a negative Rotate).
        if (rotate >= 0) {
            const auto [left, right] = ShownHalves(box);
            EXPECT_TRUE(Near(left, Qt::red)) << left.name().toStdString();
            EXPECT_TRUE(Near(right, Qt::blue)) << right.name().toStdString();
        }
        m_window->CloseAllChildFrames();
    }
}

TEST_F(AddImageObjectTest, PressesAndDragsThatOpenNoPicker) {
    ASSERT_TRUE(OpenWithTool());
    m_answer = WritePicture(QStringLiteral("halves.png"), HalvesPicture(40, 20), "PNG");
    // A press outside the page is not taken; a click without a move opens
    // nothing.
    const XK::CFX_RectF pixels = PageView()->GetPageRect();
    const QPoint outside(static_cast<int>(pixels.left) - 5, static_cast<int>(pixels.top) + 50);
    Drag(outside, outside + QPoint(60, 60));
    Click(Device(50, 150));
    EXPECT_TRUE(m_asked.isEmpty());
    // A cancelled picker adds nothing and leaves the document unmodified.
    m_answer.clear();
    DragBox(40, 150, 90, 200);
    EXPECT_EQ(m_asked.size(), 1);
    EXPECT_TRUE(Images().empty());
    EXPECT_FALSE(Document()->IsModified());
    // A drag past the page's edge is clamped to it.
    m_answer = TempPath(QStringLiteral("halves.png"));
    Drag(Device(150, 200), Device(260, 230));
    ASSERT_EQ(Images().size(), 1u);
    const XK::OfdBox box = Images()[0]->GetBoundary();
    EXPECT_NEAR(box.x + box.width, 210, 1.0);
    EXPECT_NEAR(box.y + box.height, 230, 1.0);
}

TEST_F(AddImageObjectTest, DataNoReaderTakesShowsTheMessageAndAddsNothing) {
    ASSERT_TRUE(OpenWithTool());
    const std::vector<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("notes.png"), QByteArray("these are words, not a picture\n")},
        {QStringLiteral("huge.png"), PngDeclaring(100000, 100000)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name.toStdString());
        m_messages.clear();
        m_answer = WriteFile(name, bytes);
        const size_t steps = UndoSteps();
        DragBox(40, 150, 90, 200);
        EXPECT_EQ(m_messages, QStringList{QStringLiteral("图片数据解析失败，请重新选择。")});
        EXPECT_TRUE(Images().empty());
        EXPECT_EQ(UndoSteps(), steps);
        EXPECT_FALSE(Document()->IsModified());
    }
}

TEST_F(AddImageObjectTest, AnUpperCaseSuffixKeepsItsCase) {
    ASSERT_TRUE(OpenWithTool());
    m_answer = WritePicture(QStringLiteral("photo.JPG"), HalvesPicture(64, 32), "JPG");
    DragBox(40, 150, 90, 200);
    ASSERT_EQ(Images().size(), 1u);
    XK::CMultimedia* media = Media(Images()[0]->GetResourceID());
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->GetFormat(), L"JPG");
    EXPECT_TRUE(QString::fromStdWString(media->GetMediaFileName()).endsWith(QStringLiteral(".JPG")));
    // Saved and reopened, the picture is there under that name.
    std::unique_ptr<XK::CParser> reopened = SaveAndReopen(QStringLiteral("photo.ofd"));
    ASSERT_NE(reopened, nullptr);
    XK::CDocument* saved = reopened->GetDocument(XK::DocRef{0, -1});
    auto* again = dynamic_cast<XK::CMultimedia*>(
        saved->GetResources()->FindResource(std::to_string(Images()[0]->GetResourceID())).get());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(QString::fromStdWString(again->GetMediaFileName()).endsWith(QStringLiteral(".JPG")));
    QByteArray bytes;
    EXPECT_TRUE(ReadImageResourceBytes(again, bytes));
    QFile original(m_answer);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes, original.readAll());
}

TEST_F(AddImageObjectTest, APageOfThreeLayersTakesTheImageInItsFirstAndUndoRedoIt) {
    XK::test::TextPackageExtras extras;
    extras.objects = "</ofd:Layer><ofd:Layer ID=\"950\"></ofd:Layer><ofd:Layer ID=\"951\">";
    ASSERT_TRUE(OpenWithTool(extras));
    ASSERT_EQ(Page()->GetLayerCount(), 3);
    m_answer = WritePicture(QStringLiteral("halves.png"), HalvesPicture(40, 20), "PNG");
    const size_t steps = UndoSteps();
    DragBox(40, 150, 90, 200);
    ASSERT_EQ(Images(0).size(), 1u);
    EXPECT_TRUE(Images(1).empty());
    EXPECT_TRUE(Images(2).empty());
    const uint32_t id = Images(0)[0]->GetID();
    EXPECT_EQ(UndoSteps(), steps + 1);
    ASSERT_TRUE(Undo()->Undo(Document()));
    Paint();
    EXPECT_TRUE(Images(0).empty());
    ASSERT_TRUE(Undo()->Redo(Document()));
    Paint();
    ASSERT_EQ(Images(0).size(), 1u);
    EXPECT_EQ(Images(0)[0]->GetID(), id);
}

TEST_F(AddImageObjectTest, ThePictureItemsReplaceWithUndoAndExtractTheStoredBytes) {
    ASSERT_TRUE(OpenWithTool());
    const QString first = WritePicture(QStringLiteral("halves.png"), HalvesPicture(400, 200), "PNG");
    m_answer = first;
    DragBox(40, 150, 140, 200);
    ASSERT_EQ(Images().size(), 1u);
    const uint32_t imageId = Images()[0]->GetID();
    const uint32_t oldResource = Images()[0]->GetResourceID();
    // Nothing selected: both items are off.
    EXPECT_FALSE(DispatchUiIsEnabled(m_app.get(), kModule, 11213));
    EXPECT_FALSE(DispatchUiIsEnabled(m_app.get(), kModule, 11226));
    // The image selected with the tool "PageObjects".
    ASSERT_TRUE(DispatchUiTrigger(m_app.get(), kModule, 11241));
    Click(Centre(imageId));
    ASSERT_EQ(SelectedIds(), std::vector<uint32_t>{imageId});
    EXPECT_TRUE(DispatchUiIsEnabled(m_app.get(), kModule, 11213));
    EXPECT_TRUE(DispatchUiIsEnabled(m_app.get(), kModule, 11226));

    // 11213: the chosen file holds the stored bytes unchanged.
    m_saveAnswer = TempPath(QStringLiteral("extracted.png"));
    m_asked.clear();
    ASSERT_TRUE(DispatchUiTrigger(m_app.get(), kModule, 11213));
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_EQ(m_asked[0], QStringLiteral("提取图片|png"));
    QFile extracted(m_saveAnswer), original(first);
    ASSERT_TRUE(extracted.open(QIODevice::ReadOnly));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(extracted.readAll(), original.readAll());

    // 11226: a green and yellow picture, in one step; undo points back.
    const size_t steps = UndoSteps();
    m_answer = WritePicture(QStringLiteral("other.png"), HalvesPicture(400, 200, Qt::green, Qt::yellow), "PNG");
    ASSERT_TRUE(DispatchUiTrigger(m_app.get(), kModule, 11226));
    Paint();
    XK::CImageObject* image = static_cast<XK::CImageObject*>(Model(imageId));
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image->GetResourceID(), oldResource);
    EXPECT_EQ(UndoSteps(), steps + 1);
    auto [left, right] = ShownHalves(image->GetBoundary());
    EXPECT_TRUE(Near(left, Qt::green)) << left.name().toStdString();
    EXPECT_TRUE(Near(right, Qt::yellow)) << right.name().toStdString();
    ASSERT_TRUE(Undo()->Undo(Document()));
    Paint();
    image = static_cast<XK::CImageObject*>(Model(imageId));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetResourceID(), oldResource);
    std::tie(left, right) = ShownHalves(image->GetBoundary());
    EXPECT_TRUE(Near(left, Qt::red)) << left.name().toStdString();
    EXPECT_TRUE(Near(right, Qt::blue)) << right.name().toStdString();

    // Without the selection the items are off again.
    Document()->ClearPageObjectSelection();
    EXPECT_FALSE(DispatchUiIsEnabled(m_app.get(), kModule, 11226));
}

}  // namespace
