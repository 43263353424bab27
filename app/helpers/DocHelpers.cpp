/*
 * Looks up or adds resources in an OFD document's lists, measures path outlines, stamps dates and
 * reads signature inputs. The lookups share one pattern: FindEntry walks the lists with a test,
 * the ID of a match is returned, and otherwise a new entry is made with the same properties the
 * test looks for, so that a later call can find it again. An ID of 0 reports failure. Nothing is
 * cached here, so each call searches the lists anew.
 */
#include "app/helpers/DocHelpers.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>

#include "ofd/document/CDocInfo.h"
#include "ofd/document/CDocument.h"
#include "ofd/page/CColorSpace.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPathObject.h"
#include "ofd/page/CResources.h"
#include "ofd/package/CFileStream.h"
#include "ofd/package/CSign.h"

namespace {

// Used both by the search and for the added resource; the two must agree, or each call would add
// another colour space.
constexpr int kRgbSpace = 2;

// The first entry of the lists for which match is true.
XK::CResourceObject* FindEntry(XK::CResources* resources,
                               const std::function<bool(XK::CResourceObject*)>& match) {
    // Parts are searched in list order and null parts or entries are skipped, so the earliest
    // match wins when several entries would do.
    for (int part = 0; part < resources->GetItemCount(); ++part) {
        XK::CResource* resource = resources->GetItemAt(part);
        if (!resource) continue;
        for (int i = 0; i < resource->GetResourceCount(); ++i) {
            XK::CResourceObject* entry = resource->GetResourceAt(i);
            if (entry && match(entry)) return entry;
        }
    }
    return nullptr;
}

}  // namespace

uint32_t GetRgbColorSpaceId(XK::CResources* resources) {
    if (!resources) return 0;
    XK::CResourceObject* found = FindEntry(resources, [](XK::CResourceObject* entry) {
        // The resource type is tested first because the static_cast that follows is unchecked; &&
        // keeps it from running on another kind of entry.
        return entry->GetType() == XK::kResourceColorSpace &&
               static_cast<XK::CColorSpace*>(entry)->GetType() == kRgbSpace;
    });
    if (found) return found->GetID();
    auto* added = static_cast<XK::CColorSpace*>(resources->NewResource(XK::kResourceColorSpace));
    if (!added) return 0;
    added->SetType(kRgbSpace);
    return added->GetID();
}

bool HasFontProgram(const XK::CFont* font) {
    // A program marked as removed can still have its file name here, so the name alone does not
    // decide and the state flag is tested as well.
    return font && !font->GetFontFile().empty() && (font->GetFileState() & XK::kFileRemoved) == 0;
}

uint32_t GetFontResourceId(XK::CResources* resources, const QString& name) {
    if (!resources || name.isEmpty()) return 0;
    const std::wstring wanted = name.toStdWString();
    XK::CResourceObject* found = FindEntry(resources, [&](XK::CResourceObject* entry) {
        if (entry->GetType() != XK::kResourceFont) return false;
        const auto* font = static_cast<XK::CFont*>(entry);
        // Rejected before the names are compared: a font with its own program is passed over even
        // when its name matches, and the search goes on to later entries.
        if (HasFontProgram(font)) return false;
        return font->GetFontName() == wanted || font->GetFamilyName() == wanted;
    });
    if (found) return found->GetID();
    auto* added = static_cast<XK::CFont*>(resources->NewResource(XK::kResourceFont));
    if (!added) return 0;
    added->SetFontName(wanted);
    added->SetFamilyName(wanted);
    return added->GetID();
}

uint32_t GetStyledFontResourceId(XK::CResources* resources, const QString& name, uint32_t style, int charset) {
    if (!resources || name.isEmpty()) return 0;
    const std::wstring wanted = name.toStdWString();
    XK::CResourceObject* found = FindEntry(resources, [&](XK::CResourceObject* entry) {
        if (entry->GetType() != XK::kResourceFont) return false;
        const auto* font = static_cast<XK::CFont*>(entry);
        // The style must be equal as a whole, not merely contain the wanted bits: a request for 2
        // (Bold) does not take a font whose style is 6 (Bold and Italic).
        if (HasFontProgram(font) || font->GetStyle() != style || font->GetCharset() != charset) return false;
        return font->GetFontName() == wanted || font->GetFamilyName() == wanted;
    });
    if (found) return found->GetID();
    auto* added = static_cast<XK::CFont*>(resources->NewResource(XK::kResourceFont));
    if (!added) return 0;
    added->SetFontName(wanted);
    added->SetFamilyName(wanted);
    added->SetCharset(charset);
    if (style) added->AddStyle(style);
    return added->GetID();
}

uint32_t AddImageResource(XK::CResources* resources, const QByteArray& bytes, const std::wstring& extension) {
    if (!resources || bytes.isEmpty()) return 0;
    // The checked cast gives null both when no resource was made and when it is of another class,
    // so one test covers both.
    auto* media = dynamic_cast<XK::CMultimedia*>(resources->NewResource(XK::kResourceMultimedia));
    if (!media) return 0;
    media->SetMediaType(L"Image");
    // The stream is made from a copy of the bytes, so the caller's QByteArray need not outlive
    // this call.
    if (!media->SetMediaFileData(XK::CreateMemoryStreamCopy(bytes.constData(), static_cast<size_t>(bytes.size())),
                                 L"Image", extension)) {
        // The resource is already in the list at this point, so it is taken out again; otherwise a
        // failed call would leave an image entry without its file.
        resources->RemoveResource(std::to_string(media->GetID()), true);
        return 0;
    }
    return media->GetID();
}

XK::OfdBox GetPathObjectBounds(XK::CPathObject* object, bool applyCtm) {
    if (!object) return {};
    const XK::OfdBox boundary = object->GetBoundary();
    const XK::CFX_PathData* outline = object->GetFXPathData();
    if (!outline || outline->IsEmpty()) return boundary;
    const XK::OfdMatrix ctm = object->GetCTM();
    // The limits start at the opposite extremes so that the first point replaces all four.
    // lowest() is needed for the maxima because min() of a float is a small positive number, which
    // would be wrong for negative coordinates.
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    for (const XK::CFX_PathData::Point& point : outline->GetPoints()) {
        // With a Boundary origin of (10, 20), the outline point (1, 2) becomes (11, 22); a CTM
        // with a = d = 2 and its other terms 0 then maps it to (22, 44).
        float x = point.x + boundary.x;
        float y = point.y + boundary.y;
        if (applyCtm) {
            // The new x is held apart because the formula for y still needs the unmapped one.
            const float mappedX = ctm.a * x + ctm.c * y + ctm.e;
            y = ctm.b * x + ctm.d * y + ctm.f;
            x = mappedX;
        }
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    return XK::OfdBox{minX, minY, maxX - minX, maxY - minY};
}

bool TouchDocInfoDates(XK::CDocument* document, const QDateTime& now) {
    // A null document and one that yields no information object end the same way, with nothing
    // stamped.
    XK::CDocInfo* info = document ? document->GetDocInfo(true) : nullptr;
    if (!info) return false;
    const std::wstring stamp = DateTimeText(now).toStdWString();
    if (info->GetCreationDate().empty()) info->SetCreationDate(stamp);
    info->SetModDate(stamp);
    return true;
}

// sign must not be null. The signed value is asked for before the seal file is read, so that has
// happened even when the answer is false; sealFile is then empty.
bool ReadSignatureInputs(XK::CSign* sign, std::vector<uint8_t>& sealFile, std::vector<uint8_t>& signedValue) {
    sign->GetSignedValue(signedValue);
    sealFile.clear();
    // A null stream means there is no seal file, which is not a failure: sealFile stays empty and
    // the answer is true.
    if (XK::CStreamRef seal = sign->GetSealFile()) {
        std::string bytes;
        if (!XK::ReadWholeStream(seal.Get(), bytes)) return false;
        sealFile.assign(bytes.begin(), bytes.end());
    }
    return true;
}
