// The stamp tool ("StampToolHandler"). The stamp module gives it a picture
// and a subtype and makes it current; the picture then follows the pointer
// over the page at its printed size, pushed inside the page, and a click
// inside the page lays it there as a stamp annotation (one image object
// over a new multimedia resource), selected and current, with an undo
// item; the release makes "Hand" current. Escape or the right button
// drop the picture. The stamp service lays stamps in given boxes through
// PlaceStampInBox (selected, not current, no undo item).
//
// The picture's bytes are read into memory once, when it is given
// (SetStampImage), and every placement makes its resource from them, so a
// later change or removal of the file cannot change a placed stamp, and a
// picture that cannot be read places nothing. Pictures above 2^28 pixels
// are refused before decoding. Where the picture goes is StampEngine's;
// the tool holds the picture and makes the stamp. GUI thread only; owned
// by the OFD provider.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include "annot/AnnotToolStyle.h"
#include "annot/special/stamp/StampEngine.h"
#include "docview/IQD_ToolHandler.h"
#include "ofd/pdfext/CFX_RectF.h"

class IQD_Annot;
class IQD_App;

class CQD_StampToolHandler : public IQD_ToolHandler {
public:
    explicit CQD_StampToolHandler(IQD_App* app);

    QString GetName() override { return QStringLiteral("StampToolHandler"); }
    // Clears the active document's text and annotation selections, then
    // reads the styles.
    void Activate() override;
    // "Alpha" (255), "Creator" and "Remark" of Stamp, DocNumStamp,
    // DateStamp, SignStamp and PreSign from the settings group "Annot".
    void ReloadStyle() override;
    void ForgetDocument(IQD_Base_Document* document) override;
    bool HasCapture() override { return m_armed; }
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    bool OnLButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnLButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseMove(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonDown(IQD_PageView* view, const QPoint& point) override;
    bool OnRButtonUp(IQD_PageView* view, const QPoint& point) override;
    bool OnMouseWheel(IQD_PageView* view, int delta, const QPoint& point) override;
    bool Draw(IQD_PageView* view, QPainter* painter, QPaintDevice* device) override;

    // The subtype of the next stamp ("Stamp", "PreSign", "DocNumStamp",
    // "DateStamp", "SignStamp", "SignAdjust").
    void SetStampSubtype(const QString& subtype) { m_subtype = subtype; }
    QString GetStampSubtype() const { return m_subtype; }
    // Reads and decodes the picture file. An empty path changes nothing;
    // a file that is missing, unreadable or no picture drops any picture
    // held before (false).
    bool SetStampImage(const QString& path);
    // The same from the bytes of an image file of the suffix's kind.
    bool SetStampImageData(const QByteArray& bytes, const QString& suffix);
    bool HasPicture() const { return !m_bytes.isEmpty() && !m_picture.isNull(); }
    bool IsArmed() const { return m_armed; }
    const QImage& Picture() const { return m_picture; }
    // Where the preview was drawn last: the next stamp's device box.
    QRect PreviewRect() const { return m_engine.Preview(); }

    // A stamp at the preview rectangle from the held picture (the point
    // plays no part); null, nothing made, without a picture or document.
    IQD_Annot* PlaceStampAtPreview(IQD_PageView* view, const QPoint& point);
    // A stamp in the page box from the picture file or from image bytes;
    // Creator, Remark and Alpha from the Stamp record whatever the subtype;
    // the picture turned against the page's rotation only with
    // rotateWithPage; a clip of positive width or height clips the
    // picture. A "SignAdjust" stamp becomes the document's unlocked seal.
    // Null, nothing made, when the picture cannot be read.
    IQD_Annot* PlaceStampInBox(IQD_PageView* view, const QString& path, const XK::CFX_RectF& boundary,
                               const XK::CFX_RectF& clip, bool rotateWithPage);
    IQD_Annot* PlaceStampDataInBox(IQD_PageView* view, const QByteArray& bytes, const QString& suffix,
                                   const XK::CFX_RectF& boundary, const XK::CFX_RectF& clip, bool rotateWithPage);

    // The record of a subtype (Stamp, DocNumStamp, DateStamp, SignStamp,
    // PreSign); defaults for any other.
    AnnotToolStyle StyleOf(const QString& subtype) const;

private:
    // Escape: the picture dropped, "Hand" current.
    void Cancel();
    void Disarm();
    // The picture's size in the page view's pixels at its printed size,
    // turned with the page.
    QSize PreviewSize(IQD_PageView* view) const;
    // The stamp annotation with its picture: Creator and Remark of style,
    // Boundary box, one image object (Boundary (0, 0, w, h), matrix, the
    // style's Alpha, the clip when given). Null, and nothing left behind,
    // when any step fails.
    IQD_Annot* BuildStamp(IQD_PageView* view, const QByteArray& bytes, const QString& suffix,
                          const XK::CFX_RectF& box, const AnnotToolStyle& style, bool rotate,
                          const XK::CFX_RectF* clip);

    IQD_App* m_app;
    IQD_PageView* m_view = nullptr;
    bool m_armed = false;
    StampEngine m_engine;
    // Stamp, DocNumStamp, DateStamp, SignStamp, PreSign.
    AnnotToolStyle m_styles[5];
    QString m_path;
    QByteArray m_bytes;
    QString m_suffix;
    QImage m_picture;
    QString m_subtype;
};

// Reads a picture file into memory and decodes it: false (outputs cleared)
// for a missing or unreadable file, one above the part limit, one that is
// no picture or one above 2^28 pixels (refused before decoding).
bool ReadStampPicture(const QString& path, QByteArray& bytes, QImage& picture);
// Decodes picture bytes under the same pixel limit.
bool DecodeStampPicture(const QByteArray& bytes, QImage& picture);
