/*
 * Builds the document-level parts of the PDF: annotation dictionaries, actions, outlines, the
 * information dictionary and embedded files. AddPage records each written page with its matrix,
 * and destinations are resolved against that record. A jump to a page that is expected but not yet
 * written is kept aside until ResolvePendingDestinations runs, so that call belongs after the last
 * AddPage. SetCurrentPage selects the page that receives annotations and supplies media resources;
 * the outline writer clears it for a while and puts it back. Dictionaries are made indirect before
 * others refer to them, and an empty handle tells the caller that nothing was made.
 */
#include "ofd/convert/PDFMaker_doc.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cwctype>
#include <set>
#include <utility>
#include <vector>

#include "ofd/document/CAction.h"
#include "ofd/document/CActions.h"
#include "ofd/document/CAttachment.h"
#include "ofd/document/CAttachments.h"
#include "ofd/document/CDest.h"
#include "ofd/document/CDocInfo.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/COutline.h"
#include "ofd/document/COutlinesDir.h"
#include "ofd/document/CSplitPartDir.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/TextEncoding.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResourceObject.h"
#include "ofd/page/CResources.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/render/CRipPubFun.h"

namespace XK {

namespace {

// Outline trees nest as deep as their XML; entries below this depth are
// left out rather than followed without end.
constexpr int kMaxOutlineDepth = 256;

// The characters PDFDocEncoding gives other codes than Latin-1 does, by
// their codes 0x18..0x1F and 0x80..0x9E.
constexpr std::pair<char32_t, unsigned char> kPdfDocSpecials[] = {
    {0x02D8, 0x18}, {0x02C7, 0x19}, {0x02C6, 0x1A}, {0x02D9, 0x1B}, {0x02DD, 0x1C}, {0x02DB, 0x1D},
    {0x02DA, 0x1E}, {0x02DC, 0x1F}, {0x2022, 0x80}, {0x2020, 0x81}, {0x2021, 0x82}, {0x2026, 0x83},
    {0x2014, 0x84}, {0x2013, 0x85}, {0x0192, 0x86}, {0x2044, 0x87}, {0x2039, 0x88}, {0x203A, 0x89},
    {0x2212, 0x8A}, {0x2030, 0x8B}, {0x201E, 0x8C}, {0x201C, 0x8D}, {0x201D, 0x8E}, {0x2018, 0x8F},
    {0x2019, 0x90}, {0x201A, 0x91}, {0x2122, 0x92}, {0xFB01, 0x93}, {0xFB02, 0x94}, {0x0141, 0x95},
    {0x0152, 0x96}, {0x0160, 0x97}, {0x0178, 0x98}, {0x017D, 0x99}, {0x0131, 0x9A}, {0x0142, 0x9B},
    {0x0153, 0x9C}, {0x0161, 0x9D}, {0x017E, 0x9E}, {0x20AC, 0xA0},
};

// The character's PDFDocEncoding code; -1 when it has none.
int PdfDocCode(char32_t c) {
    if (c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0x7E)) return static_cast<int>(c);
    // 0xAD has no character in PDFDocEncoding, and U+00A0 is left out because code 0xA0 is the
    // euro sign there. Both end at -1, which makes PdfTextString choose UTF-16 for the whole text.
    if (c >= 0xA1 && c <= 0xFF && c != 0xAD) return static_cast<int>(c);
    for (const auto& [unicode, code] : kPdfDocSpecials)
        if (unicode == c) return code;
    return -1;
}

void AppendUtf16BE(std::string& out, char32_t c) {
    auto unit = [&](uint32_t u) {
        out += static_cast<char>(u >> 8);
        out += static_cast<char>(u & 0xFF);
    };
    // Characters above U+FFFF take a surrogate pair. U+1F600 gives v = 0xF600, so the units are
    // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00, each written high byte first.
    if (c >= 0x10000 && c <= 0x10FFFF) {
        const uint32_t v = c - 0x10000;
        unit(0xD800 + (v >> 10));
        unit(0xDC00 + (v & 0x3FF));
    } else if (c <= 0xFFFF && !(c >= 0xD800 && c <= 0xDFFF)) {
        unit(c);
    } else {
        // A lone surrogate or a value above U+10FFFF cannot be written as UTF-16, so the
        // replacement character stands in for it.
        unit(0xFFFD);
    }
}

// The last part of a name that may carry folders (of either separator):
// an embedded file is named, never placed.
std::wstring BaseName(const std::wstring& name) {
    // "in/a:b.txt" becomes "a_b.txt". A name that ends in a separator gives an empty string, for
    // which WriteEmbeddedFiles has a fallback name.
    const size_t slash = name.find_last_of(L"/\\");
    std::wstring base = slash == std::wstring::npos ? name : name.substr(slash + 1);
    std::replace(base.begin(), base.end(), L':', L'_');
    return base;
}

// A URI in 7-bit ASCII, as PDF's URI actions take it: characters beyond
// ASCII (and controls and blanks) as the percent-escaped bytes of their
// UTF-8.
std::string UriBytes(const std::wstring& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: as a signed char, a UTF-8 byte from 0x80 up would be negative and
    // index kHex out of its range. The letter U+00E9 is C3 A9 in UTF-8 and becomes "%C3%A9". A
    // percent sign is passed through, so escapes already in the text are not escaped twice.
    for (unsigned char byte : WideToUtf8(text)) {
        if (byte > 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

// The outline roots of the document: the inline tree, else every tree of
// the split form.
std::vector<COutline*> OutlineRoots(CDocument* document) {
    std::vector<COutline*> roots;
    // An inline root wins even when it has no children; the split form is consulted only when
    // there is no inline root. The pointers are borrowed and stay owned by the document.
    if (COutline* root = document->GetOutlines()) {
        roots.push_back(root);
    } else if (COutlinesDir* dir = document->GetOutlinesDir()) {
        for (size_t i = 0; i < dir->GetEntryCount(); ++i)
            if (COutlinesDir::Entry* file = dir->GetEntry(i); file && file->element)
                roots.push_back(file->element.get());
    }
    return roots;
}

// Extensions are stored in lower case without the dot, because MimeTypeForFile lowers a name's
// extension before it compares.
struct MimeEntry {
    const char* extension;
    const char* type;
};

// File extensions and their media types.
constexpr MimeEntry kMimeTypes[] = {
    {"au", "audio/basic"},
    {"dv", "video/x-dv"},
    {"qt", "video/quicktime"},
    {"ra", "audio/vnd.rn-realaudio"},
    {"rm", "application/vnd.rn-realmedia"},
    {"rp", "application/vnd.rn-realsystem-rp"},
    {"rt", "application/vnd.rn-realsystem-rt"},
    {"wm", "video/x-ms-wm"},
    {"aif", "audio/aiff"},
    {"asf", "video/x-ms-asf"},
    {"asx", "video/x-ms-asx"},
    {"avi", "video/avi"},
    {"dif", "video/x-dv"},
    {"flc", "video/flc"},
    {"gsm", "audio/x-gsm"},
    {"ivf", "video/x-ivf"},
    {"kar", "audio/midi"},
    {"m3u", "audio/mpegurl"},
    {"m4a", "audio/x-m4a"},
    {"m4b", "audio/x-m4b"},
    {"m4p", "audio/x-m4p"},
    {"mid", "audio/mid"},
    {"mov", "video/quicktime"},
    {"mp2", "video/mpeg"},
    {"mp3", "audio/mp3"},
    {"mp4", "video/mp4"},
    {"mpa", "video/x-mpg"},
    {"mpe", "video/mpeg"},
    {"mpg", "video/mpeg"},
    {"mpv", "video/mpeg"},
    {"qcp", "audio/vnd.qcelp"},
    {"pls", "audio/scpls"},
    {"ram", "audio/x-pn-realaudio"},
    {"rjs", "application/vnd.rn-realsystem-rjs"},
    {"rmi", "audio/midi"},
    {"rmj", "application/vnd.rn-realsystem-rmj"},
    {"rmm", "audio/x-pn-realaudio"},
    {"rmp", "application/vnd.rn-rn_music_package"},
    {"rms", "application/vnd.rn-realmedia-secure"},
    {"sdp", "application/sdp"},
    {"smi", "application/smil"},
    {"snd", "audio/basic"},
    {"spl", "application/futuresplash"},
    {"swf", "application/x-shockwave-flash"},
    {"wav", "audio/wav"},
    {"wax", "audio/x-ms-wax"},
    {"wma", "audio/x-ms-wma"},
    {"wmp", "video/x-ms-wmp"},
    {"wmv", "video/x-ms-wmv"},
    {"wmx", "video/x-ms-wmx"},
    {"wvx", "video/x-ms-wvx"},
    {"aifc", "audio/aiff"},
    {"aiff", "audio/aiff"},
    {"cdda", "audio/aiff"},
    {"midi", "audio/midi"},
    {"mpeg", "video/mpeg"},
    {"mpg4", "video/mp4"},
    {"mpv2", "video/mpeg"},
    {"rmvb", "application/vnd.rn-realmedia"},
    {"rtsp", "application/x-rtsp"},
};

}  // namespace

// ---- texts --------------------------------------------------------------------------------

std::string PdfTextString(const std::wstring& text) {
    // One character without a PDFDocEncoding code discards what was gathered and recodes the whole
    // text, since a PDF string has a single encoding. "A" with U+00E9 gives the bytes 41 E9; "A"
    // with U+4E2D gives FE FF 00 41 4E 2D, where the leading FE FF marks UTF-16BE. Each wchar_t is
    // taken as a full code point.
    std::string plain;
    plain.reserve(text.size());
    bool docEncoded = true;
    for (wchar_t c : text) {
        const int code = PdfDocCode(static_cast<char32_t>(c));
        if (code < 0) {
            docEncoded = false;
            break;
        }
        plain += static_cast<char>(code);
    }
    if (docEncoded) return plain;
    std::string utf16 = "\xFE\xFF";
    for (wchar_t c : text) AppendUtf16BE(utf16, static_cast<char32_t>(c));
    return utf16;
}

std::string MimeTypeForFile(const std::wstring& name) {
    // Only the part after the last dot counts: "song.MP3" gives "audio/mp3", while "a.tar.gz"
    // looks up "gz" and gives an empty string, as a name without a dot does.
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos) return {};
    std::string extension;
    for (size_t i = dot + 1; i < name.size(); ++i) {
        const wchar_t c = name[i];
        // Rejecting wide characters here keeps the narrowing cast below from cutting one down to
        // an ASCII letter and matching a wrong entry.
        if (c > 0x7F) return {};
        extension += static_cast<char>(std::towlower(static_cast<wint_t>(c)));
    }
    for (const MimeEntry& entry : kMimeTypes)
        if (extension == entry.extension) return entry.type;
    return {};
}

std::string FormatPdfDate(std::time_t now) {
    std::tm local {};
    if (!localtime_r(&now, &local)) return {};
    // The offset is split into a sign and a magnitude so that hours and minutes are both taken
    // from a positive number. An offset of -12600 seconds gives 12600 / 3600 = 3 and 12600 % 3600
    // / 60 = 30, written as "-03'30".
    const long offset = local.tm_gmtoff;
    // Offsets lie within a day.
    const int magnitude = static_cast<int>(std::min(offset < 0 ? -offset : offset, 86399L));
    char text[64];
    std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d%c%02d'%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                  magnitude / 3600, magnitude % 3600 / 60);
    return text;
}

std::string FormatPdfDate() { return FormatPdfDate(std::time(nullptr)); }

// ---- pages --------------------------------------------------------------------------------

void CPdfDocumentParts::AddPage(uint32_t pageId, const CPDF_Dictionary& pageDict, const CFX_Matrix& pageMatrix) {
    // A page written twice (a range never does) keeps its first PDF page.
    m_pages.emplace(pageId, PageTarget{pageDict, pageMatrix});
}

// The waiting GoTo actions are already indirect objects that others refer to, so only their D
// entry is filled in. Clearing the expected pages as well means that a later jump to an unwritten
// page is refused instead of being put off again.
void CPdfDocumentParts::ResolvePendingDestinations() {
    for (auto& [dict, destination] : m_pending)
        if (CPDF_Array array = MakeDestination(destination)) dict.SetFor("D", array);
    m_pending.clear();
    m_expected.clear();
}

// The two values belong together. With a null page, FindMultimedia searches the document's
// resources; with an empty dictionary, MakeAnnotDict and AttachActions make nothing.
void CPdfDocumentParts::SetCurrentPage(CPage* page, const CPDF_Dictionary& pageDict) {
    m_currentPage = page;
    m_currentPageDict = pageDict;
}

const CResourceObject* CPdfDocumentParts::FindMultimedia(uint32_t id) {
    if (id == 0) return nullptr;
    const CResourceObject* resource = nullptr;
    if (m_currentPage) {
        resource = CRipPubFun::GetResourceByID(m_currentPage, id);
    } else if (CResources* resources = m_document ? m_document->GetResources() : nullptr) {
        resource = resources->GetResourceByID(id).get();
    }
    // MakeRenditionAction casts the result to CMultimedia without a check of its own, so a
    // resource of another type must be turned away here.
    return resource && resource->GetType() == kResourceMultimedia ? resource : nullptr;
}

// ---- annotations --------------------------------------------------------------------------

CPDF_Dictionary CPdfDocumentParts::MakeAnnotDict(const char* subtype, int position) {
    if (!m_pdf || !m_currentPageDict || !subtype) return {};
    CPDF_Dictionary dict = m_pdf->NewDictionary();
    dict.SetNameFor("Type", "Annot");
    dict.SetNameFor("Subtype", subtype);
    // Flag value 4 lets the annotation be printed. It is a default: a caller may set F again on
    // the returned dictionary.
    dict.SetIntegerFor("F", 4);
    dict.SetReferenceFor("P", m_currentPageDict);
    // The page's array holds references, so the dictionary needs its object number before it is
    // put there. On failure the page's array has not been touched.
    if (m_pdf->AddIndirectObject(dict) == 0) return {};
    CPDF_Array annots = m_currentPageDict.GetArrayFor("Annots");
    if (!annots) annots = m_currentPageDict.SetNewArrayFor("Annots");
    // Array order is stacking order, with later entries on top. A negative position or one past
    // the end appends; otherwise the entry goes before the one now at that index, so position 1 in
    // [a, b] gives [a, new, b]. Counting positions up from 0 thus puts a series of annotations
    // beneath those already there.
    if (position < 0 || static_cast<size_t>(position) >= annots.GetCount()) {
        annots.AppendReference(dict);
    } else {
        // The handles append only: the array is rebuilt with the new entry
        // at its place.
        CPDF_Array rebuilt = m_pdf->NewArray();
        for (size_t i = 0; i < annots.GetCount(); ++i) {
            if (i == static_cast<size_t>(position)) rebuilt.AppendReference(dict);
            rebuilt.Append(annots.GetObjectAt(i));
        }
        m_currentPageDict.SetFor("Annots", rebuilt);
    }
    return dict;
}

CPDF_Dictionary CPdfDocumentParts::AttachActions(CActions* actions, const CFX_RectF& rect, ActionKinds kinds) {
    if (!actions || actions->GetCount() == 0 || !m_currentPageDict) return {};
    // The Screen annotation comes first because rendition actions made below have to refer to it.
    CPDF_Dictionary screen = MakeAnnotDict("Screen", -1);
    if (!screen) return {};
    CPDF_Array box = m_pdf->NewArray();
    // Rect wants the lower left and then the upper right corner. In PDF space y grows upwards, so
    // the rectangle's top is its lower edge and top plus height its upper one.
    box.AppendNumber(rect.left);
    box.AppendNumber(rect.top);
    box.AppendNumber(rect.left + rect.width);
    box.AppendNumber(rect.top + rect.height);
    screen.SetFor("Rect", box);
    // These are the tails of two separate chains, one started by the annotation's A entry and one
    // by the page-open entry PO under AA. For the events click, page open, click, the first action
    // goes to A, the second to PO and the third becomes Next of the first.
    CPDF_Dictionary lastClick, lastOpen;
    for (int i = 0; i < actions->GetCount(); ++i) {
        const CAction* action = actions->GetAction(i);
        if (!action) continue;
        CPDF_Dictionary made = MakeAction(*action, kinds);
        if (!made) continue;
        // A rendition action plays through a screen annotation, and AN names which one.
        if (made.GetNameFor("S") == "Rendition") made.SetReferenceFor("AN", screen);
        switch (action->GetEvent()) {
            case kEventDO: break;  // the document's opening belongs to no annotation
            case kEventPO:
                if (lastOpen) {
                    lastOpen.SetReferenceFor("Next", made);
                } else {
                    CPDF_Dictionary extra = screen.GetDictFor("AA");
                    if (!extra) extra = screen.SetNewDictFor("AA");
                    extra.SetReferenceFor("PO", made);
                }
                lastOpen = made;
                break;
            default:
                if (lastClick) {
                    lastClick.SetReferenceFor("Next", made);
                } else {
                    screen.SetReferenceFor("A", made);
                }
                lastClick = made;
                break;
        }
    }
    return screen;
}

// ---- actions ------------------------------------------------------------------------------

CPDF_Array CPdfDocumentParts::MakeDestination(const CDest& destination) {
    if (!m_pdf) return {};
    auto target = m_pages.find(destination.GetPageID());
    // A page that AddPage has not recorded yields an empty array; MakeGoToAction uses this to tell
    // a finished jump from one that has to wait.
    if (target == m_pages.end()) return {};
    // The matrix is that of the target page, not of the page holding the action, because page
    // sizes and so the y flip may differ.
    const CFX_Matrix& m = target->second.matrix;
    CPDF_Array array = m_pdf->NewArray();
    array.AppendReference(target->second.dict);
    switch (destination.GetType()) {
        case kDestXYZ: {
            float x = destination.GetLeft(), y = destination.GetTop();
            m.TransformPoint(x, y);
            array.AppendName("XYZ");
            array.AppendNumber(x);
            array.AppendNumber(y);
            // A zoom of 0 tells the viewer to keep its present magnification.
            array.AppendNumber(destination.GetZoom());
            break;
        }
        case kDestFit: array.AppendName("Fit"); break;
        case kDestFitH: {
            // TransformPoint needs both coordinates, but FitH takes only the height, so x is a
            // filler and is not written. FitV below does the same with y.
            float x = 0, y = destination.GetTop();
            m.TransformPoint(x, y);
            array.AppendName("FitH");
            array.AppendNumber(y);
            break;
        }
        case kDestFitV: {
            float x = destination.GetLeft(), y = 0;
            m.TransformPoint(x, y);
            array.AppendName("FitV");
            array.AppendNumber(x);
            break;
        }
        case kDestFitR: {
            // The corners become an origin and a size before mapping. After the flip, box.top is
            // the smaller y, which gives the order FitR expects: left, bottom, right, top.
            const CFX_RectF box = m.TransformRect(
                CFX_RectF{destination.GetLeft(), destination.GetTop(), destination.GetRight() - destination.GetLeft(),
                          destination.GetBottom() - destination.GetTop()});
            array.AppendName("FitR");
            array.AppendNumber(box.left);
            array.AppendNumber(box.top);
            array.AppendNumber(box.left + box.width);
            array.AppendNumber(box.top + box.height);
            break;
        }
        default: break;
    }
    return array;
}

namespace {

// The dictionary is still a direct object here; each caller registers it before handing it out,
// since A, PO and Next hold references.
CPDF_Dictionary ActionDict(CPDF_Document& pdf, const char* name) {
    CPDF_Dictionary dict = pdf.NewDictionary();
    dict.SetNameFor("S", name);
    dict.SetNameFor("Type", "Action");
    return dict;
}

}  // namespace

CPDF_Dictionary CPdfDocumentParts::MakeGoToAction(const CAction& action) {
    if (!m_pdf || action.GetType() != kActionGoto) return {};
    const CDest* destination = static_cast<const CActionGoto&>(action).GetDest();
    // A Goto that names a bookmark has no destination of its own.
    if (destination->GetType() == kDestNone) return {};
    CPDF_Array array = MakeDestination(*destination);
    // Three cases follow: a recorded page gets its D at once, an expected page gets an action
    // whose D is filled in later, and a page that is neither gives no action. The page count is
    // checked again so that an array that failed for another reason is not left waiting.
    const bool pending = !array && !m_pages.count(destination->GetPageID()) && m_expected.count(destination->GetPageID());
    if (!array && !pending) return {};
    CPDF_Dictionary dict = ActionDict(*m_pdf, "GoTo");
    if (array) dict.SetFor("D", array);
    if (!m_pdf->AddIndirectObject(dict)) return {};
    // The entry is queued only after registration, so each waiting dictionary is one that the file
    // will contain.
    if (pending) m_pending.emplace_back(dict, *destination);
    return dict;
}

CPDF_Dictionary CPdfDocumentParts::MakeURIAction(const CAction& action) {
    if (!m_pdf || action.GetType() != kActionURI) return {};
    const auto& uri = static_cast<const CActionURI&>(action);
    // The base is joined before escaping, so both parts are treated alike: base "docs" and URI "a
    // b.pdf" give "docs/a%20b.pdf".
    const std::wstring joined = uri.GetBase().empty() ? uri.GetURI() : uri.GetBase() + L"/" + uri.GetURI();
    CPDF_Dictionary dict = ActionDict(*m_pdf, "URI");
    dict.SetStringFor("URI", UriBytes(joined));
    return m_pdf->AddIndirectObject(dict) ? dict : CPDF_Dictionary();
}

CPDF_Dictionary CPdfDocumentParts::MakeSoundAction(const CAction& action) {
    if (action.GetType() != kActionSound) return {};
    const auto& sound = static_cast<const CActionSound&>(action);
    // Operation 0 starts playback. A resource that is not found arrives as null and is refused by
    // MakeRenditionAction.
    return MakeRenditionAction(FindMultimedia(sound.GetResourceID()), 0, false, sound.GetVolume(), sound.IsRepeat());
}

CPDF_Dictionary CPdfDocumentParts::MakeMovieAction(const CAction& action) {
    if (action.GetType() != kActionMovie) return {};
    const auto& movie = static_cast<const CActionMovie&>(action);
    // The movie's operator is passed on unchanged as the rendition operation. Volume 100 without
    // repeat are PDF's own defaults, so no play parameters are written for a movie.
    return MakeRenditionAction(FindMultimedia(movie.GetResourceID()), movie.GetOperator(), true, 100, false);
}

CPDF_Dictionary CPdfDocumentParts::MakeRenditionAction(const CResourceObject* resource, int operation, bool movie,
                                                       int volume, bool repeat) {
    if (!m_pdf || !resource) return {};
    const auto* media = static_cast<const CMultimedia*>(resource);
    CStreamRef file = media->GetMediaFileStream();
    if (!file) return {};
    const std::wstring name = media->GetMediaFileName();
    // The file is embedded before the action is made, so an unreadable medium leaves no half-built
    // action behind. The finished chain runs from action to rendition, media clip and file
    // specification.
    CPDF_Dictionary spec = MakeEmbeddedFileSpec(name, file.Get());
    if (!spec) return {};

    CPDF_Dictionary action = ActionDict(*m_pdf, "Rendition");
    if (m_pdf->AddIndirectObject(action) == 0) return {};
    action.SetIntegerFor("OP", operation);

    CPDF_Dictionary rendition = m_pdf->NewDictionary();
    m_pdf->AddIndirectObject(rendition);
    action.SetReferenceFor("R", rendition);
    rendition.SetNameFor("S", "MR");
    // Play parameters appear only when they differ from the defaults. RC is the play count, where
    // 0 repeats without end: volume 50 without repeat gives V 50 and RC 1. BE holds wishes that a
    // player may ignore, while still playing the medium.
    if (volume != 100 || repeat) {
        CPDF_Dictionary be = rendition.SetNewDictFor("P").SetNewDictFor("BE");
        be.SetIntegerFor("V", volume);
        be.SetIntegerFor("RC", repeat ? 0 : 1);
    }
    CPDF_Dictionary screen = rendition.SetNewDictFor("SP").SetNewDictFor("BE");
    if (movie) {
        // Window type 0 is a floating window, which needs the F dictionary with its size; D asks
        // for 400 by 300 pixels and R 2 lets the user resize it freely.
        screen.SetIntegerFor("W", 0);
        CPDF_Dictionary window = screen.SetNewDictFor("F");
        CPDF_Array size = window.SetNewArrayFor("D");
        size.AppendInteger(400);
        size.AppendInteger(300);
        window.SetIntegerFor("R", 2);
    } else {
        // Window type 2 is hidden, since a sound has nothing to show.
        screen.SetIntegerFor("W", 2);
    }

    CPDF_Dictionary clip = m_pdf->NewDictionary();
    m_pdf->AddIndirectObject(clip);
    rendition.SetReferenceFor("C", clip);
    clip.SetNameFor("S", "MCD");
    clip.SetStringFor("CT", MimeTypeForFile(name));
    clip.SetReferenceFor("D", spec);
    // A player outside the viewer may need the medium as a file; TEMPACCESS permits a temporary
    // one to be written for it.
    clip.SetNewDictFor("P").SetStringFor("TF", "TEMPACCESS");
    return action;
}

CPDF_Dictionary CPdfDocumentParts::MakeEmbeddedFileSpec(const std::wstring& name, IFileStream* bytes) {
    std::string data;
    // The whole stream is read into memory here, so a read error stops the work before an object
    // is added to the PDF.
    if (!m_pdf || !bytes || !ReadWholeStream(bytes, data)) return {};
    const std::wstring base = BaseName(name);
    CPDF_Stream file = m_pdf->NewStream(data);
    if (!file) return {};
    CPDF_Dictionary spec = m_pdf->NewDictionary();
    spec.SetNameFor("Type", "Filespec");
    // F carries the name as GB18030 bytes for viewers that do not read UF, which has the same name
    // as Unicode text. The stream hangs under EF with the matching key F.
    spec.SetStringFor("F", WideToGb18030(base));
    spec.SetStringFor("UF", PdfTextString(base));
    spec.SetNewDictFor("EF").SetReferenceFor("F", file);
    return m_pdf->AddIndirectObject(spec) ? spec : CPDF_Dictionary();
}

// Media actions are made only for ActionKinds::kAll. An empty result is normal here, and callers
// skip it without breaking their Next chains.
CPDF_Dictionary CPdfDocumentParts::MakeAction(const CAction& action, ActionKinds kinds) {
    switch (action.GetType()) {
        case kActionGoto: return MakeGoToAction(action);
        case kActionURI: return MakeURIAction(action);
        case kActionSound: return kinds == ActionKinds::kAll ? MakeSoundAction(action) : CPDF_Dictionary();
        case kActionMovie: return kinds == ActionKinds::kAll ? MakeMovieAction(action) : CPDF_Dictionary();
        default: return {};
    }
}

// ---- outlines -----------------------------------------------------------------------------

void CPdfDocumentParts::WriteOutlines(CPDF_Dictionary catalog, ActionKinds kinds) {
    if (!m_document || !m_pdf || !catalog) return;
    const std::vector<COutline*> roots = OutlineRoots(m_document);
    bool any = false;
    // A root is only a container and its title is not written, so roots without children would
    // give an empty outline; the catalog then gets no entry.
    for (const COutline* root : roots) any = any || root->GetChildCount() > 0;
    if (!any) return;
    // The outline's own page context: destinations name written pages, and
    // sound and movie resources come from the document.
    CPage* page = m_currentPage;
    CPDF_Dictionary pageDict = m_currentPageDict;
    SetCurrentPage(nullptr, {});
    CPDF_Dictionary outlines = m_pdf->NewDictionary();
    outlines.SetNameFor("Type", "Outlines");
    if (m_pdf->AddIndirectObject(outlines) != 0) {
        std::vector<CPDF_Dictionary> items;
        // The children of all roots are merged into one top level, which counts as expanded only
        // if every root is expanded.
        bool expanded = true;
        for (const COutline* root : roots) {
            expanded = expanded && root->IsExpanded();
            for (int i = 0; i < root->GetChildCount(); ++i)
                if (const COutline* child = root->GetChild(i))
                    if (CPDF_Dictionary item = WriteOutlineItem(*child, outlines, kinds, 1)) items.push_back(item);
        }
        LinkOutlineSiblings(outlines, items, expanded);
        catalog.SetReferenceFor("Outlines", outlines);
    }
    SetCurrentPage(page, pageDict);
}

CPDF_Dictionary CPdfDocumentParts::WriteOutlineItem(const COutline& item, const CPDF_Dictionary& parent,
                                                    ActionKinds kinds, int depth) {
    CPDF_Dictionary dict = m_pdf->NewDictionary();
    // The item is registered before its children are written, because each child's Parent entry
    // refers back to it.
    if (m_pdf->AddIndirectObject(dict) == 0) return {};
    dict.SetReferenceFor("Parent", parent);
    // Line breaks of a title are dropped, as the reader's outline shows it.
    std::wstring title = item.GetTitle();
    title.erase(std::remove_if(title.begin(), title.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }),
                title.end());
    dict.SetStringFor("Title", PdfTextString(title));
    if (const CActions* actions = item.GetActions()) {
        // The first action made goes into A and each later one becomes Next of the one before, so
        // they run in order. Those that could not be made are passed over.
        CPDF_Dictionary previous;
        for (int i = 0; i < actions->GetCount(); ++i) {
            const CAction* action = actions->GetAction(i);
            CPDF_Dictionary made = action ? MakeAction(*action, kinds) : CPDF_Dictionary();
            if (!made) continue;
            if (previous) {
                previous.SetReferenceFor("Next", made);
            } else {
                dict.SetReferenceFor("A", made);
            }
            previous = made;
        }
    }
    std::vector<CPDF_Dictionary> children;
    // Top items have depth 1, so an item at depth 256 is still written but its children are not.
    // This bounds the recursion.
    if (depth < kMaxOutlineDepth)
        for (int i = 0; i < item.GetChildCount(); ++i)
            if (const COutline* child = item.GetChild(i))
                if (CPDF_Dictionary made = WriteOutlineItem(*child, dict, kinds, depth + 1)) children.push_back(made);
    // Siblings can be linked only now, when it is known which children were really made.
    LinkOutlineSiblings(dict, children, item.IsExpanded());
    return dict;
}

void CPdfDocumentParts::LinkOutlineSiblings(CPDF_Dictionary parent, const std::vector<CPDF_Dictionary>& items,
                                            bool expanded) {
    if (items.empty()) return;
    // For items a, b and c the parent gets First a and Last c, then a and b point at each other
    // through Next and Prev, as do b and c. A single item gets neither link.
    parent.SetReferenceFor("First", items.front());
    parent.SetReferenceFor("Last", items.back());
    // A positive Count marks the parent as open, so it is left out for a collapsed one.
    if (expanded) parent.SetIntegerFor("Count", static_cast<int64_t>(items.size()));
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        // The list is const, so a copy of the handle is used; it still writes to the same
        // dictionary.
        CPDF_Dictionary(items[i]).SetReferenceFor("Next", items[i + 1]);
        CPDF_Dictionary(items[i + 1]).SetReferenceFor("Prev", items[i]);
    }
}

// ---- document information and attachments -----------------------------------------------

void CPdfDocumentParts::WriteDocumentInfo() {
    if (!m_document || !m_pdf) return;
    CDocInfo* info = m_document->GetCurrentDocInfo();
    if (!info) return;
    CPDF_Dictionary dict = m_pdf->GetInfo(true);
    if (!dict) return;
    // Empty texts are not written, so a missing title leaves no blank entry.
    auto put = [&](const char* key, const std::wstring& text) {
        if (!text.empty()) dict.SetStringFor(key, PdfTextString(text));
    };
    put("Title", info->GetTitle());
    put("Subject", info->GetSubject());
    put("Author", info->GetAuthor());
    put("Keywords", info->GetAbstract());
    // This is the moment of writing, not a date taken from the source document.
    dict.SetStringFor("CreationDate", FormatPdfDate());
    dict.SetStringFor("Creator", "didizur 1.0");
}

void CPdfDocumentParts::WriteEmbeddedFiles(CPDF_Dictionary catalog) {
    if (!m_document || !m_pdf || !catalog) return;
    CAttachments* list = m_document->GetAttachments();
    if (!list) return;
    // Name-tree keys sorted by their bytes, each once.
    std::vector<std::pair<std::string, CPDF_Dictionary>> entries;
    std::set<std::string> keys;
    for (int i = 0; i < list->GetCount(); ++i) {
        CAttachment* attachment = list->GetAttachment(i);
        // An attachment marked external is not embedded, nor is one whose stream cannot be opened.
        if (!attachment || attachment->GetUsage() == L"external") continue;
        CStreamRef stream = attachment->OpenFileStreamShared();
        if (!stream) continue;
        std::wstring name = BaseName(attachment->GetName());
        const std::wstring& format = attachment->GetFormat();
        // The format serves as an extension only if it has no separator or colon, since BaseName
        // would change it otherwise. "report" with format "xml" becomes "report.xml", and a name
        // that already ends so is kept.
        if (!format.empty() && BaseName(format) == format) {
            const std::wstring suffix = L"." + format;
            // The length is compared first because the unsigned subtraction would wrap for a name
            // shorter than the suffix.
            if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                name += suffix;
        }
        if (name.empty()) name = L"Attach_" + std::to_wstring(attachment->GetID());
        // The specification is made before a key is taken, so an unreadable attachment does not
        // use up a name.
        CPDF_Dictionary spec = MakeEmbeddedFileSpec(name, stream.Get());
        if (!spec) continue;
        std::string key = PdfTextString(name);
        // Two attachments named "a.txt" get the keys "a.txt" and "a.txt (2)". Only the key
        // changes; the file specification keeps the plain name.
        for (int n = 2; keys.count(key); ++n) key = PdfTextString(name + L" (" + std::to_wstring(n) + L")");
        keys.insert(key);
        entries.emplace_back(std::move(key), spec);
    }
    if (entries.empty()) return;
    // Viewers may search a name tree by halving, so the keys must be in byte order. std::string
    // compares bytes as unsigned, which puts UTF-16 keys, starting with FE, after ASCII ones.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // An existing Names dictionary is extended, so other name trees in it survive.
    CPDF_Dictionary names = catalog.GetDictFor("Names");
    if (!names) names = catalog.SetNewDictFor("Names");
    CPDF_Dictionary tree = m_pdf->NewDictionary();
    CPDF_Array pairs = tree.SetNewArrayFor("Names");
    for (const auto& [key, spec] : entries) {
        pairs.AppendString(key);
        pairs.AppendReference(spec);
    }
    if (m_pdf->AddIndirectObject(tree)) names.SetReferenceFor("EmbeddedFiles", tree);
}

}  // namespace XK
