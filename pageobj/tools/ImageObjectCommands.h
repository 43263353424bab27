// The context menu's picture items for exactly one selected image object:
// "提取图片(&E)" (11213) writes the bytes its MultiMedia resource stores,
// unchanged, to a file the user names (through the safe writer), and
// "替换图片(&R)" (11226) reads a picture as the add-image tool does and
// points the object at a new resource holding it, as one undo step of kind 3
// whose undo points it back. GUI thread only.
#pragma once

#include <QByteArray>
#include <QString>

class IQD_App;
class IQD_OFD_Document;
class IQD_PageObject;
struct PageObjectUiSeams;

namespace XK {
class CMultimedia;
}

// The picture picker's filter (the add-image tool's too).
QString PictureFileFilter();

// The one selected object when it is an image object; null otherwise.
IQD_PageObject* SingleSelectedImage(IQD_OFD_Document* document);
// The MultiMedia resource the image object shows (page resources first,
// then the document's); null when it names none.
XK::CMultimedia* ImageResourceOf(IQD_OFD_Document* document, IQD_PageObject* image);
// The resource's stored bytes (at most the library's part cap); false when
// it has none.
bool ReadImageResourceBytes(XK::CMultimedia* resource, QByteArray& out);

// 11213: false when nothing was written (no picture, cancelled, a failed
// write, which the user is told).
bool ExtractSelectedImage(IQD_App* app, IQD_OFD_Document* document, const PageObjectUiSeams& seams);
// 11226: false when nothing changed (cancelled, data no reader takes, which
// the user is told).
bool ReplaceSelectedImage(IQD_App* app, IQD_OFD_Document* document, const PageObjectUiSeams& seams);
// The picture file as the image's new resource, one undo step; the
// document marked modified and its page reloaded.
bool ReplaceImageWithFile(IQD_App* app, IQD_OFD_Document* document, IQD_PageObject* image, const QString& path,
                          const PageObjectUiSeams& seams);
