// The document-properties reads of a PDF: the Info dictionary and the font
// dictionaries its pages use.
#include <set>
#include <string>
#include <vector>

#include "ofd/package/TextEncoding.h"
#include "ofd/pdfext/PdfDocument_p.h"

namespace XK {

using PdfExt::CFzContext;
using PdfExt::FzCall;

namespace {

// A name or string object's bytes; empty for anything else.
std::string NameOrString(fz_context* ctx, pdf_obj* object) {
    if (pdf_is_name(ctx, object)) return pdf_to_name(ctx, object);
    // The length is taken from the object and not from a terminating zero, because a PDF string
    // may hold zero bytes.
    if (pdf_is_string(ctx, object)) return std::string(pdf_to_str_buf(ctx, object), pdf_to_str_len(ctx, object));
    return {};
}

// Stricter than NameOrString: a name object gives an empty result here too. The bytes come back as
// stored, with no text decoding.
std::string StringBytes(fz_context* ctx, pdf_obj* object) {
    return pdf_is_string(ctx, object) ? std::string(pdf_to_str_buf(ctx, object), pdf_to_str_len(ctx, object))
                                      : std::string();
}

// State that lasts for the whole walk over a document. The budget and the set of names carry over
// from page to page, so a font shared by ten pages is listed once and the limit holds for the
// document, not for each page.
struct FontWalk {
    fz_context* ctx = nullptr;
    // Dictionaries that may still be visited. Spend lowers it even when it refuses: from 1, the
    // first call returns true and leaves 0, the next returns false and leaves -1. Loops therefore
    // test for more than 0 and do not compare with 0 exactly.
    int budget = 0;
    std::set<std::string> names;
    std::vector<PdfFontRecord> fonts;

    // False once the walk has visited as many dictionaries as it may.
    bool Spend() { return budget-- > 0; }

    void AddFont(pdf_obj* font) {
        // The cost is paid before the name is known, so a font met again on a later page uses up
        // budget although it adds no record.
        if (!Spend()) return;
        PdfFontRecord record;
        const std::string subtype = NameOrString(ctx, pdf_dict_get(ctx, font, PDF_NAME(Subtype)));
        record.encoding = NameOrString(ctx, pdf_dict_get(ctx, font, PDF_NAME(Encoding)));
        record.name = Gb18030ToUtf8(NameOrString(ctx, pdf_dict_get(ctx, font, PDF_NAME(BaseFont))));
        record.type = subtype;
        pdf_obj* descendants = pdf_dict_get(ctx, font, PDF_NAME(DescendantFonts));
        // A composite font has a single descendant in PDF, so the first array element is enough.
        // It stays null for simple fonts.
        pdf_obj* first = pdf_is_array(ctx, descendants) ? pdf_array_get(ctx, descendants, 0) : nullptr;
        if (subtype == "Type0") {
            record.type = "Type0";
            if (pdf_is_dict(ctx, first)) {
                const std::string cid = NameOrString(ctx, pdf_dict_get(ctx, first, PDF_NAME(Subtype)));
                // A descendant of another subtype passes its own name through. If the descendant
                // is not a dictionary, the type stays "Type0".
                record.type = cid == "CIDFontType0" ? "Type1 (CID)" : cid == "CIDFontType2" ? "TrueType (CID)" : cid;
            }
        }
        if (pdf_is_dict(ctx, first)) {
            pdf_obj* descriptor = pdf_dict_get(ctx, first, PDF_NAME(FontDescriptor));
            // MuPDF answers a lookup in a null dictionary with null, so a descendant without a
            // descriptor gives false here.
            record.embeddedTrueType = pdf_dict_get(ctx, descriptor, PDF_NAME(FontFile2)) != nullptr;
        }
        // The first record of a name wins. Names are compared whole, after conversion to UTF-8, so
        // two subsets of one font with different prefixes are two entries.
        if (record.name.empty() || !names.insert(record.name).second) return;
        fonts.push_back(std::move(record));
    }

    // The fonts of a resource dictionary's Font entries that are indirect
    // references to dictionaries.
    void AddFontsOf(pdf_obj* resources) {
        // The type test comes first, so missing resources cost no budget.
        if (!pdf_is_dict(ctx, resources) || !Spend()) return;
        pdf_obj* fontDict = pdf_dict_get(ctx, resources, PDF_NAME(Font));
        const int count = pdf_dict_len(ctx, fontDict);
        for (int i = 0; i < count && budget > 0; ++i) {
            pdf_obj* entry = pdf_dict_get_val(ctx, fontDict, i);
            if (pdf_is_indirect(ctx, entry) && pdf_is_dict(ctx, entry)) AddFont(entry);
        }
    }

    // The fonts of each XObject of a resource dictionary (one level).
    void AddXObjectFontsOf(pdf_obj* resources) {
        if (!pdf_is_dict(ctx, resources) || !Spend()) return;
        pdf_obj* xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
        const int count = pdf_dict_len(ctx, xobjects);
        for (int i = 0; i < count && budget > 0; ++i) {
            pdf_obj* entry = pdf_dict_get_val(ctx, xobjects, i);
            // An entry that is no indirect dictionary is passed over free of charge. A form costs
            // one here, one more for its resources in AddFontsOf and one for each font.
            if (!pdf_is_indirect(ctx, entry) || !pdf_is_dict(ctx, entry) || !Spend()) continue;
            // This calls AddFontsOf and does not descend further, so a form that refers to itself
            // cannot make the walk loop.
            AddFontsOf(pdf_dict_get(ctx, entry, PDF_NAME(Resources)));
        }
    }
};

}  // namespace

PdfInfoRecord PdfDocument::ReadInfo() const {
    PdfInfoRecord info;
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return info;
    std::lock_guard guard(m_impl->mutex);
    // A locked document gives an empty record with present false, the same answer as a document
    // without an Info dictionary.
    if (m_impl->locked) return info;
    auto lock = PdfExt::LockPdfInterpreter();
    pdf_document* document = m_impl->document;
    FzCall(ctx, [&] {
        pdf_obj* dict = pdf_dict_get(ctx, pdf_trailer(ctx, document), PDF_NAME(Info));
        if (!pdf_is_dict(ctx, dict)) return;
        // Set before any entry is read, so an Info dictionary with no known entries still counts
        // as present.
        info.present = true;
        // Texts as MuPDF decodes them (PDFDocEncoding or UTF-16), never
        // anything but UTF-8.
        info.title = pdf_to_text_string(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Title)));
        info.subject = pdf_to_text_string(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Subject)));
        info.author = pdf_to_text_string(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Author)));
        info.keywords = pdf_to_text_string(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Keywords)));
        info.creator = pdf_to_text_string(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Creator)));
        info.producer = pdf_to_text_string(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Producer)));
        // The two dates skip the text decoding used above and are handed on as the stored bytes.
        info.creationDate = StringBytes(ctx, pdf_dict_get(ctx, dict, PDF_NAME(CreationDate)));
        info.modDate = StringBytes(ctx, pdf_dict_get(ctx, dict, PDF_NAME(ModDate)));
    });
    return info;
}

// Lists fonts in the order they are first met. maxObjects limits the visited dictionaries over all
// pages; with zero or less the page loop never starts and the list is empty.
std::vector<PdfFontRecord> PdfDocument::ListFonts(int maxObjects) const {
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return {};
    std::lock_guard guard(m_impl->mutex);
    if (m_impl->locked) return {};
    auto lock = PdfExt::LockPdfInterpreter();
    pdf_document* document = m_impl->document;
    FontWalk walk;
    walk.ctx = ctx;
    walk.budget = maxObjects;
    const int pages = m_impl->pageCount;
    for (int index = 0; index < pages && walk.budget > 0; ++index) {
        // One frame per page: a broken page ends its own walk only.
        FzCall(ctx, [&] {
            pdf_obj* page = pdf_lookup_page_obj(ctx, document, index);
            if (!walk.Spend()) return;
            // Resources may stand on a parent node of the page tree, so the lookup has to follow
            // inheritance.
            pdf_obj* resources = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
            walk.AddFontsOf(resources);
            walk.AddXObjectFontsOf(resources);
            pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
            const int count = pdf_array_len(ctx, annots);
            for (int i = 0; i < count && walk.budget > 0; ++i) {
                pdf_obj* annot = pdf_array_get(ctx, annots, i);
                if (!pdf_is_dict(ctx, annot) || !walk.Spend()) continue;
                // Either lookup may find nothing; the null then fails the dictionary test below
                // and the annotation is skipped.
                pdf_obj* normal = pdf_dict_get(ctx, pdf_dict_get(ctx, annot, PDF_NAME(AP)), PDF_NAME(N));
                if (!pdf_is_dict(ctx, normal)) continue;
                pdf_obj* appearance = pdf_dict_get(ctx, normal, PDF_NAME(Resources));
                walk.AddFontsOf(appearance);
                walk.AddXObjectFontsOf(appearance);
            }
        });
    }
    // A member of a local object is not moved by a plain return, so without std::move the whole
    // list would be copied.
    return std::move(walk.fonts);
}

}  // namespace XK
