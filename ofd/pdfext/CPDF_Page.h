// A page of a CPDF_Document with the object list its content is written
// from, or read into.
//
// Reading (ParseContent) runs the page's content streams through MuPDF's
// content interpreter with a processor of our own, which keeps every
// object as the content paints it: text runs with their character codes,
// glyphs, Unicode text and glyph origins (the PDF text-space rules: Tc,
// Tw, Tz, Ts, TJ), paths with their clips and fill rules, images, shadings
// and form XObjects as nested lists (forms and patterns no deeper than
// kMaxFormDepth, never into a form already on the path). Nothing is
// skipped for optional content: an object under content that the viewer
// hides is marked (m_bHiddenByOC). Page and form coordinates stay PDF user
// space. Reading takes the process-wide PDF interpreter lock; MuPDF errors
// stay inside (a broken content stream keeps the objects read before it,
// with a note).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ofd/pdfext/CFX_FloatRect.h"
#include "ofd/pdfext/CFX_Matrix.h"
#include "ofd/pdfext/CPDF_PageObjectHolder.h"
#include "ofd/pdfext/CPDF_TraceCollector.h"

namespace XK {

class CFX_DIBitmap;
class CPDF_Form;

class CPDF_Page final : public CPDF_PageObjectHolder {
public:
    static constexpr int kMaxFormDepth = 64;

    // An annotation with a normal appearance, as reading finds it: its
    // subtype, flags (F), modification date (M) as written, its Rect, and
    // the appearance form read as a list, with the matrix that maps the
    // form's space onto the Rect (its BBox through its Matrix stretched
    // over the Rect); multiply when a top-level object of the appearance
    // paints with the Multiply blend mode.
    struct Annot {
        std::string subtype;
        int flags = 0;
        std::string modified;
        CFX_FloatRect rect;
        CFX_Matrix matrix;
        std::shared_ptr<CPDF_Form> appearance;
        bool multiply = false;
    };

    CPDF_Page(CPDF_Document* document, CPDF_Dictionary pageDict)
        : CPDF_PageObjectHolder(document), m_dict(std::move(pageDict)) {}
    ~CPDF_Page() override;

    CPDF_Dictionary GetDict() const override { return m_dict; }
    // The page's content stream becomes these bytes as they are (made and
    // referenced as "Contents" when the page has none); false on failure.
    bool SetContentBytes(std::string_view bytes);

    // Reads the content into the object list (which is emptied first) and
    // the annotations with a normal appearance (Popup left out). False
    // when the page cannot be read at all; a content stream that breaks
    // partway keeps what was read and is noted.
    bool ParseContent();
    const std::vector<Annot>& GetAnnots() const { return m_annots; }
    // What reading left out or could not read, one line each.
    const std::vector<std::string>& GetNotes() const { return m_notes; }

    // The page box in user space: the CropBox within the MediaBox (both
    // inherited), 612 x 792 when there is no valid MediaBox.
    CFX_FloatRect GetPageBox() const;
    // The Rotate entry (inherited, a real truncated); false when absent.
    bool GetRotate(int& degrees) const;

    // The trace pass (CPDF_TraceCollector.h): makes the page's collector on
    // first use and gives it the sink (not owned) and the texts; attaching
    // again keeps the collector and replaces sink and texts. True.
    bool AttachTraceCollector(IPDF_TraceSink* sink, const uint8_t* first, size_t firstLength, const uint8_t* second,
                              size_t secondLength, const uint8_t* third, size_t thirdLength, int mode);
    // The collector's pass over the objects ParseContent read; false
    // without a collector.
    bool RunTrace();
    // Null until AttachTraceCollector.
    CPDF_TraceCollector* GetTraceCollector() const { return m_traceCollector.get(); }

    // Draws the page (its content and annotations, for viewing, or for
    // printing on the printer device class) into the kBgra target under
    // userToDevice, which maps the page's user space onto the target's
    // pixels. A page that carries a trace collector draws through the trace
    // device (TraceDevice.h): replaced glyphs in their trace fonts, a
    // printed single-image page through the sink. False when the page is
    // not in its document's page tree or MuPDF fails.
    bool Render(const CFX_Matrix& userToDevice, CFX_DIBitmap* target, int deviceClass) const;

    void AddNote(std::string note) {
        if (m_notes.size() < 200) m_notes.push_back(std::move(note));
    }
    void SetAnnots(std::vector<Annot> annots) { m_annots = std::move(annots); }

private:
    CPDF_Dictionary m_dict;
    std::vector<Annot> m_annots;
    std::vector<std::string> m_notes;
    std::unique_ptr<CPDF_TraceCollector> m_traceCollector;
};

}  // namespace XK
