// The paste service of page content (IQD_PageObjectOperate): what the
// clipboard holds becomes new objects of the page under a device point of
// the active OFD document's view, one undo step per paste.
//
// Branches, by what the clipboard offers:
// - HTML and text, no image: the HTML's styled lines (PasteHtml: markup
//   read by a parser that fetches and runs nothing), or the plain text
//   when they give no line;
// - text (with or without an image, HTML or not): the plain text, laid out
//   by a hidden in-place edit in a box from the point to the page's right
//   and bottom edges, in the interface font at 5 mm, black;
// - an image without text: an image object of the image's size in
//   millimetres, turned with the page;
// - nothing else pastes.
// A point beside the page pastes at the top-left corner of the page's
// visible part. The document is marked modified only when an object was
// added. GUI thread only.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QString>

#include "app/IQD_PageObjectOperate.h"
#include "pageobj/paste/HtmlPasteWalk.h"

class CQD_EditTextObjectToolHandler;
class CQD_FontMap;
class CQD_SystemHandler;
class IQD_App;
class IQD_OFD_Document;
class IQD_PageView;
class QMimeData;

namespace XK {
class CLayer;
class CPage;
class CResources;
class CTextObject;
}  // namespace XK

class CQD_PageObjectOperate final : public IQD_PageObjectOperate {
public:
    explicit CQD_PageObjectOperate(IQD_App* app);
    ~CQD_PageObjectOperate() override;
    CQD_PageObjectOperate(const CQD_PageObjectOperate&) = delete;
    CQD_PageObjectOperate& operator=(const CQD_PageObjectOperate&) = delete;

    bool CanPaste() override;
    bool Paste(const QPoint& point) override;

    // The branch a clipboard of these offers takes.
    enum class Branch { None, Html, Text, Image };
    static Branch ChooseBranch(bool html, bool text, bool image);

    // The steps, for the tests: each adds its objects to the page of view at
    // the device point (already inside the page) with one undo step, and
    // answers whether it added any.
    bool PasteText(IQD_PageView* view, const QPoint& point, const QString& text);
    bool PasteImage(IQD_PageView* view, const QPoint& point, const QImage& image);
    // The HTML's styled lines from the point downwards, each line at the
    // point's x (whole millimetres), each run that is not blank one text
    // object in the first family of its list that has all its characters
    // (else the paste's default family), a character no chosen face has
    // written as a space; lines are never broken. False, nothing added,
    // for markup too large or too deep, without a body or without a line.
    bool PasteHtml(IQD_PageView* view, const QPoint& point, const QString& html);

    // Where every paste's HTML styles start: the interface font family,
    // 14 units (10.5 pt), black, weight 400.
    static HtmlStyleDefaults InitialHtmlDefaults();

    // The image a clipboard offers, decoded under Qt's allocation limit; a
    // null image when it offers none or it cannot be decoded.
    static QImage ClipboardImage(const QMimeData* data);

private:
    // The page view under the point, else the current one with the point
    // moved to the top-left corner of its visible part; null without a page.
    IQD_PageView* PageViewAt(IQD_OFD_Document* document, QPoint& point) const;
    // Pushes one kAdded item per object, in one group.
    void RecordAdded(IQD_PageView* view, const std::vector<XK::CTextObject*>& written);

    struct RunPlace {
        float height = 0;
        float advance = 0;
    };
    // The font map of a family name, made on first use and kept.
    CQD_FontMap* FontMapOf(const QString& family);
    // The face a family draws, with its metrics in thousandths of the em
    // and what it knows of its characters, made on first use and kept.
    struct Face;
    Face& FaceOf(const QString& family, bool bold, bool italic);
    QString ChooseFamily(const HtmlTextRun& run, const QString& fallback);
    float LineSpacing(const QString& family, float size, int weight, bool italic, int dpi);
    RunPlace MakeRun(XK::CLayer* layer, XK::CResources* resources, const HtmlTextRun& run,
                     const QString& fallback, float x, float y, int dpi, std::vector<XK::CTextObject*>& written);

    IQD_App* m_app;
    std::unique_ptr<CQD_EditTextObjectToolHandler> m_editor;
    std::unique_ptr<CQD_SystemHandler> m_system;
    std::map<QString, std::unique_ptr<CQD_FontMap>> m_fontMaps;
    std::map<QString, std::unique_ptr<Face>> m_faces;
    std::map<QString, float> m_lineSpacings;
};
