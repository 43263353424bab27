// Images, composite objects and the picture fallback: an OFD image becomes
// an image XObject placed with "cm" and "Do", stored once per distinct
// picture (keyed by the SHA-1 of its pixels); a composite object becomes a
// Form XObject holding the drawing of its unit; whatever the other writers
// cannot express is drawn by the OFD renderer into a picture.
#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "ofd/convert/CConvert_OFDToPDF.h"
#include "ofd/convert/OFDToPDF_p.h"
#include "ofd/package/Diagnostics.h"
#include "ofd/page/CBorder.h"
#include "ofd/page/CColor.h"
#include "ofd/page/CCompositeObject.h"
#include "ofd/page/CCompositeUnit.h"
#include "ofd/page/CImageObject.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CPageBlockObject.h"
#include "ofd/page/CResource.h"
#include "ofd/pdfext/CFX_DIBitmap.h"
#include "ofd/pdfext/CPDF_Document.h"
#include "ofd/pdfext/CPDF_Image.h"
#include "ofd/pdfext/PdfImageSource.h"
#include "ofd/render/CDecodedImage.h"
#include "ofd/render/CImageRip.h"
#include "ofd/render/CRipPubFun.h"
#include "ofd/render/RenderPage.h"
#include "ofd/render/RipContent_p.h"
#include "ofd/render/RipStyle.h"

namespace XK {

using namespace ofdtopdf;

namespace ofdtopdf {

// The SHA-1 of the pixels, with the size and format in front so that two
// bitmaps of equal bytes but other shapes differ.
std::string PixelDigest(const CFX_DIBitmap& bitmap) {
    std::string digest;
    // The deleter frees the context on every way out, the early returns below included.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1) return digest;
    const int32_t shape[3] = {bitmap.GetWidth(), bitmap.GetHeight(), static_cast<int32_t>(bitmap.GetFormat())};
    EVP_DigestUpdate(context.get(), shape, sizeof shape);
    // Pitch times height spans the buffer with any padding at the row ends, so padding counts
    // towards the digest as well. Both factors widen to size_t first, because an int product could
    // overflow for a large bitmap.
    EVP_DigestUpdate(context.get(), bitmap.GetBuffer(),
                     static_cast<size_t>(bitmap.GetPitch()) * static_cast<size_t>(bitmap.GetHeight()));
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (EVP_DigestFinal_ex(context.get(), out, &length) != 1) return digest;
    // The digest stays raw, 20 bytes for SHA-1 that may include zeros: it serves as a map key, not
    // as printable text.
    digest.assign(reinterpret_cast<const char*>(out), length);
    return digest;
}

const char* BlendModeName(int code) {
    switch (code) {
        case kBlendMultiply: return "Multiply";
        case kBlendScreen: return "Screen";
        case kBlendOverlay: return "Overlay";
        case kBlendDarken: return "Darken";
        case kBlendLighten: return "Lighten";
        case kBlendColorDodge: return "ColorDodge";
        case kBlendColorBurn: return "ColorBurn";
        case kBlendHardLight: return "HardLight";
        case kBlendSoftLight: return "SoftLight";
        case kBlendDifference: return "Difference";
        case kBlendExclusion: return "Exclusion";
        case kBlendHue: return "Hue";
        case kBlendSaturation: return "Saturation";
        case kBlendColor: return "Color";
        case kBlendLuminosity: return "Luminosity";
        // kBlendNormal lands here too, so the result is never null and DrawImage can hand it
        // straight to SetBlendMode.
        default: return "Normal";
    }
}

// The media file of a multimedia resource, decoded; null when it is missing
// or does not decode. bytes receives the file.
std::unique_ptr<CDecodedImage> DecodeResource(CMultimedia* resource, std::vector<uint8_t>& bytes) {
    // Null is accepted so that callers can pass the result of FindResource without a test of their
    // own.
    if (!resource) return nullptr;
    CStreamRef stream = resource->GetMediaFileStream();
    if (!stream) return nullptr;
    const FileSize size = stream->GetSize();
    // The size is checked before the buffer grows, so an empty or oversized file costs no
    // allocation.
    if (size <= 0 || size > CDecodedImage::kMaxFileSize) return nullptr;
    bytes.resize(static_cast<size_t>(size));
    size_t got = 0;
    // A short read counts as failure; otherwise the tail of the buffer would be decoded as zeros.
    if (!stream->ReadBlock(bytes.data(), 0, bytes.size(), &got) || got != bytes.size()) return nullptr;
    auto image = std::make_unique<CDecodedImage>();
    image->SetData(bytes);
    if (image->Decode() != kDecodeFinished || !image->GetBitmap()) return nullptr;
    return image;
}

// The mask resampled (nearest pixel) to the image's size.
std::unique_ptr<CFX_DIBitmap> MaskAtSize(const CFX_DIBitmap& mask, int width, int height) {
    auto out = CFX_DIBitmap::Create(width, height, DibFormat::kMask);
    if (!out) return nullptr;
    for (int y = 0; y < height; ++y) {
        // Multiplying before dividing keeps the index inside the mask: with 100 mask rows and 300
        // image rows, y = 150 reads row 50 and the last, y = 299, reads 29900 / 300 = 99. The
        // 64-bit product cannot overflow for large sizes.
        const uint8_t* src = mask.GetScanline(static_cast<int>(int64_t{y} * mask.GetHeight() / height));
        uint8_t* dst = out->GetScanline(y);
        for (int x = 0; x < width; ++x) dst[x] = src[int64_t{x} * mask.GetWidth() / width];
    }
    return out;
}

bool IsPlainJpeg(const ImageInfo& info) {
    // The tests match what NewCodedImage can describe: 8 bits per component, in grey or RGB. A
    // JPEG of four components fails here and goes through its decoded bitmap instead.
    return info.type == kImageJpeg && info.bitsPerComponent == 8 && (info.components == 1 || info.components == 3) &&
           info.width > 0 && info.height > 0;
}

CPDF_Stream NewCodedImage(CPDF_Document& pdf, int width, int height, int components, const char* filter,
                          std::string_view data) {
    CPDF_Dictionary dict = pdf.NewDictionary();
    dict.SetNameFor("Type", "XObject");
    dict.SetNameFor("Subtype", "Image");
    dict.SetIntegerFor("Width", width);
    dict.SetIntegerFor("Height", height);
    // Any count other than 1 is labelled DeviceRGB, so a caller must pass 1 or 3, as IsPlainJpeg
    // ensures for the JPEG case.
    dict.SetNameFor("ColorSpace", components == 1 ? "DeviceGray" : "DeviceRGB");
    dict.SetIntegerFor("BitsPerComponent", 8);
    // Nothing is encoded here: data must already be in the coding that the filter names.
    dict.SetNameFor("Filter", filter);
    return pdf.NewStream(data, dict, true);
}

}  // namespace ofdtopdf

// Returns null for id 0, which stands for "no resource", and when neither lookup finds the type.
// The cast to T is unchecked, so T must be the class that belongs to the type constant, such as
// CMultimedia with kResourceMultimedia.
template <typename T>
T* CConvert_OFDToPDF::FindResource(uint32_t id, int type) {
    if (id == 0) return nullptr;
    CResourceObject* resource = CRipPubFun::GetResourceByID(m_resourcePage, id);
    // The id alone may lead to a resource of another type; the second lookup asks for the id and
    // the type together.
    if (!resource || resource->GetType() != type)
        resource = FindPageResourceOfType(m_resourcePage, std::to_string(id), type);
    return resource ? static_cast<T*>(resource) : nullptr;
}

// Returns the object number of an image already stored with these pixels, or 0. The digest is
// handed back in both cases, so that the caller can record a new image under it without hashing
// the pixels again.
uint32_t CConvert_OFDToPDF::FindImageByDigest(const CFX_DIBitmap& bitmap, std::string& digest) {
    digest = PixelDigest(bitmap);
    auto it = m_imageDigests.find(digest);
    return it == m_imageDigests.end() ? 0 : it->second;
}

uint32_t CConvert_OFDToPDF::AddBitmapImage(const CFX_DIBitmap& bitmap, bool interpolate) {
    // A 1-bit picture (JBIG2) is drawn black where it is set and clear
    // elsewhere, as the renderer draws it.
    std::unique_ptr<CFX_DIBitmap> converted;
    // source points either at the caller's bitmap or into converted, which is declared outside the
    // branch so that it lives until the image has been built.
    const CFX_DIBitmap* source = &bitmap;
    if (bitmap.GetFormat() == DibFormat::kMask) {
        converted = bitmap.CloneConvert(DibFormat::kBgra);
        if (!converted) return 0;
        source = converted.get();
    }
    CPDF_Image image(m_pdf.get());
    if (!SetImageBitmap(image, PdfImageSource{source, {}, false}, kImageLossless)) return 0;
    CPDF_Stream stream = image.GetStream();
    if (!stream) return 0;
    if (interpolate) stream.GetDict().SetBooleanFor("Interpolate", true);
    return stream.GetObjNum();
}

// Two caches stand behind this method. The pair of ids is looked up first and saves decoding; the
// pixel digest comes second and lets different resources with the same picture share one XObject.
// The mask belongs to the key because the same picture under another mask is another image.
uint32_t CConvert_OFDToPDF::MakeImageFromResource(uint32_t resourceId, uint32_t maskId) {
    const auto key = std::make_pair(resourceId, maskId);
    // A stored 0 is a hit as well: a picture that failed to decode is neither tried nor reported
    // again for the same pair.
    if (auto it = m_imagesByResource.find(key); it != m_imagesByResource.end()) return it->second;
    auto* resource = FindResource<CMultimedia>(resourceId, kResourceMultimedia);
    std::vector<uint8_t> bytes;
    std::unique_ptr<CDecodedImage> image = DecodeResource(resource, bytes);
    if (!image) {
        ReportDiagnostic(DiagnosticSeverity::kError, "ResourceID " + std::to_string(resourceId),
                         "the image is missing or cannot be decoded; it is left out of the PDF");
        m_imagesByResource[key] = 0;
        return 0;
    }
    // This points into image, and later perhaps into masked, so both must stay alive until the
    // XObject is made.
    const CFX_DIBitmap* bitmap = image->GetBitmap();
    std::unique_ptr<CFX_DIBitmap> masked;
    if (maskId != 0) {
        std::vector<uint8_t> maskBytes;
        std::unique_ptr<CDecodedImage> maskImage =
            DecodeResource(FindResource<CMultimedia>(maskId, kResourceMultimedia), maskBytes);
        // Only a 1-bit picture serves as a mask, as the renderer takes it.
        const CFX_DIBitmap* mask = maskImage ? maskImage->GetMaskBitmap() : nullptr;
        // A mask that is missing, does not decode or is not 1-bit leaves the picture unmasked
        // instead of dropping it.
        if (mask) {
            std::unique_ptr<CFX_DIBitmap> sized = MaskAtSize(*mask, bitmap->GetWidth(), bitmap->GetHeight());
            // The picture needs an alpha channel before the mask can be multiplied into it. The
            // work is done on a copy, and the decoded bitmap keeps its pixels.
            masked = bitmap->CloneConvert(DibFormat::kBgra);
            if (!sized || !masked) return 0;
            masked->MultiplyAlphaByMask(*sized);
            bitmap = masked.get();
        }
    }
    // The digest is taken after masking, so a masked picture is told apart from the plain one. It
    // covers decoded pixels, not file bytes: a JPEG and another file that decode to the same
    // bitmap share whichever was stored first.
    std::string digest;
    uint32_t number = FindImageByDigest(*bitmap, digest);
    if (number == 0) {
        const ImageInfo& info = image->GetInfo();
        // A masked picture exists only as a bitmap, so its JPEG file cannot be used even when it
        // is plain.
        if (!masked && IsPlainJpeg(info)) {
            // The JPEG file is the image's data as it stands.
            CPDF_Stream stream =
                NewCodedImage(*m_pdf, info.width, info.height, info.components, "DCTDecode",
                              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            if (stream) stream.GetDict().SetBooleanFor("Interpolate", true);
            number = stream ? stream.GetObjNum() : 0;
        } else {
            number = AddBitmapImage(*bitmap, true);
        }
        // Only a stored image is entered by digest, since 0 there already means "not found".
        if (number != 0) m_imageDigests[digest] = number;
    }
    m_imagesByResource[key] = number;
    return number;
}

uint32_t CConvert_OFDToPDF::MakeImageXObject(CImageObject* image) {
    // The substitute replaces just the picture; the mask is still the one the image object names.
    // A substitution id of 0 means there is none.
    uint32_t id = image->GetResourceID();
    if (Options.UseSubstitution && image->GetSubstitution()) id = image->GetSubstitution();
    return MakeImageFromResource(id, image->GetImageMask());
}

void CConvert_OFDToPDF::DrawImage(const DrawContext& context, std::string& buffer) {
    auto* image = static_cast<CImageObject*>(context.object);
    CBorder* border = image->GetBorder();
    uint32_t borderColour = 0;
    CFX_PathData borderPath;
    bool rounded = false;
    const OfdBox boundary = image->GetBoundary();
    const CFX_RectF rect = ToRect(boundary);
    bool hasBorder = false;
    if (border) {
        CColor* colour = border->GetBorderColor();
        // A border colour that is not plain cannot be written as a stroke colour, so the whole
        // object, picture and border together, is drawn by the renderer. This is decided before
        // anything reaches the buffer, so nothing is drawn twice.
        if (colour && !colour->IsPlain()) {
            DrawAsPicture(context, buffer);
            return;
        }
        const auto objectAlpha = static_cast<uint8_t>(std::clamp(image->GetAlpha(), 0, 255));
        borderColour = GetEffectiveARGB(colour, objectAlpha, context.alpha, true, nullptr, -1);
        hasBorder = CImageRip::BuildBorderPath(border, rect, borderPath, rounded);
    }
    const uint32_t number = MakeImageXObject(image);
    // Without a picture the border is left out too.
    if (number == 0) return;
    std::string borderClip;
    if (hasBorder && rounded) {
        // The clip path is mapped by the parent matrix here because PlaceImage writes it before
        // any "cm", when coordinates are still those of the target.
        WritePath(borderClip, borderPath, &context.parent);
        borderClip += "W n\n";
    }
    // The context is const, so the blend mode goes into a copy that is used for placing the image.
    DrawContext placed = context;
    if (image->GetBlendMode() != kBlendNormal) {
        if (!placed.extraState) placed.extraState.emplace();
        placed.extraState->SetBlendMode(BlendModeName(image->GetBlendMode()));
    }
    PlaceImage(placed, number, false, borderClip, buffer);
    // The top byte is the alpha; a fully transparent border is not stroked.
    if (hasBorder && (borderColour >> 24) != 0) {
        // Stroked over the image as the renderer strokes it.
        CFX_GraphStateData style = context.lineStyle ? *context.lineStyle : CFX_GraphStateData{};
        // Width and dashes come from the border, while cap, join and miter limit stay as inherited
        // from the context.
        style.lineWidth = border->GetLineWidth();
        style.dashPhase = border->GetDashOffset();
        style.dashArray = border->GetDashPattern();
        buffer += "q ";
        WriteColours(context.target, 0, borderColour, true, buffer);
        // Here the parent matrix is written as "cm", so that the pen width scales with it. The
        // path therefore goes out unmapped, unlike the clip above; mapping it as well would apply
        // the matrix twice.
        WriteMatrix(buffer, context.parent);
        WriteLineStyle(buffer, style);
        WritePath(buffer, borderPath, nullptr);
        buffer += "S Q\n";
    }
}

// Writes one balanced "q ... Q" group that paints the XObject. With box set, the picture fills the
// object's Boundary, no clips are written and the alpha is the inherited one; otherwise the
// object's CTM places the unit square and its clips and own Alpha apply.
void CConvert_OFDToPDF::PlaceImage(const DrawContext& context, uint32_t objNum, bool box,
                                   const std::string& borderClip, std::string& buffer) {
    auto* unit = dynamic_cast<CGraphicUnit*>(context.object);
    if (!unit || objNum == 0) return;
    buffer += "q ";
    // The unit square upside down: OFD images run downwards.
    CFX_Matrix m(1, 0, 0, -1, 0, 1);
    uint8_t alpha = context.alpha;
    if (box) {
        const OfdBox b = unit->GetBoundary();
        // For a Boundary at (10, 20) of 30 x 40, the top edge of the unit square (y = 1) is first
        // flipped to 0 and lands at y = 20, the bottom edge (y = 0) at y = 60.
        m.Concat(CFX_Matrix(b.width, 0, 0, b.height, b.x, b.y));
    } else {
        // Clips must precede the "cm" below: their coordinates are in the target's space, and "W"
        // can only narrow the clip in force.
        if (!borderClip.empty()) buffer += "\n" + borderClip;
        WriteClips(context, buffer);
        const OfdMatrix ctm = unit->GetCTM();
        const OfdBox b = unit->GetBoundary();
        m.Concat(CFX_Matrix(ctm.a, ctm.b, ctm.c, ctm.d, ctm.e + b.x, ctm.f + b.y));
        // A picture was drawn with the object's own Alpha already.
        alpha = CombineAlpha(255, static_cast<uint8_t>(std::clamp(unit->GetAlpha(), 0, 255)), context.alpha);
    }
    // The parent comes last, since the steps before it lead from the unit square to the parent's
    // space.
    m.Concat(context.parent);
    if (alpha != 255) {
        std::optional<CPDF_GeneralState> state(std::in_place);
        state->SetFillAlpha(static_cast<float>(alpha) / 255.0f);
        WriteGraphicsState(context.target, state, buffer);
    }
    WriteGraphicsState(context.target, context.extraState, buffer);
    WriteMatrix(buffer, m);
    const std::string name = AddNamedResource(context.target, objNum, "XObject");
    buffer += "/" + name + " Do Q\n";
}

void CConvert_OFDToPDF::DrawAsPicture(const DrawContext& context, std::string& buffer) {
    auto* unit = dynamic_cast<CGraphicUnit*>(context.object);
    if (!unit) return;
    const OfdBox b = unit->GetBoundary();
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(b.width > 0) || !(b.height > 0)) return;
    const double w = std::round(static_cast<double>(b.width) * m_picturePixels);
    const double h = std::round(static_cast<double>(b.height) * m_picturePixels);
    // Sizes come from the document: a picture the bitmap cap refuses is
    // left out, never allocated.
    if (!(w >= 1 && h >= 1) || !CFX_DIBitmap::IsSizeAllowed(static_cast<int64_t>(w), static_cast<int64_t>(h))) {
        ReportDiagnostic(DiagnosticSeverity::kError, "ID " + std::to_string(unit->GetID()),
                         "the object's picture would be too large; it is left out of the PDF");
        return;
    }
    auto bitmap = CFX_DIBitmap::Create(static_cast<int>(w), static_cast<int>(h), DibFormat::kBgra);
    if (!bitmap) return;
    // The Boundary's corner moves to the bitmap's origin, then the scale uses the rounded pixel
    // counts. At 8 pixels per unit a width of 10.26 gives 82 pixels and a scale of 82 / 10.26, not
    // 8, so the Boundary fills the bitmap exactly.
    CFX_Matrix matrix = CFX_Matrix::Translation(-b.x, -b.y);
    matrix.Concat(CFX_Matrix::Scaling(static_cast<float>(w) / b.width, static_cast<float>(h) / b.height));
    if (!RenderPageToBitmap(m_resourcePage, matrix, bitmap.get(), nullptr, unit)) return;
    std::string digest;
    // Objects whose pictures come out alike share one XObject, also with images that came from
    // resources, because both use the same digest map.
    uint32_t number = FindImageByDigest(*bitmap, digest);
    if (number == 0) {
        number = AddBitmapImage(*bitmap, false);
        if (number == 0) return;
        m_imageDigests[digest] = number;
    }
    PlaceImage(context, number, true, {}, buffer);
}

void CConvert_OFDToPDF::DrawComposite(const DrawContext& context, std::string& buffer) {
    auto* object = static_cast<CCompositeObject*>(context.object);
    // The object's alpha scales the inherited one in integers, rounding down: 128 under 128 gives
    // 16384 / 255 = 64, and 1 under 100 gives 0, which draws nothing.
    const int alpha = std::clamp(object->GetAlpha(), 0, 255) * context.alpha / 255;
    if (alpha <= 0) return;
    const CFX_Matrix t = ObjectMatrix(*object, context.parent);
    CFX_GraphStateData style = context.lineStyle ? *context.lineStyle : CFX_GraphStateData{};
    GetGraphState(object, nullptr, style);
    auto* unit = FindResource<CCompositeUnit>(object->GetResourceID(), kResourceCompositeUnit);
    // A substitution is tried as another unit first, then as an image. When it is neither, or the
    // image cannot be made, the object draws nothing; the original unit is not used as a fallback.
    if (unit && Options.UseSubstitution && unit->GetSubstitution()) {
        if (auto* substitute = FindResource<CCompositeUnit>(unit->GetSubstitution(), kResourceCompositeUnit)) {
            unit = substitute;
        } else if (FindResource<CMultimedia>(unit->GetSubstitution(), kResourceMultimedia)) {
            // The image stands in for the whole object, filling its Boundary.
            const uint32_t number = MakeImageFromResource(unit->GetSubstitution(), 0);
            if (number != 0) {
                PlaceImage(context, number, true, {}, buffer);
                return;
            }
            unit = nullptr;
        } else {
            unit = nullptr;
        }
    }
    if (!unit) return;
    // A unit reached again through its own content is drawn once.
    CRipPathGuard guard(unit);
    if (!guard.Entered()) return;
    unit->EnsureLoaded();
    const float width = unit->GetWidth(), height = unit->GetHeight();
    if (!(width > 0) || !(height > 0)) return;
    // A unit placed again in the same target with the same alpha, line
    // style and graphics state draws the same content: its Form is made
    // once, so that units placing units (a tree that fans out) cost one
    // Form each, not one per placement.
    std::string key;
    // The target is part of the key because the unit's content adds its resource names to that
    // target, and the Form carries no Resources of its own. A target without an object number
    // leaves the key empty, and the Form is then not remembered. Anything new that changes the
    // content must join the key.
    if (const uint32_t targetNum = context.target.GetObjNum()) {
        key = std::to_string(reinterpret_cast<uintptr_t>(unit)) + "/" + std::to_string(targetNum) + "/" +
              std::to_string(alpha) + "/" + PdfNumberText(style.lineWidth) + "/" + std::to_string(style.lineCap) +
              "/" + std::to_string(style.lineJoin) + "/" + PdfNumberText(style.miterLimit) + "/" +
              PdfNumberText(style.dashPhase);
        for (float v : style.dashArray) key += "," + PdfNumberText(v);
        if (context.extraState && context.extraState->HasRef()) {
            const CPDF_GeneralState::Data* data = context.extraState->GetObject();
            key += "/" + data->blendMode + "/" + PdfNumberText(data->fillAlpha) + "/" + PdfNumberText(data->strokeAlpha);
        }
        // Clips and matrix are missing from the key because they are written outside the Form,
        // afresh for each placement.
        if (auto it = m_forms.find(key); it != m_forms.end()) {
            buffer += "q ";
            WriteClips(context, buffer);
            WriteMatrix(buffer, t);
            buffer += "/" + AddNamedResource(context.target, it->second, "XObject") + " Do Q\n";
            return;
        }
    }
    if (!m_unitContent) m_unitContent = std::make_unique<CRipContentCache>();
    CPageBlockObject* content = m_unitContent->GetUnitContent(unit);
    if (!content) return;
    std::string inner;
    DrawContext child;
    child.target = context.target;
    child.object = content;
    // The content is drawn in the unit's own space; the matrix t is written once, before "Do", and
    // must not be applied inside as well.
    child.parent = CFX_Matrix();
    // The combined alpha and the line style are handed down to the unit's objects, which write
    // them into the Form's content. This is why both are part of the key.
    child.alpha = static_cast<uint8_t>(alpha);
    child.visible = {0, 0, width, height};
    child.lineStyle = style;
    child.extraState = context.extraState;
    DrawPageBlock(child, inner);
    // The form's box is the unit's own rectangle, in the unit's space, where
    // its content lies.
    CPDF_Dictionary dict = m_pdf->NewDictionary();
    dict.SetNameFor("Type", "XObject");
    dict.SetNameFor("Subtype", "Form");
    CPDF_Array bbox = m_pdf->NewArray();
    for (float v : {0.0f, 0.0f, width, height}) bbox.AppendNumber(v);
    dict.SetFor("BBox", bbox);
    // The stream is made after DrawPageBlock has finished, when inner holds the complete content.
    CPDF_Stream form = m_pdf->NewStream(inner, dict);
    if (!form) return;
    if (!key.empty()) m_forms[key] = form.GetObjNum();
    const std::string name = AddNamedResource(context.target, form.GetObjNum(), "XObject");
    buffer += "q ";
    WriteClips(context, buffer);
    WriteMatrix(buffer, t);
    buffer += "/" + name + " Do Q\n";
}

}  // namespace XK
