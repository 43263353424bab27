/*
 * Opens, unlocks, reads, draws and rewrites a PDF through MuPDF. The document's state sits in one
 * shared Impl that pages and text pages also hold, so either can outlive the PdfDocument they came
 * from. Its mutex guards that state; where the interpreter lock is needed as well, it is taken
 * second, and nested calls such as Render into Parse need the mutex to be recursive. Work that may
 * raise a MuPDF error runs inside FzCall, whose result is then tested for null, zero or false.
 * Callers deal in user space, MuPDF in page space, and PdfPageGeometry::userToPage joins the two.
 */
#include "ofd/pdfext/PdfDocument.h"

#include "ofd/pdfext/RenderDeviceFz.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

#include "ofd/package/IFileStream.h"
#include "ofd/package/OpenSslSupport.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/pdfext/FzPathConversion.h"
#include "ofd/pdfext/PdfDocument_p.h"
#include "ofd/pdfext/PdfSealRender_p.h"
#include "ofd/pdfext/PrintIslands_p.h"
#include "ofd/pdfext/PrintSheetWriter.h"

namespace XK {

using PdfExt::CFzContext;
using PdfExt::FzCall;

namespace {

CFX_Matrix FromFz(fz_matrix m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }

// The Latin-1 bytes of UTF-8 text; false when a character lies beyond
// U+00FF.
bool Utf8ToLatin1(const std::string& utf8, std::string& out) {
    const std::wstring wide = Utf8ToWide(utf8);
    out.clear();
    for (wchar_t ch : wide) {
        // The cast to unsigned keeps a negative wchar_t from passing as a small value. On false,
        // out still holds the characters converted so far, so a caller must not use it as a
        // password.
        if (static_cast<uint32_t>(ch) > 0xFF) return false;
        out.push_back(static_cast<char>(ch));
    }
    return true;
}

// MuPDF takes a password as UTF-8 text and turns it into the bytes the
// revision uses: PDFDocEncoding up to revision 4, SASLprep-ed UTF-8 from
// revision 5. The text that gives exactly these bytes up to revision 4: each
// byte as the character PDFDocEncoding gives it. Empty when a byte has no
// character there.
std::string DocEncodingText(const std::string& bytes) {
    std::string text;
    for (unsigned char byte : bytes) {
        // Bytes below 0x80 stand for themselves and the table serves the upper half, so 0x80
        // becomes the bullet U+2022. A zero byte also yields rune 0 and ends the conversion, since
        // the result is later passed as a C string.
        const int rune = byte < 0x80 ? byte : fz_unicode_from_pdf_doc_encoding[byte];
        if (rune == 0) return {};
        char utf8[FZ_UTFMAX];
        text.append(utf8, static_cast<size_t>(fz_runetochar(utf8, rune)));
    }
    return text;
}

}  // namespace

int PdfPixelExtent(float points, float dpi) {
    // The negated comparisons reject NaN together with zero and negative values.
    if (!(points > 0) || !(dpi > 0) || !std::isfinite(points) || !std::isfinite(dpi)) return 0;
    const float zoom = dpi / 72.0f;
    // Rounds up, but first takes off a thousandth so that float noise does not add a pixel: 72
    // points at 300 dpi should give 300, and 300.00003 would otherwise become 301. A true fraction
    // still rounds up: 595.276 points at 96 dpi are 793.70 pixels, so 794.
    const float extent = std::ceil(points * zoom - 0.001f);
    // The float constant is really 2147483648, so whatever passes fits an int. A product that
    // overflowed to infinity fails here too.
    if (!(extent < 2147483647.0f)) return 0;
    // A tiny page still gets one pixel: 0.0005 points at 72 dpi falls to zero after the
    // subtraction and is raised to 1.
    return extent < 1.0f ? 1 : static_cast<int>(extent);
}

CFX_Matrix PdfDisplayMatrix(const PdfPageGeometry& geometry, int left, int top, int width, int height,
                            int viewTurns) {
    // Brings negative turns into 0 to 3: -1 % 4 is -1 in C++, plus 4 is 3, so one turn back equals
    // three forward.
    const int turns = ((viewTurns % 4) + 4) % 4;
    const float w = geometry.width;
    const float h = geometry.height;
    // The shown page (0, 0)-(w, h) turned clockwise inside its own box.
    CFX_Matrix turn;
    float turnedW = w;
    float turnedH = h;
    switch (turns) {
    case 1:
        // Maps (x, y) to (h - y, x). On a 595 x 842 page the top left corner (0, 0) goes to (842,
        // 0), the top right of the turned box, and (0, 842) goes to (0, 0). The translation brings
        // the turned page back to the origin, which the scaling below relies on.
        turn = {0, 1, -1, 0, h, 0};
        turnedW = h;
        turnedH = w;
        break;
    case 2:
        turn = {-1, 0, 0, -1, w, h};
        break;
    case 3:
        turn = {0, -1, 1, 0, 0, w};
        turnedW = h;
        turnedH = w;
        break;
    default:
        break;
    }
    // The scale is measured against the turned size, so a quarter turn fits the page's height into
    // width. Width and height scale independently, and a box of other proportions stretches the
    // page. A side of zero keeps scale 1 rather than dividing by it.
    const float sx = turnedW > 0.0f ? static_cast<float>(width) / turnedW : 1.0f;
    const float sy = turnedH > 0.0f ? static_cast<float>(height) / turnedH : 1.0f;
    // The order matters: user space to page space, then the turn, then the scale, and the offset
    // last so that left and top stay in device units and are not scaled.
    CFX_Matrix out = CFX_Matrix::Concat(geometry.userToPage, turn);
    out.Concat(CFX_Matrix::Scaling(sx, sy));
    out.Concat(CFX_Matrix::Translation(static_cast<float>(left), static_cast<float>(top)));
    return out;
}

// ---- the document -----------------------------------------------------------------------------

PdfDocument::PdfDocument(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}
PdfDocument::~PdfDocument() = default;

std::unique_ptr<PdfDocument> PdfDocument::Open(IFileStream* stream) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!stream || !ctx) return nullptr;
    auto impl = std::make_shared<Impl>();
    // The Impl takes its own reference to the stream because MuPDF goes on reading from it after
    // Open returns.
    impl->file = stream->Retain();
    auto lock = PdfExt::LockPdfInterpreter();
    impl->document = PdfExt::OpenPdfFromFile(ctx, stream);
    if (!impl->document) return nullptr;
    pdf_document* document = impl->document;
    impl->encrypted = document->crypt != nullptr;
    impl->locked = FzCall(ctx, [&] { return pdf_needs_password(ctx, document); }) != 0;
    // Runs for a locked document too; UnlockWithBytes counts again once the password is accepted.
    impl->CountPages(ctx);
    return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(impl)));
}

// Open sets this flag before it hands the document out and nothing here changes it later, so it is
// read without the mutex.
bool PdfDocument::IsEncrypted() const { return m_impl->encrypted; }

bool PdfDocument::IsLocked() const {
    std::lock_guard guard(m_impl->mutex);
    return m_impl->locked;
}

// Tries one password given as raw bytes. A document that is not locked returns true whatever the
// bytes are, and the stored password stays as it was. Success clears the lock flag, keeps the
// bytes for GetPasswordBytes and counts the pages anew.
bool PdfDocument::UnlockWithBytes(const std::string& bytes) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return false;
    std::lock_guard guard(m_impl->mutex);
    if (!m_impl->locked) return true;
    auto lock = PdfExt::LockPdfInterpreter();
    pdf_document* document = m_impl->document;
    const int revision = FzCall(ctx, [&] { return pdf_crypt_revision(ctx, document->crypt); });
    std::string text = revision <= 4 ? DocEncodingText(bytes) : bytes;
    // An empty text from bytes that were not empty means the conversion failed. Going on would
    // test the empty password in place of the one given.
    if (text.empty() && !bytes.empty()) return false;
    const int accepted = FzCall(ctx, [&] { return pdf_authenticate_password(ctx, document, text.c_str()); });
    // Wiped before the result is looked at, so that neither outcome leaves this copy in memory.
    WipeString(text);
    if (!accepted) return false;
    m_impl->locked = false;
    // The old value is overwritten before the assignment, which could otherwise release its buffer
    // with the password still in it.
    WipeString(m_impl->password);
    m_impl->password = bytes;
    m_impl->CountPages(ctx);
    return true;
}

// The same typed password can have been set as different bytes, so it is tried as GB18030, then
// UTF-8, then Latin-1. An e with acute accent is A8 A6, C3 A9 and E9 in turn. Plain ASCII gives
// the same bytes in all three, so there the first try already settles a correct password. Each
// converted copy is wiped after its try.
bool PdfDocument::Unlock(const std::string& utf8Password) {
    std::string candidate;
    if (Utf8ToGb18030(utf8Password.data(), utf8Password.size(), candidate) && UnlockWithBytes(candidate)) {
        WipeString(candidate);
        return true;
    }
    WipeString(candidate);
    if (UnlockWithBytes(utf8Password)) return true;
    // The conversion must succeed before the bytes are tried; on failure candidate holds only the
    // front part of the password.
    bool unlocked = Utf8ToLatin1(utf8Password, candidate) && UnlockWithBytes(candidate);
    WipeString(candidate);
    return unlocked;
}

const std::string& PdfDocument::GetPasswordBytes() const { return m_impl->password; }

uint32_t PdfDocument::GetPermissionWord() const {
    // Without encryption there are no restrictions, so each permission bit is set. A thread
    // without a MuPDF context gets 0, which grants nothing.
    if (!m_impl->encrypted) return 0xFFFFFFFFu;
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return 0;
    std::lock_guard guard(m_impl->mutex);
    pdf_document* document = m_impl->document;
    return static_cast<uint32_t>(FzCall(ctx, [&] { return pdf_document_permissions(ctx, document); }));
}

int PdfDocument::GetPageCount() const {
    std::lock_guard guard(m_impl->mutex);
    return m_impl->pageCount;
}

// The pointer is handed out without a further Retain, so a caller that keeps it beyond the
// document's life must take its own reference.
IFileStream* PdfDocument::GetFileStream() const { return m_impl->file; }

// Takes the page box and transform straight from the page dictionary, without loading the page.
// The shown size is the box after the transform, so it includes the page's rotation: a 595 x 842
// box turned by 90 degrees gives width 842 and height 595, while userBox stays unrotated. Fails
// for a locked document or an index out of range.
bool PdfDocument::GetPageGeometry(int index, PdfPageGeometry& out) const {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return false;
    std::lock_guard guard(m_impl->mutex);
    if (m_impl->locked || index < 0 || index >= m_impl->pageCount) return false;
    auto lock = PdfExt::LockPdfInterpreter();
    pdf_document* document = m_impl->document;
    fz_rect box = fz_empty_rect;
    fz_matrix ctm = fz_identity;
    const bool ok = FzCall(ctx, [&] {
        pdf_obj* page = pdf_lookup_page_obj(ctx, document, index);
        pdf_page_obj_transform(ctx, page, &box, &ctm);
    });
    if (!ok) return false;
    const fz_rect shown = fz_transform_rect(box, ctm);
    out.userToPage = FromFz(ctm);
    out.userBox = {box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
    out.width = shown.x1 - shown.x0;
    out.height = shown.y1 - shown.y0;
    // A page without area is refused here, after out has been filled, so out counts only when the
    // result is true.
    return out.width > 0.0f && out.height > 0.0f;
}

// ---- pages ------------------------------------------------------------------------------------

struct PdfTextPage::Impl {
    // Keeps the document, and with it the mutex that the methods lock, alive for as long as the
    // text page exists.
    std::shared_ptr<PdfDocument::Impl> document;
    fz_stext_page* text = nullptr;
    // The quads in text are in page space, while m_chars and m_objectRects are already in user
    // space; this matrix takes callers' points and rectangles to the quads.
    CFX_Matrix userToPage;
};

PdfTextPage::PdfTextPage(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

PdfTextPage::~PdfTextPage() {
    // The guard ends with the destructor's body, before the members go, so the mutex is unlocked
    // before the last reference to the document can be dropped.
    std::lock_guard guard(m_impl->document->mutex);
    if (fz_context* ctx = CFzContext::ForThisThread()) fz_drop_stext_page(ctx, m_impl->text);
}

std::u32string PdfTextPage::GetText(int start, int count) const {
    std::u32string out;
    if (count < 0 || start < 0 || start >= GetCharCount()) return out;
    // The range is wider than count, to leave room for entries that are skipped, and its end is
    // inclusive. A count of 10 from 0 gives extra 17 and reads entries 0 to 17; a count of 3 gives
    // extra 6 and reads 0 to 6. The result can therefore be longer than count.
    const int extra = count > 5 ? static_cast<int>(count + count * 0.7) : count * 2;
    const int last = std::min(start + extra, GetCharCount() - 1);
    for (int i = start; i <= last; ++i) {
        const PdfTextChar& ch = m_chars[static_cast<size_t>(i)];
        // Line breaks that GetTextPage inserted take up an index but are left out of the text.
        if (!ch.generated) out.push_back(ch.code);
    }
    return out;
}

// Walks MuPDF's own block, line and character lists rather than m_chars, so that a line break is
// written only between lines that gave text. Characters keep the order of extraction.
std::string PdfTextPage::GetTextInRect(const CFX_RectF& userRect) const {
    std::lock_guard guard(m_impl->document->mutex);
    const CFX_RectF area = m_impl->userToPage.TransformRect(userRect);
    // A character belongs to the rectangle when its centre does. Characters
    // of a line touch, so a rectangle whose edge falls a fraction past a
    // character's (a selection brought back from whole pixels) would
    // otherwise take its neighbour with it.
    std::string out;
    bool lineBreakDue = false;
    for (fz_stext_block* block = m_impl->text->first_block; block; block = block->next) {
        // Other block types keep different data in the union, so u.t may be read for text blocks
        // only.
        if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
        for (fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            bool lineHadText = false;
            for (fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
                const fz_rect box = fz_rect_from_quad(ch->quad);
                const float x = (box.x0 + box.x1) / 2, y = (box.y0 + box.y1) / 2;
                // Left and top edges are inside, right and bottom edges outside, so two rectangles
                // that share an edge never both take a character whose centre lies on it.
                if (x < area.left || x >= area.right() || y < area.top || y >= area.bottom()) continue;
                // The break is written only when another character follows. With hits on the first
                // and third of three lines the result is "a\nc", with no blank line between and no
                // break at the end.
                if (lineBreakDue) out.push_back('\n');
                lineBreakDue = false;
                lineHadText = true;
                char utf8[FZ_UTFMAX];
                // Control codes are replaced by U+FFFD, so the only line breaks in the result are
                // those written above.
                const int rune = ch->c < 32 ? FZ_REPLACEMENT_CHARACTER : ch->c;
                out.append(utf8, static_cast<size_t>(fz_runetochar(utf8, rune)));
            }
            if (lineHadText) lineBreakDue = true;
        }
    }
    return out;
}

namespace {

// A rectangle of MuPDF's page space as a user-space rectangle.
CFX_RectF ToUser(const CFX_Matrix& userToPage, const fz_rect& r) {
    CFX_Matrix pageToUser;
    // A matrix without an inverse gives an empty rectangle, which both callers drop by their test
    // for width and height.
    if (!userToPage.GetInverse(pageToUser)) return {};
    return pageToUser.TransformRect(CFX_RectF{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
}

}  // namespace

// The selection between two points as reading flow, the way a mouse drag marks text: MuPDF picks
// the characters between them and returns quads in page space, which go back to user space as
// upright boxes.
std::vector<CFX_RectF> PdfTextPage::GetFlowRects(const CFX_PointF& from, const CFX_PointF& to) const {
    std::vector<CFX_RectF> out;
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return out;
    std::lock_guard guard(m_impl->document->mutex);
    const CFX_PointF a = m_impl->userToPage.Transform(from);
    const CFX_PointF b = m_impl->userToPage.Transform(to);
    // One quad per run of a line at most; a page has at most one line per
    // character and one more per block.
    const int most = GetCharCount() + 16;
    std::vector<fz_quad> quads(static_cast<size_t>(most));
    fz_stext_page* text = m_impl->text;
    const int count = FzCall(ctx, [&] {
        return fz_highlight_selection(ctx, text, fz_make_point(a.x, a.y), fz_make_point(b.x, b.y), quads.data(), most);
    });
    // Bounded by the buffer as well as by the count. A failed call counts as zero and leaves the
    // list empty.
    for (int i = 0; i < count && i < most; ++i) {
        const CFX_RectF box = ToUser(m_impl->userToPage, fz_rect_from_quad(quads[static_cast<size_t>(i)]));
        if (box.width > 0.0f && box.height > 0.0f) out.push_back(box);
    }
    return out;
}

// One rectangle per touched line, spanning the full boxes of the characters that overlap the area.
// This takes more than GetTextInRect, which goes by centres: with characters at 0-10, 10-20 and
// 20-30 and an area from 15 to 25, the rectangle runs from 10 to 30, while the text is the second
// character alone.
std::vector<CFX_RectF> PdfTextPage::GetAreaRects(const CFX_RectF& userRect) const {
    std::vector<CFX_RectF> out;
    if (!(userRect.width > 0.0f) || !(userRect.height > 0.0f)) return out;
    std::lock_guard guard(m_impl->document->mutex);
    const CFX_RectF area = m_impl->userToPage.TransformRect(userRect);
    const fz_rect probe = fz_make_rect(area.left, area.top, area.right(), area.bottom());
    for (fz_stext_block* block = m_impl->text->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
        for (fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            fz_rect joined = fz_empty_rect;
            for (fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
                const fz_rect box = fz_rect_from_quad(ch->quad);
                const fz_rect meet = fz_intersect_rect(box, probe);
                // Strict comparisons, so a character that only shares an edge with the area is not
                // counted.
                if (meet.x1 > meet.x0 && meet.y1 > meet.y0) joined = fz_union_rect(joined, box);
            }
            if (fz_is_empty_rect(joined)) continue;
            const CFX_RectF box = ToUser(m_impl->userToPage, joined);
            if (box.width > 0.0f && box.height > 0.0f) out.push_back(box);
        }
    }
    return out;
}

namespace {

// A device that keeps the box of every text span it is given.
struct SpanDevice {
    // Must stay the first member: MuPDF allocates the whole struct as a device, and CollectSpans
    // casts the device pointer back to it.
    fz_device super;
    // A pointer, because MuPDF allocates and frees the struct as plain memory and would run no
    // constructor or destructor for a vector held inside it.
    std::vector<fz_rect>* boxes;
};

// Shared by the five text callbacks below, whatever way the text is painted. Boxes come out in the
// space ctm leads to, which is page space here because GetTextPage runs the page with the identity
// matrix.
void CollectSpans(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
    auto* self = reinterpret_cast<SpanDevice*>(dev);
    for (const fz_text_span* span = text->head; span; span = span->next) {
        fz_rect box = fz_empty_rect;
        for (int i = 0; i < span->len; ++i) {
            const fz_text_item& item = span->items[i];
            // A negative glyph id marks an item with no glyph of its own, such as the further
            // characters of a ligature, so there is nothing to measure.
            if (item.gid < 0) continue;
            fz_matrix trm = span->trm;
            // The span's matrix holds size and slant only; the position comes from each item.
            trm.e = item.x;
            trm.f = item.y;
            box = fz_union_rect(box, fz_bound_glyph(ctx, span->font, item.gid, fz_concat(trm, ctm)));
        }
        if (!fz_is_empty_rect(box)) self->boxes->push_back(box);
    }
}

void FillTextSpans(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace*,
                   const float*, float, fz_color_params) {
    CollectSpans(ctx, dev, text, ctm);
}
void StrokeTextSpans(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state*, fz_matrix ctm,
                     fz_colorspace*, const float*, float, fz_color_params) {
    CollectSpans(ctx, dev, text, ctm);
}
void ClipTextSpans(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect) {
    CollectSpans(ctx, dev, text, ctm);
}
void ClipStrokeTextSpans(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state*, fz_matrix ctm,
                         fz_rect) {
    CollectSpans(ctx, dev, text, ctm);
}
// Text in the invisible rendering mode arrives here, so a hidden text layer over a scanned page is
// boxed as well.
void IgnoreTextSpans(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
    CollectSpans(ctx, dev, text, ctm);
}

}  // namespace

struct PdfPage::Impl {
    std::shared_ptr<PdfDocument::Impl> document;
    pdf_page* page = nullptr;
    // The recording that Parse makes and Render replays; it is valid only while parsed is true.
    std::vector<PdfExt::PdfRecordedPiece> pieces;
    bool parsed = false;
    std::unique_ptr<PdfTextPage> text;
};

// Extracts the text on the first call and returns the same object afterwards. The page owns it:
// the pointer is good until ReleaseTextPage or the end of the page.
const PdfTextPage* PdfPage::GetTextPage() {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return nullptr;
    std::lock_guard guard(m_impl->document->mutex);
    if (m_impl->text) return m_impl->text.get();
    CFX_Matrix pageToUser;
    if (!m_geometry.userToPage.GetInverse(pageToUser)) return nullptr;
    auto lock = PdfExt::LockPdfInterpreter();
    fz_page* page = &m_impl->page->super;
    fz_stext_page* stext = FzCall(ctx, [&] {
        fz_stext_options options{};
        return fz_new_stext_page_from_page(ctx, page, &options);
    });
    if (!stext) return nullptr;
    auto impl = std::make_unique<PdfTextPage::Impl>();
    impl->document = m_impl->document;
    impl->text = stext;
    impl->userToPage = m_geometry.userToPage;
    // Owns stext from here on, so each way out of the function frees it.
    std::unique_ptr<PdfTextPage> text(new PdfTextPage(std::move(impl)));

    auto toUser = [&](fz_rect r) { return pageToUser.TransformRect(CFX_RectF{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0}); };
    bool firstLine = true;
    for (fz_stext_block* block = stext->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
        for (fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            if (!line->first_char) continue;
            // The break goes before each line but the first, so none trails. Lines "ab" and "c"
            // give four entries, with the generated one at index 2, and indexes into m_chars count
            // it.
            if (!firstLine) text->m_chars.push_back({U'\n', {}, true});
            firstLine = false;
            for (fz_stext_char* ch = line->first_char; ch; ch = ch->next)
                text->m_chars.push_back({static_cast<char32_t>(ch->c), toUser(fz_rect_from_quad(ch->quad)), false});
        }
    }

    // The text spans of the page's content.
    std::vector<fz_rect> spans;
    fz_device* collector = FzCall(ctx, [&] {
        SpanDevice* dev = fz_new_derived_device(ctx, SpanDevice);
        dev->boxes = &spans;
        dev->super.fill_text = FillTextSpans;
        dev->super.stroke_text = StrokeTextSpans;
        dev->super.clip_text = ClipTextSpans;
        dev->super.clip_stroke_text = ClipStrokeTextSpans;
        dev->super.ignore_text = IgnoreTextSpans;
        return &dev->super;
    });
    if (collector) {
        // Drawing and closing share one call, and the device is dropped outside it so that an
        // error cannot skip that. A failure does not fail the text page; the boxes gathered up to
        // then are used.
        FzCall(ctx, [&] {
            fz_run_page_contents(ctx, page, collector, fz_identity, nullptr);
            fz_close_device(ctx, collector);
        });
        fz_drop_device(ctx, collector);
    }
    for (const fz_rect& span : spans) {
        const CFX_RectF box = toUser(span);
        const auto& rects = text->m_objectRects;
        // Text that is both filled and stroked reaches the device twice in a row with the same
        // glyphs. The box ignores the stroke, so both are exactly equal and one is kept.
        if (!rects.empty() && rects.back().left == box.left && rects.back().top == box.top &&
            rects.back().width == box.width && rects.back().height == box.height)
            continue;
        text->m_objectRects.push_back(box);
    }
    m_impl->text = std::move(text);
    return m_impl->text.get();
}

void PdfPage::ReleaseTextPage() {
    std::lock_guard guard(m_impl->document->mutex);
    m_impl->text.reset();
}

PdfPage::PdfPage(std::unique_ptr<Impl> impl, int index, const PdfPageGeometry& geometry)
    : m_impl(std::move(impl)), m_index(index), m_geometry(geometry) {}

PdfPage::~PdfPage() {
    std::lock_guard guard(m_impl->document->mutex);
    auto lock = PdfExt::LockPdfInterpreter();
    fz_context* ctx = CFzContext::ForThisThread();
    // The text page's destructor locks the same mutex again and needs the document, so it goes
    // first, while both are at hand. The recording and then the page follow under the interpreter
    // lock.
    m_impl->text.reset();
    PdfExt::DropRecordedPage(ctx, m_impl->pieces);
    if (ctx && m_impl->page) fz_drop_page(ctx, &m_impl->page->super);
}

std::unique_ptr<PdfPage> PdfDocument::LoadPage(int index) const {
    PdfPageGeometry geometry;
    // Also rejects a thread without a context, a locked document and a bad index, which is why
    // none of these is tested again below.
    if (!GetPageGeometry(index, geometry)) return nullptr;
    fz_context* ctx = CFzContext::ForThisThread();
    std::lock_guard guard(m_impl->mutex);
    auto lock = PdfExt::LockPdfInterpreter();
    pdf_document* document = m_impl->document;
    pdf_page* page = FzCall(ctx, [&] { return pdf_load_page(ctx, document, index); });
    if (!page) return nullptr;
    auto impl = std::make_unique<PdfPage::Impl>();
    // The page shares the document's state, so it stays usable after the PdfDocument object is
    // gone.
    impl->document = m_impl;
    impl->page = page;
    return std::unique_ptr<PdfPage>(new PdfPage(std::move(impl), index, geometry));
}

std::vector<PdfAnnotInfo> PdfPage::ReadAnnots() const {
    std::vector<PdfAnnotInfo> out;
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return out;
    std::lock_guard guard(m_impl->document->mutex);
    auto lock = PdfExt::LockPdfInterpreter();
    pdf_obj* page = m_impl->page->obj;
    FzCall(ctx, [&] {
        pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
        const int count = pdf_array_len(ctx, annots);
        for (int i = 0; i < count; ++i) {
            pdf_obj* annot = pdf_array_get(ctx, annots, i);
            if (!pdf_is_dict(ctx, annot)) continue;
            PdfAnnotInfo info;
            // The position in the Annots array, not in the result: entries that are not
            // dictionaries are skipped but still counted.
            info.index = i;
            const char* subtype = pdf_to_name(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)));
            info.subtype = subtype ? subtype : "";
            // A form widget may leave its field type and value to a parent field, so both are
            // looked up along the Parent chain.
            const char* field = pdf_to_name(ctx, pdf_dict_get_inheritable(ctx, annot, PDF_NAME(FT)));
            info.fieldType = field ? field : "";
            info.hasValue = pdf_dict_get_inheritable(ctx, annot, PDF_NAME(V)) != nullptr;
            const fz_rect r = pdf_to_rect(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Rect)));
            // The corners may come in either order: [100 200 50 250] becomes left 50, bottom 200,
            // width 50, height 50. The rectangle stays in user space.
            info.rect = {std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::abs(r.x1 - r.x0), std::abs(r.y1 - r.y0)};
            out.push_back(std::move(info));
        }
    });
    return out;
}

bool PdfPage::IsParsed() const {
    std::lock_guard guard(m_impl->document->mutex);
    return m_impl->parsed;
}

bool PdfPage::Parse() {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return false;
    std::lock_guard guard(m_impl->document->mutex);
    if (m_impl->parsed) return true;
    auto lock = PdfExt::LockPdfInterpreter();
    // The flag follows the result, so a failed recording is tried again on the next call.
    m_impl->parsed = PdfExt::RecordPageWithSeals(ctx, m_impl->page, true, m_impl->pieces);
    return m_impl->parsed;
}

void PdfPage::ClearRenderCache() {
    fz_context* ctx = CFzContext::ForThisThread();
    std::lock_guard guard(m_impl->document->mutex);
    auto lock = PdfExt::LockPdfInterpreter();
    PdfExt::DropRecordedPage(ctx, m_impl->pieces);
    // Must be cleared with the pieces; otherwise the next Render would take the dropped recording
    // for a finished page.
    m_impl->parsed = false;
}

// Draws the recorded page into a kBgra bitmap, recording it first if needed. The bitmap is not
// cleared here, so the caller prepares the background.
bool PdfPage::Render(const CFX_Matrix& userToDevice, CFX_DIBitmap* target) {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx || !target || target->GetFormat() != DibFormat::kBgra) return false;
    CFX_Matrix pageToUser;
    if (!m_geometry.userToPage.GetInverse(pageToUser)) return false;
    std::lock_guard guard(m_impl->document->mutex);
    // Locks the mutex again on the same thread; holding it from here on also keeps
    // ClearRenderCache from dropping the pieces while they are drawn.
    if (!Parse()) return false;
    // The recording is in page space while the caller's matrix starts from user space, so the page
    // transform is undone first.
    const fz_matrix ctm = PdfExt::ToFzMatrix(CFX_Matrix::Concat(pageToUser, userToDevice));
    fz_pixmap* pixmap = FzCall(ctx, [&] {
        // The pixmap lies directly over the bitmap's buffer, so drawing needs no copy back. BGR
        // plus one alpha channel makes the four bytes per pixel of kBgra.
        return fz_new_pixmap_with_data(ctx, fz_device_bgr(ctx), target->GetWidth(), target->GetHeight(), nullptr, 1,
                                       target->GetPitch(), target->GetBuffer());
    });
    if (!pixmap) return false;
    fz_device* draw = FzCall(ctx, [&] { return fz_new_draw_device(ctx, fz_identity, pixmap); });
    bool ok = draw != nullptr && PdfExt::DrawRecordedPage(ctx, m_impl->pieces, draw, *target, ctm);
    if (draw) {
        // Closing finishes the drawing and can fail itself. It stands before ok in the condition
        // so that it runs even after a failed draw.
        ok = FzCall(ctx, [&] { fz_close_device(ctx, draw); }) && ok;
        fz_drop_device(ctx, draw);
    }
    fz_drop_pixmap(ctx, pixmap);
    return ok;
}

// Interprets the page afresh instead of replaying Parse's recording, because the "Print" usage can
// show other optional content and annotations than the screen does.
bool PdfPage::RunForPrint(const CFX_Matrix& userToDevice, RenderDevice& device, bool gray) {
    fz_context* ctx = PdfExt::RenderDeviceAccess::Context(device);
    fz_device* dev = PdfExt::RenderDeviceAccess::Device(device);
    // A device that has already failed takes no further page; a failure below sets that state in
    // turn.
    if (!ctx || !dev || device.HasFailed()) return false;
    CFX_Matrix pageToUser;
    if (!m_geometry.userToPage.GetInverse(pageToUser)) return false;
    const fz_matrix ctm = PdfExt::ToFzMatrix(CFX_Matrix::Concat(pageToUser, userToDevice));
    std::lock_guard guard(m_impl->document->mutex);
    auto lock = PdfExt::LockPdfInterpreter();
    pdf_page* page = m_impl->page;
    // A vector sheet keeps what MuPDF's PDF writer takes as it is and gets
    // the rest as pictures (PrintIslands_p.h).
    const bool islands = device.IsVectorDriver();
    fz_device* island = nullptr;
    const bool ok = FzCall(ctx, [&] {
        fz_device* into = dev;
        if (islands) {
            const fz_rect area = fz_transform_rect(pdf_bound_page(ctx, page), ctm);
            island = PdfExt::NewPrintIslandDevice(ctx, dev, area, static_cast<float>(PrintSheetWriter::kDpi), gray);
            into = island;
        }
        pdf_run_page_with_usage(ctx, page, into, ctm, "Print", nullptr);
        if (island) fz_close_device(ctx, island);
    });
    if (island) {
        // The count is read before the device that holds it is dropped. A device that is not a
        // vector driver leaves the earlier value in place.
        m_lastIslands = PdfExt::PrintIslandCount(island);
        fz_drop_device(ctx, island);
    }
    if (!ok) PdfExt::RenderDeviceAccess::SetFailed(device);
    return ok;
}

// ---- writing ------------------------------------------------------------------------------------

bool PdfDocument::WriteToBuffer(std::string& out) const {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return false;
    std::lock_guard guard(m_impl->mutex);
    // Until the password is known, strings and streams cannot be decrypted, so there is nothing
    // useful to write.
    if (m_impl->locked) return false;
    auto lock = PdfExt::LockPdfInterpreter();
    pdf_document* document = m_impl->document;
    // Declared outside the call so that an error halfway through still lets both be dropped below;
    // MuPDF's drop functions accept null.
    fz_buffer* buffer = nullptr;
    fz_output* sink = nullptr;
    const bool ok = FzCall(ctx, [&] {
        pdf_write_options options = pdf_default_write_options;
        // Writes a complete new file instead of appending an update to the old bytes.
        options.do_incremental = 0;
        buffer = fz_new_buffer(ctx, 65536);
        sink = fz_new_output_with_buffer(ctx, buffer);
        pdf_write_document(ctx, document, sink, &options);
        fz_close_output(ctx, sink);
    });
    if (ok) {
        unsigned char* data = nullptr;
        const size_t size = fz_buffer_storage(ctx, buffer, &data);
        // The storage belongs to the buffer, so it is copied before the drop. On failure out keeps
        // its former content.
        out.assign(reinterpret_cast<const char*>(data), size);
    }
    fz_drop_output(ctx, sink);
    fz_drop_buffer(ctx, buffer);
    return ok;
}

// ---- embedded files ---------------------------------------------------------------------------

namespace {

// Name trees nest; a hostile one is not followed deeper.
constexpr int kMaxNameTreeDepth = 32;
// One mebibyte, the most the sink gets per call: a file of 2.5 MiB arrives as two full blocks and
// a half one.
constexpr size_t kEmbeddedBlock = 1 << 20;

// The state of one walk, kept outside the MuPDF frame so that an error
// raised inside it drops nothing C++ owns.
struct NameTreeWalk {
    struct Node {
        pdf_obj* node;
        int depth;
    };
    std::vector<Node> stack;
    // The nodes that carry a MuPDF mark, kept so that the caller can clear the marks even when the
    // walk stops on an error.
    std::vector<pdf_obj*> marked;
    std::map<std::string, uint32_t> names;
};

// Walks the tree depth first with its own stack, so deep nesting costs no call stack.
void WalkNameTree(fz_context* ctx, pdf_obj* root, NameTreeWalk& walk) {
    walk.stack.push_back({root, 0});
    while (!walk.stack.empty()) {
        const NameTreeWalk::Node top = walk.stack.back();
        walk.stack.pop_back();
        pdf_obj* node = pdf_resolve_indirect(ctx, top.node);
        if (!pdf_is_dict(ctx, node)) continue;
        // A node met before (a cycle, or a kid listed twice) is not read
        // again.
        if (pdf_mark_obj(ctx, node)) continue;
        walk.marked.push_back(node);
        pdf_obj* names = pdf_dict_get(ctx, node, PDF_NAME(Names));
        if (pdf_is_array(ctx, names)) {
            // Names holds pairs of key and value; an odd last entry is dropped, so 5 entries are
            // read as 4.
            const int count = pdf_array_len(ctx, names) & ~1;
            for (int j = 0; j < count; j += 2) {
                pdf_obj* value = pdf_array_get(ctx, names, j + 1);
                // A repeated name keeps the value met last. A specification written in place has
                // no object number and is listed as 0, which LoadFileSpec refuses.
                walk.names[pdf_to_text_string(ctx, pdf_array_get(ctx, names, j))] =
                    pdf_is_indirect(ctx, value) ? static_cast<uint32_t>(pdf_to_num(ctx, value)) : 0u;
            }
            continue;
        }
        // A node at depth 32 still has its names read above, but its kids are not followed.
        if (top.depth >= kMaxNameTreeDepth) continue;
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        // Pushed from last to first, so that the first kid is popped first and the tree is read in
        // its own order.
        for (int k = pdf_array_len(ctx, kids) - 1; k >= 0; --k)
            if (pdf_obj* kid = pdf_array_get(ctx, kids, k)) walk.stack.push_back({kid, top.depth + 1});
    }
}

// The Filespec dictionary of that object; null for none. The caller drops ref.
pdf_obj* LoadFileSpec(fz_context* ctx, pdf_document* document, uint32_t specObject, pdf_obj** ref) {
    *ref = nullptr;
    // Comparing unsigned values also stops numbers above the int range, so the cast below cannot
    // turn negative.
    if (specObject == 0 || specObject >= static_cast<uint32_t>(pdf_xref_len(ctx, document))) return nullptr;
    *ref = pdf_new_indirect(ctx, document, static_cast<int>(specObject), 0);
    // The dictionary is borrowed through ref and must not be used after the caller drops it.
    pdf_obj* spec = pdf_resolve_indirect(ctx, *ref);
    return pdf_is_dict(ctx, spec) ? spec : nullptr;
}

}  // namespace

std::vector<PdfEmbeddedFile> PdfDocument::ListEmbeddedFiles() const {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return {};
    std::lock_guard guard(m_impl->mutex);
    if (m_impl->locked) return {};
    auto lock = PdfExt::LockPdfInterpreter();
    pdf_document* document = m_impl->document;
    NameTreeWalk walk;
    walk.stack.reserve(4);
    FzCall(ctx, [&] {
        pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, document), "Root/Names/EmbeddedFiles");
        if (root) WalkNameTree(ctx, root, walk);
    });
    // Runs after a failed walk too. A mark left behind would make the next walk take that node for
    // one already visited and skip its files.
    for (pdf_obj* node : walk.marked) pdf_unmark_obj(ctx, node);
    std::vector<PdfEmbeddedFile> files;
    files.reserve(walk.names.size());
    // The map hands the names out sorted by their UTF-8 bytes, each once.
    for (const auto& [name, number] : walk.names) files.push_back({name, number});
    return files;
}

std::string PdfDocument::GetFileSpecName(uint32_t specObject) const {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return {};
    std::lock_guard guard(m_impl->mutex);
    if (m_impl->locked) return {};
    auto lock = PdfExt::LockPdfInterpreter();
    pdf_document* document = m_impl->document;
    pdf_obj* ref = nullptr;
    std::string unicodeName, localBytes;
    bool hasUnicode = false;
    FzCall(ctx, [&] {
        pdf_obj* spec = LoadFileSpec(ctx, document, specObject, &ref);
        if (!spec) return;
        if (pdf_obj* uf = pdf_dict_get(ctx, spec, PDF_NAME(UF))) {
            // Once UF is present it decides, even when its text is empty; F is read only without
            // it.
            hasUnicode = true;
            unicodeName = pdf_to_text_string(ctx, uf);
        } else if (pdf_obj* f = pdf_dict_get(ctx, spec, PDF_NAME(F)); pdf_is_string(ctx, f)) {
            // Copied as raw bytes with their length, with no PDF text decoding, for the conversion
            // below: C4 E3 becomes U+4F60.
            localBytes.assign(pdf_to_str_buf(ctx, f), pdf_to_str_len(ctx, f));
        }
    });
    pdf_drop_obj(ctx, ref);
    // Producers of Chinese documents write F in the local code page.
    return hasUnicode ? unicodeName : Gb18030ToUtf8(localBytes);
}

// Decodes the file block by block into sink, so its size is not bound by memory. Both locks are
// held throughout, so sink must not wait for another thread that uses the document. On false, sink
// may already have received part of the file, which the caller has to discard.
bool PdfDocument::OpenEmbeddedFile(uint32_t specObject, const std::function<bool(const char*, size_t)>& sink,
                                   std::string* error) const {
    auto fail = [error](const char* text) {
        if (error) *error = text;
        return false;
    };
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return fail("MuPDF is not started");
    std::lock_guard guard(m_impl->mutex);
    if (m_impl->locked) return fail("the document is locked");
    auto lock = PdfExt::LockPdfInterpreter();
    pdf_document* document = m_impl->document;
    pdf_obj* ref = nullptr;
    // A missing specification, an entry that is not a stream and an error while opening all end as
    // null and give the same message.
    fz_stream* stream = FzCall(ctx, [&]() -> fz_stream* {
        pdf_obj* spec = LoadFileSpec(ctx, document, specObject, &ref);
        pdf_obj* data = spec ? pdf_dict_getp(ctx, spec, "EF/F") : nullptr;
        return pdf_is_stream(ctx, data) ? pdf_open_stream(ctx, data) : nullptr;
    });
    pdf_drop_obj(ctx, ref);
    if (!stream) return fail("the Filespec dictionary has no embedded file stream");
    std::unique_ptr<char[]> block(new char[kEmbeddedBlock]);
    bool ok = true;
    for (;;) {
        size_t got = 0;
        std::string message;
        if (!FzCall(ctx, [&] { got = fz_read(ctx, stream, reinterpret_cast<unsigned char*>(block.get()), kEmbeddedBlock); },
                    &message)) {
            ok = fail("the embedded file does not decode");
            break;
        }
        // Zero bytes mark the end of the data; an empty file succeeds without a call to sink.
        if (got == 0) break;
        if (!sink(block.get(), got)) {
            ok = fail("the embedded file was not taken");
            break;
        }
    }
    fz_drop_stream(ctx, stream);
    return ok;
}

}  // namespace XK
