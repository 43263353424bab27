// The pictures of the date and document-number stamps, made from their OFD
// templates (":/res/annot/stamp/dateseal1.ofd", "wenhaoseal1.ofd"): the
// package is opened from memory, the texts of a few text objects found by
// their IDs are replaced (11 the abbreviation, 17 the document number, 19
// to 22 year, month, day and hour) and the single page is drawn at the
// screen's resolution. No widgets; GUI thread (the fonts and the content
// resolver are the process's).
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace XK {
class CPage;
class CTextObject;
}  // namespace XK

inline constexpr const char* kDateStampTemplate = ":/res/annot/stamp/dateseal1.ofd";
inline constexpr const char* kDocNumStampTemplate = ":/res/annot/stamp/wenhaoseal1.ofd";
// The format of the date texts.
inline constexpr const char* kStampDateFormat = "yyyy-MM-dd hh";

// What goes into a template. The date text is read with kStampDateFormat;
// a text that does not read leaves the four date objects as they are. The
// abbreviation and the number (already padded) are written only when
// documentNumber is set.
struct StampTemplateTexts {
    QString date;
    bool documentNumber = false;
    QString abbreviation;
    QString number;
};

// The first text object of that ID: the page's layers in order, each
// layer's objects in order, page blocks searched the same way (depth
// first); null when there is none.
XK::CTextObject* FindTextObjectById(XK::CPage* page, uint32_t id);
// Replaces the text of the object's first text code; false when the
// object is missing or has no text code. Position, font, size and DeltaX
// stay the template's.
bool SetTextObjectText(XK::CPage* page, uint32_t id, const QString& text);
// Writes the texts into the page; missing objects are skipped. Year, month,
// day and hour are plain decimals without leading zeros ("3" for March).
void FillStampTemplate(XK::CPage* page, const StampTemplateTexts& texts);

// The abbreviation padded with blanks to 4 characters and the number to 6,
// centred as the stamp lays them out; longer texts come back unchanged.
QString PadStampAbbreviation(const QString& text);
QString PadStampNumber(const QString& text);

// The template package's bytes (a Qt resource or a file); empty when it
// cannot be read.
QByteArray ReadStampTemplate(const QString& path);
// The template with the texts drawn at dpi: the page box W × H mm becomes
// (W / 25.4 × dpi) × (H / 25.4 × dpi) pixels, each truncated, on white,
// as an opaque RGB32 image. Null when the bytes are no OFD package, the
// package has no document or page, or the page cannot be drawn.
QImage RenderStampTemplate(const QByteArray& package, const StampTemplateTexts& texts, int dpi);
// The size an image of size image takes in a preview of size label:
// image / s with s = max(image width / label width, image height / label
// height), each side truncated (at least 1). The image size for an empty
// label.
QSize StampPreviewSize(const QSize& image, const QSize& label);
// PNG bytes of the image; empty when encoding fails.
QByteArray EncodeStampPng(const QImage& image);
