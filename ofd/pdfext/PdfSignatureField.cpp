// The signature field writer. The objects are built in one MuPDF error
// frame of plain C calls; everything it makes is kept in a record and
// dropped after the frame, whether it ended in an error or not.
#include "ofd/pdfext/PdfSignatureField.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "ofd/package/IFileStream.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CFzContext.h"
#include "ofd/pdfext/PdfSealRender_p.h"

extern "C" {
#include <mupdf/pdf.h>
}

namespace XK {

using PdfExt::CFzContext;
using PdfExt::FzCall;

namespace {

// Far beyond any signature value (an SM2 seal signature is a few KB, a
// CMS one with a chain some tens of KB).
constexpr int64_t kMaxReservedBytes = 8 * 1024 * 1024;
// BuildField stores this text under ByteRange as a string, without the terminating NUL, so the
// entry is not an array when the file is saved.
constexpr char kByteRangePlaceholder[] = "5656565656787878787834343434340000";

// A plain decimal, no exponent, at most six decimals, trailing zeros
// dropped ("0" for zero); never the locale's form.
std::string Decimal(double value) {
    // Infinity and NaN have no form in a content stream, so they become zero.
    if (!std::isfinite(value)) value = 0.0;
    // Anything smaller would print as 0.000000 or -0.000000 at six decimals.
    if (std::fabs(value) < 5e-7) return "0";
    // Callers pass values in the range of a float; the largest, with 39 digits, a sign, a point
    // and six decimals, still fits.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    std::string out(text, written.ptr);
    // 12.500000 becomes "12.5". 3.000000 first becomes "3." and then loses its point as well.
    if (out.find('.') != std::string::npos) {
        while (!out.empty() && out.back() == '0') out.pop_back();
        if (!out.empty() && out.back() == '.') out.pop_back();
    }
    return out == "-0" ? "0" : out;
}

// Every full field name (partial names joined by "."), each field once.
std::vector<std::string> FieldNames(fz_context* ctx, pdf_document* doc) {
    // obj is borrowed from the document, and parent is the full name of the field above it, empty
    // at the top level.
    struct Node {
        pdf_obj* obj;
        std::string parent;
    };
    // An explicit stack instead of recursion, so a deeply nested field tree cannot exhaust the
    // call stack.
    std::vector<Node> stack;
    // MuPDF keeps the mark on the object itself, so each marked object is remembered here and
    // unmarked at the end.
    std::vector<pdf_obj*> marked;
    std::vector<std::string> names;
    auto pushChildren = [&](pdf_obj* array, const std::string& parent) {
        const int count = FzCall(ctx, [&] { return pdf_array_len(ctx, array); });
        // Pushed last to first, so that kids are popped in the order the array lists them.
        for (int i = count - 1; i >= 0; --i) {
            pdf_obj* kid = FzCall(ctx, [&] { return pdf_resolve_indirect(ctx, pdf_array_get(ctx, array, i)); });
            if (kid) stack.push_back({kid, parent});
        }
    };
    pdf_obj* fields = FzCall(ctx, [&] { return pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/AcroForm/Fields"); });
    pushChildren(fields, std::string());
    while (!stack.empty()) {
        Node node = std::move(stack.back());
        stack.pop_back();
        // pdf_mark_obj tells whether the object was marked before, which ends a Kids loop. What is
        // not a dictionary counts as seen, so it is skipped and never enters the list to unmark.
        const int seen = FzCall(ctx, [&] { return pdf_is_dict(ctx, node.obj) ? pdf_mark_obj(ctx, node.obj) : 1; });
        if (seen) continue;
        marked.push_back(node.obj);
        const char* partial = FzCall(ctx, [&] { return pdf_dict_get_text_string(ctx, node.obj, PDF_NAME(T)); });
        std::string name = node.parent;
        // A kid without a T of its own, such as a bare widget, goes by its parent's name. With T
        // "a" above T "b" the names are "a" and "a.b".
        if (partial && *partial) name = name.empty() ? std::string(partial) : name + "." + partial;
        if (!name.empty()) names.push_back(name);
        pdf_obj* kids = FzCall(ctx, [&] { return pdf_dict_get(ctx, node.obj, PDF_NAME(Kids)); });
        if (kids) pushChildren(kids, name);
    }
    // Marks left behind would make a later walk over the same objects take them for visited.
    for (pdf_obj* obj : marked) FzCall(ctx, [&] { pdf_unmark_obj(ctx, obj); });
    return names;
}

// What the build frame makes; dropped after it.
struct Build {
    // The inputs, up to the matrix, are borrowed: they point into locals of
    // WritePdfSignatureField, which outlive the build frame. The record itself lives outside that
    // frame because a MuPDF error jumps out of it, and the references made so far must still be
    // reachable afterwards.
    pdf_document* doc = nullptr;
    int pageIndex = 0;
    const PdfSignatureFieldSpec* spec = nullptr;
    const char* fieldName = nullptr;
    const std::string* zeros = nullptr;
    const std::string* formContent = nullptr;
    const std::string* appearanceContent = nullptr;
    PdfMatrix6 matrix{1, 0, 0, 1, 0, 0};
    int pageRotate = 0;
    // The object number of the signature dictionary. A plain number stays usable after Drop and
    // finds the object again in the saved file.
    int valueNumber = 0;

    // From here on each pointer is a reference this record owns. Objects got from pdf_dict_get or
    // pdf_dict_put_dict belong to their container and stay in locals; storing one here would drop
    // it once too often.
    pdf_obj* acroForm = nullptr;
    pdf_obj* field = nullptr;
    pdf_obj* lock = nullptr;
    pdf_obj* value = nullptr;
    pdf_obj* params = nullptr;
    pdf_obj* filter = nullptr;
    pdf_obj* subFilter = nullptr;
    pdf_obj* sealName = nullptr;
    pdf_obj* sealGs = nullptr;
    pdf_obj* sealImg = nullptr;
    pdf_obj* imageC = nullptr;
    pdf_obj* lockName = nullptr;
    pdf_obj* image = nullptr;
    pdf_obj* mask = nullptr;
    pdf_obj* formDict = nullptr;
    pdf_obj* form = nullptr;
    pdf_obj* apDict = nullptr;
    pdf_obj* appearance = nullptr;
    pdf_obj* pageRef = nullptr;
    fz_buffer* formBuffer = nullptr;
    fz_buffer* apBuffer = nullptr;
    fz_pixmap* colour = nullptr;
    fz_pixmap* alpha = nullptr;
    fz_image* colourImage = nullptr;
    fz_image* alphaImage = nullptr;

    // MuPDF's drop functions accept null, so this works however far the build got. The pointers
    // are not reset, so it may run only once. Objects added to the document live on through the
    // document's own references.
    void Drop(fz_context* ctx) {
        for (pdf_obj* obj : {acroForm, field, lock, value, params, filter, subFilter, sealName, sealGs, sealImg, imageC,
                             lockName, image, mask, formDict, form, apDict, appearance, pageRef})
            pdf_drop_obj(ctx, obj);
        fz_drop_buffer(ctx, formBuffer);
        fz_drop_buffer(ctx, apBuffer);
        fz_drop_image(ctx, colourImage);
        fz_drop_image(ctx, alphaImage);
        fz_drop_pixmap(ctx, colour);
        fz_drop_pixmap(ctx, alpha);
    }
};

// The page's Rotate (inherited); plain C calls.
int PageRotate(fz_context* ctx, pdf_obj* page) {
    // A page without Rotate gives 0. The number comes back as the file has it, perhaps negative or
    // above 360; SignatureAppearanceRotation brings it into range. The calls can throw, so this
    // must run inside an error frame.
    return pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Rotate)));
}

// The seal picture as an image with its alpha as the soft mask: colours
// taken out of premultiplication.
void AddSealImage(fz_context* ctx, Build& b) {
    // The loop below reads four bytes a pixel, which holds because WritePdfSignatureField has
    // turned away pictures that are not kBgra.
    const CFX_DIBitmap& picture = *b.spec->sealPicture;
    const int w = picture.GetWidth();
    const int h = picture.GetHeight();
    // Two pixmaps without an alpha channel, since a PDF image keeps its transparency in a second,
    // gray image: three bytes a pixel for the colours, one for the mask.
    b.colour = fz_new_pixmap(ctx, fz_device_rgb(ctx), w, h, nullptr, 0);
    b.alpha = fz_new_pixmap(ctx, fz_device_gray(ctx), w, h, nullptr, 0);
    unsigned char* rgb = fz_pixmap_samples(ctx, b.colour);
    unsigned char* gray = fz_pixmap_samples(ctx, b.alpha);
    // Rows are stepped by the stride MuPDF reports, not by a width computed here.
    const ptrdiff_t rgbStride = fz_pixmap_stride(ctx, b.colour);
    const ptrdiff_t grayStride = fz_pixmap_stride(ctx, b.alpha);
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = picture.GetScanline(y);
        unsigned char* c = rgb + y * rgbStride;
        unsigned char* a = gray + y * grayStride;
        for (int x = 0; x < w; ++x, src += 4, c += 3, ++a) {
            const int alphaValue = src[3];
            *a = static_cast<unsigned char>(alphaValue);
            // The source holds blue, green, red, alpha and the pixmap wants red first, so k = 0
            // reads src[2].
            for (int k = 0; k < 3; ++k) {
                const int premultiplied = src[2 - k];
                // Adding half the alpha rounds to nearest: 64 at alpha 128 gives (16320 + 64) /
                // 128 = 128. A component above its alpha would pass 255 and is capped. Alpha 0
                // would divide by zero; such a pixel becomes white, which the mask hides.
                c[k] = static_cast<unsigned char>(
                    alphaValue == 0 ? 255 : std::min(255, (premultiplied * 255 + alphaValue / 2) / alphaValue));
            }
        }
    }
    b.colourImage = fz_new_image_from_pixmap(ctx, b.colour, nullptr);
    b.alphaImage = fz_new_image_from_pixmap(ctx, b.alpha, nullptr);
    b.image = pdf_add_image(ctx, b.doc, b.colourImage);
    b.mask = pdf_add_image(ctx, b.doc, b.alphaImage);
    // This ties the two images together; without it the picture would be painted as an opaque
    // rectangle.
    pdf_dict_put(ctx, b.image, PDF_NAME(SMask), b.mask);
}

// Needs b.field, so BuildField calls it after making the field. The result is nested: the field's
// AP/N is a form that draws the seal form, which in turn draws the image.
void AddAppearance(fz_context* ctx, Build& b) {
    const CFX_DIBitmap& picture = *b.spec->sealPicture;
    AddSealImage(ctx, b);

    // The seal form: the picture multiplied onto what lies under it.
    b.formDict = pdf_new_dict(ctx, b.doc, 7);
    pdf_dict_put(ctx, b.formDict, PDF_NAME(Subtype), PDF_NAME(Form));
    // The names made here must match the operands in the content streams that
    // WritePdfSignatureField composes: e-seal, e-seal-gs and e-seal-img. A name changed on one
    // side only leaves the seal undrawn or without its blend mode.
    b.sealName = pdf_new_name(ctx, "e-seal");
    pdf_dict_put(ctx, b.formDict, PDF_NAME(Name), b.sealName);
    pdf_obj* resources = pdf_dict_put_dict(ctx, b.formDict, PDF_NAME(Resources), 3);
    pdf_obj* states = pdf_dict_put_dict(ctx, resources, PDF_NAME(ExtGState), 1);
    b.sealGs = pdf_new_name(ctx, "e-seal-gs");
    pdf_obj* state = pdf_dict_put_dict(ctx, states, b.sealGs, 1);
    // Under Multiply, white parts of the picture leave the page as it is and dark text beneath
    // stays dark.
    pdf_dict_put(ctx, state, PDF_NAME(BM), PDF_NAME(Multiply));
    pdf_obj* objects = pdf_dict_put_dict(ctx, resources, PDF_NAME(XObject), 1);
    b.sealImg = pdf_new_name(ctx, "e-seal-img");
    pdf_dict_put(ctx, objects, b.sealImg, b.image);
    pdf_obj* procSet = pdf_dict_put_array(ctx, resources, PDF_NAME(ProcSet), 2);
    pdf_array_push(ctx, procSet, PDF_NAME(PDF));
    b.imageC = pdf_new_name(ctx, "ImageC");
    pdf_array_push(ctx, procSet, b.imageC);
    pdf_dict_put(ctx, b.formDict, PDF_NAME(Type), PDF_NAME(XObject));
    // The seal form's space has one unit per picture pixel; the outer appearance scales it to
    // points.
    pdf_obj* box = pdf_dict_put_array(ctx, b.formDict, PDF_NAME(BBox), 4);
    pdf_array_push_int(ctx, box, 0);
    pdf_array_push_int(ctx, box, 0);
    pdf_array_push_int(ctx, box, picture.GetWidth());
    pdf_array_push_int(ctx, box, picture.GetHeight());
    pdf_dict_put_int(ctx, b.formDict, PDF_NAME(FormType), 1);
    b.formBuffer = fz_new_buffer_from_copied_data(
        ctx, reinterpret_cast<const unsigned char*>(b.formContent->data()), b.formContent->size());
    // The final 0 says that the buffer holds plain, uncompressed content.
    b.form = pdf_add_stream(ctx, b.doc, b.formBuffer, b.formDict, 0);

    // The widget's normal appearance: the form stretched over the box.
    const float w = b.spec->width;
    const float h = b.spec->height;
    b.apDict = pdf_new_dict(ctx, b.doc, 5);
    pdf_dict_put(ctx, b.apDict, PDF_NAME(Subtype), PDF_NAME(Form));
    pdf_dict_put_int(ctx, b.apDict, PDF_NAME(FormType), 1);
    // A viewer fits the BBox, once transformed by this matrix, onto the widget's Rect. So the
    // rotation shows in the result, while the translation cancels out.
    pdf_obj* matrix = pdf_dict_put_array(ctx, b.apDict, PDF_NAME(Matrix), 6);
    for (float v : {b.matrix.a, b.matrix.b, b.matrix.c, b.matrix.d, b.matrix.e, b.matrix.f})
        pdf_array_push_real(ctx, matrix, v);
    pdf_obj* apBox = pdf_dict_put_array(ctx, b.apDict, PDF_NAME(BBox), 4);
    for (float v : {0.0f, 0.0f, w, h}) pdf_array_push_real(ctx, apBox, v);
    pdf_obj* apResources = pdf_dict_put_dict(ctx, b.apDict, PDF_NAME(Resources), 1);
    pdf_obj* apObjects = pdf_dict_put_dict(ctx, apResources, PDF_NAME(XObject), 1);
    pdf_dict_put(ctx, apObjects, b.sealName, b.form);
    b.apBuffer = fz_new_buffer_from_copied_data(
        ctx, reinterpret_cast<const unsigned char*>(b.appearanceContent->data()), b.appearanceContent->size());
    b.appearance = pdf_add_stream(ctx, b.doc, b.apBuffer, b.apDict, 0);
    pdf_obj* ap = pdf_dict_put_dict(ctx, b.field, PDF_NAME(AP), 1);
    pdf_dict_put(ctx, ap, PDF_NAME(N), b.appearance);
}

// The field, its lock, the signature dictionary and the form entries.
void BuildField(fz_context* ctx, Build& b) {
    // Runs inside the caller's error frame, where a MuPDF error jumps past C++ destructors. Keep
    // locals here to plain pointers and numbers, and put every new reference into b at once.
    pdf_document* doc = b.doc;
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
    pdf_obj* page = pdf_lookup_page_obj(ctx, doc, b.pageIndex);
    // The lookup may give a reference or the dictionary itself; for the latter the number of the
    // object that contains it is taken. Without a positive number the field's P entry would have
    // nothing to refer to.
    const int pageNumber = pdf_is_indirect(ctx, page) ? pdf_to_num(ctx, page) : pdf_obj_parent_num(ctx, page);
    if (!pdf_is_dict(ctx, root) || !pdf_is_dict(ctx, page) || pageNumber <= 0)
        fz_throw(ctx, FZ_ERROR_GENERIC, "no catalog or page object");
    b.pageRef = pdf_new_indirect(ctx, doc, pageNumber, 0);
    b.pageRotate = PageRotate(ctx, page);

    pdf_obj* acroForm = pdf_dict_get(ctx, root, PDF_NAME(AcroForm));
    // An existing form is kept and extended; only a missing or malformed one is replaced by a new
    // dictionary.
    if (!pdf_is_dict(ctx, acroForm)) {
        b.acroForm = pdf_add_new_dict(ctx, doc, 2);
        pdf_dict_put(ctx, root, PDF_NAME(AcroForm), b.acroForm);
        acroForm = b.acroForm;
    }
    // Field and widget are one dictionary. It is a numbered object, so Fields and Annots below can
    // both refer to it. FT stands in the dictionary itself, which is what IsSealWidget looks for.
    b.field = pdf_add_new_dict(ctx, doc, 12);
    pdf_dict_put(ctx, b.field, PDF_NAME(FT), PDF_NAME(Sig));
    pdf_dict_put_text_string(ctx, b.field, PDF_NAME(T), b.fieldName);
    pdf_dict_put(ctx, b.field, PDF_NAME(Type), PDF_NAME(Annot));
    pdf_dict_put(ctx, b.field, PDF_NAME(Subtype), PDF_NAME(Widget));
    // 4 is the Print flag: the seal also appears on paper.
    pdf_dict_put_int(ctx, b.field, PDF_NAME(F), 4);
    pdf_obj* fields = pdf_dict_get(ctx, acroForm, PDF_NAME(Fields));
    if (!pdf_is_array(ctx, fields)) fields = pdf_dict_put_array(ctx, acroForm, PDF_NAME(Fields), 1);
    pdf_array_push(ctx, fields, b.field);

    const PdfSignatureFieldSpec& spec = *b.spec;
    // Rect takes two corners, not a size: x 100, y 200, width 120, height 80 become 100 200 220
    // 280.
    pdf_obj* rect = pdf_dict_put_array(ctx, b.field, PDF_NAME(Rect), 4);
    for (float v : {spec.x, spec.y, spec.x + spec.width, spec.y + spec.height}) pdf_array_push_real(ctx, rect, v);
    pdf_dict_put(ctx, b.field, PDF_NAME(P), b.pageRef);
    pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
    if (!pdf_is_array(ctx, annots)) annots = pdf_dict_put_array(ctx, page, PDF_NAME(Annots), 1);
    pdf_array_push(ctx, annots, b.field);
    // Action and P here are repeated in the transform parameters below; change both together.
    b.lock = pdf_add_new_dict(ctx, doc, 3);
    pdf_dict_put(ctx, b.lock, PDF_NAME(Action), PDF_NAME(All));
    b.lockName = pdf_new_name(ctx, "SigFieldLock");
    pdf_dict_put(ctx, b.lock, PDF_NAME(Type), b.lockName);
    pdf_dict_put_int(ctx, b.lock, PDF_NAME(P), 2);
    pdf_dict_put(ctx, b.field, PDF_NAME(Lock), b.lock);

    b.value = pdf_add_new_dict(ctx, doc, 6);
    // Two characters for each reserved byte, so 4096 bytes give 8192 zeros. The check after saving
    // expects exactly this length. The new string is handed over to the dictionary, so b does not
    // record it.
    pdf_dict_put_drop(ctx, b.value, PDF_NAME(Contents), pdf_new_string(ctx, b.zeros->data(), b.zeros->size()));
    pdf_dict_put_drop(ctx, b.value, PDF_NAME(ByteRange),
                      pdf_new_string(ctx, kByteRangePlaceholder, sizeof kByteRangePlaceholder - 1));
    pdf_dict_put(ctx, b.value, PDF_NAME(Type), PDF_NAME(Sig));
    // c_str() would cut a name at an embedded NUL, which is why the caller refuses such names.
    b.filter = pdf_new_name(ctx, spec.filter.c_str());
    b.subFilter = pdf_new_name(ctx, spec.subFilter.c_str());
    pdf_dict_put(ctx, b.value, PDF_NAME(Filter), b.filter);
    pdf_dict_put(ctx, b.value, PDF_NAME(SubFilter), b.subFilter);
    b.params = pdf_add_new_dict(ctx, doc, 4);
    pdf_dict_put(ctx, b.params, PDF_NAME(Action), PDF_NAME(All));
    pdf_dict_put(ctx, b.params, PDF_NAME(Type), PDF_NAME(TransformParams));
    pdf_dict_put_int(ctx, b.params, PDF_NAME(V), 1);
    pdf_dict_put_int(ctx, b.params, PDF_NAME(P), 2);
    pdf_obj* references = pdf_dict_put_array(ctx, b.value, PDF_NAME(Reference), 1);
    pdf_obj* reference = pdf_array_push_dict(ctx, references, 3);
    pdf_dict_put(ctx, reference, PDF_NAME(Type), PDF_NAME(SigRef));
    pdf_dict_put(ctx, reference, PDF_NAME(TransformMethod), PDF_NAME(FieldMDP));
    pdf_dict_put(ctx, reference, PDF_NAME(TransformParams), b.params);
    pdf_dict_put(ctx, b.field, PDF_NAME(V), b.value);
    b.valueNumber = pdf_to_num(ctx, b.value);

    if (spec.sealPicture) AddAppearance(ctx, b);

    // 3 sets both flags, that signatures exist and that the file may only be appended to.
    if (pdf_dict_get_int(ctx, acroForm, PDF_NAME(SigFlags)) != 3) pdf_dict_put_int(ctx, acroForm, PDF_NAME(SigFlags), 3);
}

// A private folder for the writer's file, removed with this.
class TempFolder {
public:
    // mkdtemp writes the final name over the X characters, hence the modifiable string. If it
    // fails, m_path stays empty, and the caller must check for that.
    TempFolder() {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "kr-pdfsign-XXXXXX").string();
        if (ec) pattern = "/tmp/kr-pdfsign-XXXXXX";
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~TempFolder() {
        if (m_path.empty()) return;
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The stream buffer iterators copy each byte unchanged, whitespace included.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

}  // namespace

// A candidate is refused if it occurs anywhere in a full name, not just when it equals one. With
// "S1" and "S12" present the limit is 1 + 2 + 3 = 6; S1 is taken, and S2 occurs in neither, so it
// is chosen.
std::string ChooseSignatureFieldName(const std::vector<std::string>& fieldNames) {
    // Each name holds fewer candidates than it has characters, so one of
    // the first (total length + 1) is free.
    size_t limit = 1;
    for (const std::string& name : fieldNames) limit += name.size();
    for (size_t n = 1; n <= limit; ++n) {
        const std::string candidate = "S" + std::to_string(n);
        bool taken = false;
        for (const std::string& name : fieldNames)
            if (name.find(candidate) != std::string::npos) {
                taken = true;
                break;
            }
        if (!taken) return candidate;
    }
    // The bound above means the loop finds a name first; this only gives the function a return on
    // every path.
    return "S" + std::to_string(limit + 1);
}

// The remainder in C++ keeps the sign, so the sum is lifted into 0 to 359 at the end. Seal 270 on
// a page turned 180 gives 450 % 360 = 90; seal -90 on an unturned page gives 270.
int SignatureAppearanceRotation(int sealRotation, int pageRotate) {
    if (pageRotate < 0) pageRotate += 360;
    const int r = (sealRotation % 360 + pageRotate % 360) % 360;
    return r < 0 ? r + 360 : r;
}

PdfMatrix6 SignatureAppearanceMatrix(int rotation, float w, float h) {
    switch (rotation) {
    case 0: return {1, 0, 0, 1, w, h};
    // A point maps to (a x + c y + e, b x + d y + f), so (0, 0) goes to (w, 0) and (w, 0) to (w,
    // w): a quarter turn counterclockwise.
    case 90: return {0, 1, -1, 0, w, 0};
    case 180: return {-1, 0, 0, -1, w, h};
    case 270: return {0, -1, 1, 0, 0, h};
    // Only exact quarter turns are known; an angle such as 45 leaves the seal unturned.
    default: return {1, 0, 0, 1, 0, 0};
    }
}

PdfFieldStatus WritePdfSignatureField(IFileStream* pdf, const PdfSignatureFieldSpec& spec,
                                      PdfSignatureFieldResult& out, std::string* error) {
    // Cleared first, so that no failure leaves an earlier result behind.
    out = PdfSignatureFieldResult();
    if (!pdf || spec.reservedBytes <= 0 || spec.reservedBytes > kMaxReservedBytes || spec.pageIndex < 0 ||
        !(std::isfinite(spec.x) && std::isfinite(spec.y) && std::isfinite(spec.width) && std::isfinite(spec.height)) ||
        spec.filter.find('\0') != std::string::npos || spec.subFilter.find('\0') != std::string::npos ||
        (spec.sealPicture && spec.sealPicture->GetFormat() != DibFormat::kBgra))
        return PdfFieldStatus::kBadArgument;
    fz_context* ctx = CFzContext::ForThisThread();
    if (!ctx) return PdfFieldStatus::kNoMuPdf;
    // Declared before the lock and the documents, and so destroyed after them: the files are
    // closed before the folder is removed.
    TempFolder folder;
    if (folder.Path().empty()) return PdfFieldStatus::kSaveFailed;
    const std::string path = folder.Path() + "/signed.pdf";

    // Held until return. The guards that drop both documents are declared later and so run while
    // it is still held.
    auto lock = PdfExt::LockPdfInterpreter();
    pdf_document* doc = PdfExt::OpenPdfFromFile(ctx, pdf);
    if (!doc) return PdfFieldStatus::kNotPdf;
    // Holds a reference to the caller's pointer variable, which must therefore outlive the guard.
    struct DocDrop {
        fz_context* ctx;
        pdf_document*& doc;
        ~DocDrop() { pdf_drop_document(ctx, doc); }
    } dropDoc{ctx, doc};
    // MuPDF cannot append an incremental update to a file whose cross-references it had to
    // rebuild.
    if (doc->repair_attempted) return PdfFieldStatus::kNotPdf;
    if (doc->crypt) return PdfFieldStatus::kEncrypted;
    const int pageCount = FzCall(ctx, [&] { return pdf_count_pages(ctx, doc); });
    if (spec.pageIndex >= pageCount) return PdfFieldStatus::kNoPage;

    const std::string name = ChooseSignatureFieldName(FieldNames(ctx, doc));
    // This and the content strings are built before the build frame, so no C++ string is under
    // construction when a MuPDF error jumps. The cap on reservedBytes limits it to 16 MiB.
    const std::string zeros(static_cast<size_t>(spec.reservedBytes * 2), '0');
    Build b;
    b.doc = doc;
    b.pageIndex = spec.pageIndex;
    b.spec = &spec;
    b.fieldName = name.c_str();
    b.zeros = &zeros;
    std::string formContent, appearanceContent;
    if (spec.sealPicture) {
        // The rotation is needed before BuildField runs, because the matrix must be ready when the
        // appearance is made.
        const int pageRotate = FzCall(ctx, [&] { return PageRotate(ctx, pdf_lookup_page_obj(ctx, doc, spec.pageIndex)); });
        b.matrix = SignatureAppearanceMatrix(SignatureAppearanceRotation(spec.rotation, pageRotate), spec.width,
                                             spec.height);
        const int W = spec.sealPicture->GetWidth();
        const int H = spec.sealPicture->GetHeight();
        formContent = "/e-seal-gs gs q\n" + std::to_string(W) + " 0 0 " + std::to_string(H) + " 0 0 cm\n/e-seal-img Do\nQ";
        // Decimal is used because a locale's decimal comma would break the numbers in a content
        // stream.
        const std::string w = Decimal(spec.width), h = Decimal(spec.height);
        // The clip is in points, then the scale turns pixels into points: 120 points over 400
        // pixels writes 0.3.
        appearanceContent = "q\n0 0 " + w + " " + h + " re W n\n" + Decimal(static_cast<double>(spec.width) / W) +
                            " 0 0 " + Decimal(static_cast<double>(spec.height) / H) +
                            " 0 0 cm\n1 0 0 1 0 0 cm\n0 g 0 G 1 w /e-seal Do\nQ\n";
    }
    b.formContent = &formContent;
    b.appearanceContent = &appearanceContent;
    std::string message;
    const bool built = FzCall(ctx, [&] { BuildField(ctx, b); }, &message);
    // Dropped before the result is looked at, so that success and failure both release what was
    // made.
    b.Drop(ctx);
    if (!built) {
        SetError(error, message);
        return PdfFieldStatus::kBuildFailed;
    }

    const bool saved = FzCall(
        ctx,
        [&] {
            pdf_write_options options = pdf_default_write_options;
            // Incremental saving keeps the original bytes and appends the changes, so signatures
            // already in the file still cover the bytes they were made over.
            options.do_incremental = 1;
            pdf_save_document(ctx, doc, path.c_str(), &options);
        },
        &message);
    if (!saved) {
        SetError(error, message);
        return PdfFieldStatus::kSaveFailed;
    }

    // The saved file again: the signature dictionary where the new
    // cross-references say, holding the placeholder as written.
    pdf_document* again = FzCall(ctx, [&] { return pdf_open_document(ctx, path.c_str()); }, &message);
    if (!again) {
        SetError(error, message);
        return PdfFieldStatus::kReparseFailed;
    }
    struct DocDrop dropAgain{ctx, again};
    const int number = b.valueNumber;
    int64_t offset = -1;
    const bool found = FzCall(ctx, [&] {
        // Leaving early here is not an error, so found is still true; offset staying at -1 is what
        // reports the miss.
        if (again->repair_attempted || number <= 0 || number >= pdf_xref_len(ctx, again)) return;
        pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, again, number);
        pdf_obj* value = pdf_load_object(ctx, again, number);
        pdf_obj* contents = pdf_dict_get(ctx, value, PDF_NAME(Contents));
        // Type n means the object stands in the file at its own offset. For an object inside an
        // object stream, ofs is not a file position and must not be used.
        if (entry->type == 'n' && pdf_is_string(ctx, contents) &&
            static_cast<int64_t>(pdf_to_str_len(ctx, contents)) == spec.reservedBytes * 2)
            offset = entry->ofs;
        pdf_drop_obj(ctx, value);
    });
    if (!found || offset < 0) return PdfFieldStatus::kReparseFailed;
    // The offset is handed out as an index into these bytes, so it has to lie within them.
    if (!ReadFile(path, out.bytes) || static_cast<int64_t>(out.bytes.size()) <= offset) {
        out = PdfSignatureFieldResult();
        return PdfFieldStatus::kReparseFailed;
    }
    out.valueObjectOffset = offset;
    out.valueObjectNumber = static_cast<uint32_t>(number);
    out.fieldName = name;
    return PdfFieldStatus::kOk;
}

}  // namespace XK
