/*
 * Makes a stamp picture by changing the texts of a template page in memory and drawing that page.
 * RenderStampTemplate parses the package bytes, lets FillStampTemplate write the texts by object
 * ID, then draws page 0 into a bitmap and converts it to a QImage. A step that fails ends in an
 * empty result, but a missing text object does not: the picture is then drawn without that text
 * replaced. The padding helpers are not applied on this path, so the texts arrive already padded.
 */
#include "annot/special/stamp/StampTemplate.h"

#include <algorithm>
#include <memory>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImageWriter>

#include "app/RenderPageToBitmap.h"
#include "app/helpers/BitmapImage.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CParser.h"
#include "ofd/page/CLayer.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CTextObject.h"
#include "ofd/pdfext/CFX_DIBitmap.h"

namespace {

// Template packages are a few kilobytes; anything near this is no template.
constexpr qint64 kMaxTemplateBytes = qint64{16} * 1024 * 1024;

// The ID is compared on text objects only: another object with the same ID is passed over, and a
// page block is searched whatever its own ID is.
XK::CTextObject* FindIn(XK::CGraphicObject* object, uint32_t id) {
    if (!object) return nullptr;
    if (object->GetObjectKind() == XK::kObjectText)
        return object->GetID() == id ? static_cast<XK::CTextObject*>(object) : nullptr;
    if (object->GetObjectKind() == XK::kObjectPageBlock) {
        auto* block = static_cast<XK::CPageBlockObject*>(object);
        for (int i = 0; i < block->GetObjectCount(); ++i)
            if (XK::CTextObject* found = FindIn(block->GetObject(i), id)) return found;
    }
    return nullptr;
}

}  // namespace

XK::CTextObject* FindTextObjectById(XK::CPage* page, uint32_t id) {
    if (!page) return nullptr;
    for (int i = 0; i < page->GetLayerCount(); ++i) {
        XK::CLayer* layer = page->GetLayer(i);
        if (!layer) continue;
        for (int j = 0; j < layer->GetObjectCount(); ++j)
            if (XK::CTextObject* found = FindIn(layer->GetObject(j), id)) return found;
    }
    return nullptr;
}

bool SetTextObjectText(XK::CPage* page, uint32_t id, const QString& text) {
    XK::CTextObject* object = FindTextObjectById(page, id);
    if (!object) return false;
    // Groups without a text code are skipped. The first code found takes the whole text and later
    // codes keep theirs, so a template text should sit in a single code.
    for (int i = 0; i < object->GetTextCodeGroupCount(); ++i) {
        XK::CTextCodeGroup* group = object->GetTextCodeGroup(i);
        if (XK::CTextCode* code = group ? group->GetTextCode() : nullptr) {
            code->SetText(text.toStdWString());
            return true;
        }
    }
    return false;
}

void FillStampTemplate(XK::CPage* page, const StampTemplateTexts& texts) {
    if (!page) return;
    // Written before the date is parsed, so that a date that does not read cannot keep these two
    // texts out.
    if (texts.documentNumber) {
        SetTextObjectText(page, 11, texts.abbreviation);
        SetTextObjectText(page, 17, texts.number);
    }
    // "2024-03-05 14" gives the texts 2024, 3, 5 and 14; the hour runs from 0 to 23.
    const QDateTime when = QDateTime::fromString(texts.date, QLatin1String(kStampDateFormat));
    if (!when.isValid()) return;
    SetTextObjectText(page, 19, QString::number(when.date().year()));
    SetTextObjectText(page, 20, QString::number(when.date().month()));
    SetTextObjectText(page, 21, QString::number(when.date().day()));
    SetTextObjectText(page, 22, QString::number(when.time().hour()));
}

// The odd blank goes in front: one character gets two blanks before it and one after. An empty
// text stays empty.
QString PadStampAbbreviation(const QString& text) {
    switch (text.size()) {
        case 1: return QStringLiteral("  ") + text + QLatin1Char(' ');
        case 2: return QLatin1Char(' ') + text + QLatin1Char(' ');
        case 3: return QLatin1Char(' ') + text;
        default: return text;
    }
}

// The side of the odd blank changes with the length: one character gets 3 blanks before and 2
// after, three get 1 and 2, five get 0 and 1.
QString PadStampNumber(const QString& text) {
    switch (text.size()) {
        case 1: return QStringLiteral("   ") + text + QStringLiteral("  ");
        case 2: return QStringLiteral("  ") + text + QStringLiteral("  ");
        case 3: return QLatin1Char(' ') + text + QStringLiteral("  ");
        case 4: return QLatin1Char(' ') + text + QLatin1Char(' ');
        case 5: return text + QLatin1Char(' ');
        default: return text;
    }
}

QByteArray ReadStampTemplate(const QString& path) {
    QFile file(path);
    // The size is tested before readAll, so an oversized file is not loaded into memory.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxTemplateBytes) return {};
    return file.readAll();
}

QImage RenderStampTemplate(const QByteArray& package, const StampTemplateTexts& texts, int dpi) {
    if (package.isEmpty() || dpi <= 0) return {};
    XK::CStreamRef stream = XK::CreateMemoryStreamCopy(package.constData(), static_cast<size_t>(package.size()));
    if (!stream) return {};
    // Only the parser has an owner here; document and page are plain pointers obtained from it, so
    // it has to live until the drawing is done.
    std::unique_ptr<XK::CParser> parser(XK::CreateParserFromStream(stream.Detach()));
    XK::CDocument* document = parser ? parser->GetDocument(XK::DocRef{0, -1}) : nullptr;
    XK::CPage* page = document && document->GetPageCount() > 0 ? document->GetPage(0) : nullptr;
    if (!page) return {};
    FillStampTemplate(page, texts);
    const XK::CFX_RectF box = page->GetBox(0);
    const double width = box.width / 25.4 * dpi, height = box.height / 25.4 * dpi;
    // The negated comparisons also turn away NaN, and the size is checked as 64-bit values before
    // the casts to int below. A side of 40 mm at 96 dpi gives 151.18, so 151 pixels.
    if (!(width >= 1) || !(height >= 1) || !XK::CFX_DIBitmap::IsSizeAllowed(int64_t(width), int64_t(height)))
        return {};
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    std::unique_ptr<XK::CFX_DIBitmap> bitmap = XK::CFX_DIBitmap::Create(w, h, XK::DibFormat::kBgra);
    if (!bitmap) return {};
    PageRenderOptions options;
    options.background = 0xFFFFFFFF;
    options.fillTarget = true;
    if (!RenderPageToBitmap(*bitmap, document, 0, XK::FX_RECT{0, 0, w, h}, options, true, true, true, true))
        return {};
    // The whole bitmap is opaque white below the drawing: its alpha plays
    // no part.
    return BitmapToImage(bitmap.get());
}

QSize StampPreviewSize(const QSize& image, const QSize& label) {
    if (image.isEmpty() || label.isEmpty()) return image;
    // A 400 × 100 image in a 200 × 100 label has s = 2 and becomes 200 × 50. With s below 1 a
    // small image is enlarged: 100 × 50 becomes 200 × 100.
    const double s = std::max(double(image.width()) / label.width(), double(image.height()) / label.height());
    return QSize(std::max(1, static_cast<int>(image.width() / s)), std::max(1, static_cast<int>(image.height() / s)));
}

QByteArray EncodeStampPng(const QImage& image) {
    if (image.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return {};
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) return {};
    return bytes;
}
