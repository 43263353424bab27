// A PDF document of the reader's windows: the file read through its
// IFileStream, unlocked with a password, its pages' geometry read from the
// page tree, and pages that keep what they were parsed into (the display
// lists they draw from, their text) until they are dropped.
//
// Page geometry: MuPDF's page space is the page as shown (its /Rotate
// applied, normalised as MuPDF does), y down, its origin at the top-left
// corner of the cropped page. The reader keeps PDF points in user space
// (unrotated, y up) and maps them with the page's user-to-page matrix, then
// the view's quarter turns inside the shown page, then the scale and
// offset of the device rectangle (PdfDisplayMatrix).
//
// Pages draw as PdfSealRenderer draws them: contents, then annotations,
// then widgets in array order, signature seals blended into the page. A
// page records this once into display lists ("parsed"); strips are drawn
// from the lists until ClearRenderCache drops them.
//
// Threads: the document and each of its pages take the document's one
// mutex for every call, so the GUI thread and a sizing thread may share
// them; each thread calls MuPDF on its own cloned context. A page keeps
// its document's state alive, so pages may outlive the PdfDocument object.
// The header shows no MuPDF type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CFX_PointF.h"
#include "ofd/pdfext/CFX_RectF.h"

namespace XK {

class RenderDevice;

class IFileStream;
class PdfPage;

// Where a page lies: userToPage maps user space to MuPDF's page space;
// userBox is the cropped page in user space (left, top = smallest x and y);
// width and height are the page as shown, in points.
struct PdfPageGeometry {
    CFX_Matrix userToPage;
    CFX_RectF userBox;
    float width = 0.0f;
    float height = 0.0f;
};

// User space to the device rectangle (left, top, width, height) in pixels,
// the shown page turned viewTurns quarter turns clockwise inside it.
CFX_Matrix PdfDisplayMatrix(const PdfPageGeometry& geometry, int left, int top, int width, int height,
                            int viewTurns);

// The whole pixels a page side of `points` takes at `dpi`, rounded as
// MuPDF rounds a page's device box: outward, with a thousandth of a pixel
// forgiven, in single precision. A page drawn by `mutool draw -r dpi` has
// this size; 0 for a side or resolution that is not a positive number.
int PdfPixelExtent(float points, float dpi);

// One name of a document's embedded files: its key in the EmbeddedFiles
// name tree (UTF-8) and the object number of its Filespec dictionary, 0
// when the tree's value is a direct object (such a file is listed but not
// opened).
struct PdfEmbeddedFile {
    std::string name;
    uint32_t specObject = 0;
};

// A destination inside the document: the page index and the view, in the
// page's user space (points, y up). Kinds as the PDF names them; the values
// a kind takes are set in given (a null in the array leaves the view's own
// value).
struct PdfDest {
    enum Kind { kXYZ, kFit, kFitH, kFitV, kFitR, kFitB, kFitBH, kFitBV };
    enum Given : uint8_t { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8, kZoom = 16 };
    int pageIndex = -1;  // -1: no destination in this document
    int kind = kFit;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f, zoom = 0.0f;
    uint8_t given = 0;
    bool IsValid() const { return pageIndex >= 0; }
};

// One entry of the document outline: its title (UTF-8, as given, empty
// when none), the object number of its dictionary (0 for a direct one: a
// handle, not a MuPDF pointer), its destination (its Dest, named ones
// looked up, else the D of a GoTo action; invalid when it has none here)
// and its children in order.
struct PdfOutlineEntry {
    std::string title;
    uint32_t object = 0;
    PdfDest dest;
    std::vector<PdfOutlineEntry> children;
};

struct PdfAnnotInfo;
struct PdfSignatureWidget;
struct PdfSignatureValue;

// The Info dictionary of a PDF (PdfDocument::ReadInfo).
struct PdfInfoRecord {
    bool present = false;
    std::string title, subject, author, keywords, creator, producer;  // UTF-8
    std::string creationDate, modDate;                                 // bytes as stored
};

// One font dictionary of a PDF (PdfDocument::ListFonts): its BaseFont
// (UTF-8 from the name's bytes read as GB18030), its type ("Type0"
// refined from its first descendant: "Type1 (CID)", "TrueType (CID)" or
// that descendant's Subtype; other fonts their Subtype), its Encoding when
// that is a name or string, and whether its first descendant's descriptor
// has a FontFile2.
struct PdfFontRecord {
    std::string name;
    std::string type;
    std::string encoding;
    bool embeddedTrueType = false;
};

class PdfDocument {
public:
    // The PDF in the stream (a reference of its own is kept). Null for a
    // null stream, bytes that are not a PDF, or when MuPDF is not started.
    // An encrypted document opens locked until Unlock succeeds.
    static std::unique_ptr<PdfDocument> Open(IFileStream* stream);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    bool IsEncrypted() const;
    // Whether a password is still needed.
    bool IsLocked() const;
    // Tries the password's GB18030 bytes, then its UTF-8 bytes (revision 6
    // files), then its Latin-1 bytes. True when one unlocks the document;
    // the accepted bytes are kept (GetPasswordBytes) and wiped with the
    // document.
    bool Unlock(const std::string& utf8Password);
    // Tries exactly these bytes (a password accepted before).
    bool UnlockWithBytes(const std::string& bytes);
    const std::string& GetPasswordBytes() const;

    // The permission word P of the encryption dictionary; every bit set for
    // a document without encryption.
    uint32_t GetPermissionWord() const;
    // 0 while locked.
    int GetPageCount() const;
    IFileStream* GetFileStream() const;

    // The page's geometry from the page tree alone: no page is loaded.
    // False out of range or while locked.
    bool GetPageGeometry(int index, PdfPageGeometry& out) const;
    // The page, loaded but not parsed; null out of range, while locked or
    // when it cannot be loaded.
    std::unique_ptr<PdfPage> LoadPage(int index) const;

    // The whole document written anew (no incremental update) into out;
    // false when MuPDF fails. The caller writes the bytes beside the target
    // and renames.
    bool WriteToBuffer(std::string& out) const;

    // The names of the catalogue's Names/EmbeddedFiles tree, sorted by
    // name. A node's Names array is read before its Kids (the last of an
    // odd count ignored); a later equal name replaces an earlier one; kids
    // are followed depth-first in array order, each node once and no
    // deeper than 32 levels. Empty while locked or without a tree.
    std::vector<PdfEmbeddedFile> ListEmbeddedFiles() const;
    // The file name a Filespec dictionary gives: UF as a PDF text string, else the
    // bytes of F read as GB18030. Empty for none.
    std::string GetFileSpecName(uint32_t specObject) const;
    // Hands the decoded data of the Filespec's EF/F stream to sink in
    // blocks of at most 1 MiB. False when the Filespec has no such
    // stream, the data does not decode whole, or sink returns false.
    bool OpenEmbeddedFile(uint32_t specObject, const std::function<bool(const char* data, size_t size)>& sink,
                          std::string* error = nullptr) const;

    // The outline: the First/Next chains from the catalogue's Outlines,
    // each entry once (a chain that comes back to an entry stops there),
    // no deeper than kMaxOutlineDepth levels. Empty while locked, without
    // an outline, or when the root's Count is below 1.
    static constexpr int kMaxOutlineDepth = 64;
    std::vector<PdfOutlineEntry> ReadOutline() const;
    // The annotations of the page's Annots array, in array order (each
    // dictionary once); empty out of range or while locked.
    std::vector<PdfAnnotInfo> ListPageAnnots(int pageIndex) const;

    // The Info dictionary's texts as MuPDF decodes them (UTF-8) and its two
    // dates as the bytes stored; present false without one or while locked.
    PdfInfoRecord ReadInfo() const;
    // The font dictionaries the pages use: those of each page's
    // Resources/Font, of the form XObjects of its Resources/XObject and of
    // its annotations' normal appearances and the XObjects in their
    // resources (only
    // indirect references; nested XObjects are not followed), once per
    // name, in the order met. The walk visits at most maxObjects
    // dictionaries, so a looping or huge resource graph ends; empty while
    // locked.
    static constexpr int kMaxFontWalkObjects = 200000;
    std::vector<PdfFontRecord> ListFonts(int maxObjects = kMaxFontWalkObjects) const;

    struct Impl;

private:
    // The signature field readers (PdfSignatures.h) walk the objects.
    friend std::vector<PdfSignatureWidget> ListPdfSignatureWidgets(const PdfDocument& document);
    friend PdfSignatureValue ReadPdfSignatureValue(const PdfDocument& document, const PdfSignatureWidget& widget);

    explicit PdfDocument(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> m_impl;
};

// One character of a page's text: its code point and its box in user
// space (left, top = smallest x and y). Lines are separated by one
// generated line break, which has no box.
struct PdfTextChar {
    char32_t code = 0;
    CFX_RectF box;
    bool generated = false;
};

// The text of one page in MuPDF's structured-text order, made by
// PdfPage::GetTextPage and kept by the page.
class PdfTextPage {
public:
    ~PdfTextPage();
    PdfTextPage(const PdfTextPage&) = delete;
    PdfTextPage& operator=(const PdfTextPage&) = delete;

    int GetCharCount() const { return static_cast<int>(m_chars.size()); }
    const std::vector<PdfTextChar>& GetChars() const { return m_chars; }
    // The characters from start on: count + 70 % more of them for a count
    // above 5, else twice count, both ends included, up to the last one;
    // generated line breaks are skipped. Empty for a negative count or a
    // start outside the page.
    std::u32string GetText(int start, int count) const;
    // The text of the characters whose centres lie inside the rectangle
    // (user space), in text order with a line break between lines, UTF-8.
    std::string GetTextInRect(const CFX_RectF& userRect) const;
    // The boxes (user space) of the page's text spans, consecutive
    // duplicates removed.
    const std::vector<CFX_RectF>& GetObjectRects() const { return m_objectRects; }
    // The text between two points (user space) in reading order, as MuPDF
    // highlights a selection: one rectangle (user space) per run of
    // characters of a line.
    std::vector<CFX_RectF> GetFlowRects(const CFX_PointF& from, const CFX_PointF& to) const;
    // The characters whose box meets the rectangle (user space), one
    // rectangle (user space) per line over those of its characters.
    std::vector<CFX_RectF> GetAreaRects(const CFX_RectF& userRect) const;

    struct Impl;

private:
    friend class PdfPage;
    explicit PdfTextPage(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
    std::vector<PdfTextChar> m_chars;
    std::vector<CFX_RectF> m_objectRects;
};

// One entry of a page's /Annots, in array order: its subtype, its field
// type and whether the field holds a value (FT and V, inherited from the
// parent fields), and its Rect in user space (left, top = smallest x and
// y, that is the rectangle's left and bottom). The annotation list's
// reading (PdfDocument::ListPageAnnots) also gives the object number of
// its dictionary (0 for a direct one: a handle, not a MuPDF pointer) and
// its T, M and CreationDate as written (UTF-8); it leaves the field
// members alone.
struct PdfAnnotInfo {
    int index = 0;
    std::string subtype;
    std::string fieldType;
    bool hasValue = false;
    CFX_RectF rect;
    uint32_t object = 0;
    std::string author;
    std::string modified;
    std::string created;
};

class PdfPage {
public:
    ~PdfPage();
    PdfPage(const PdfPage&) = delete;
    PdfPage& operator=(const PdfPage&) = delete;

    int GetIndex() const { return m_index; }
    const PdfPageGeometry& GetGeometry() const { return m_geometry; }

    // Whether the display lists are made.
    bool IsParsed() const;
    // Records the page (contents, annotations, widgets) into display
    // lists; true when they are there.
    bool Parse();
    // Drops the display lists; the next draw records them again.
    void ClearRenderCache();
    // Draws the page over the target (kBgra) with matrix mapping user space
    // to target pixels, from the display lists (recorded first when
    // needed). False for another format or when MuPDF fails.
    bool Render(const CFX_Matrix& userToDevice, CFX_DIBitmap* target);
    // Runs the page as it prints (annotations and optional content for
    // printing) into the device, a print sheet's included, with matrix
    // mapping user space to device pixels; under the interpreter lock.
    // On a vector sheet (600 device pixels per inch) shadings, tiling
    // patterns and soft masks become pictures at 300 dpi, the rest stays
    // vector, and gray turns colours into gray. False when MuPDF fails.
    bool RunForPrint(const CFX_Matrix& userToDevice, RenderDevice& device, bool gray = false);
    // The pictures the last run onto a vector sheet made.
    int GetPrintIslandCount() const { return m_lastIslands; }

    // The page's annotations as the page dictionary lists them, read on
    // every call.
    std::vector<PdfAnnotInfo> ReadAnnots() const;

    // The page's text, made on first request; null when MuPDF fails.
    const PdfTextPage* GetTextPage();
    void ReleaseTextPage();

    struct Impl;

private:
    friend class PdfDocument;
    PdfPage(std::unique_ptr<Impl> impl, int index, const PdfPageGeometry& geometry);
    std::unique_ptr<Impl> m_impl;
    int m_index;
    PdfPageGeometry m_geometry;
    int m_lastIslands = 0;
};

}  // namespace XK
