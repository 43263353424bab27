// One stamp annotation of a signature ("ofd:StampAnnot" in Signature.xml):
// where the seal picture of the signature is drawn on a page.
//
// A stamp is owned by its signature and shares the signature's seal picture
// (decoded, or raw when the picture's format is not decodable). It is listed
// in the stamp list of the page its PageRef names (CPage::InsertStamp) while
// that page exists. Used on the document's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ofd/document/CSerialObject.h"
#include "ofd/package/IFileStream.h"
#include "ofd/package/NumberText.h"

namespace XK {

class CSign;
struct SealBitmap;

class CStamp : public CSerialObject {
public:
    explicit CStamp(CSign* owner) : m_owner(owner) {}
    CStamp(const CStamp&) = delete;
    CStamp& operator=(const CStamp&) = delete;

    CSign* GetOwner() const { return m_owner; }

    // The ID as a number, and as the text written back: its decimal, or the
    // text read when that was not a plain number (such as "s002").
    uint32_t GetID() const { return m_id; }
    const std::wstring& GetIDText() const { return m_idText; }
    // Sets the number; the text becomes its decimal.
    void SetID(uint32_t id);
    uint32_t GetPageRef() const { return m_pageRef; }
    void SetPageRef(uint32_t pageId) { m_pageRef = pageId; }

    const OfdBox& GetBoundary() const { return m_boundary; }
    const OfdBox& GetClip() const { return m_clip; }
    // Mark the signature, its list and the document changed when the box
    // really changes (edges compared as floats).
    void SetBoundary(const OfdBox& box);
    void SetClip(const OfdBox& box);

    // Draw the stamp in grey.
    bool IsGrey() const { return m_grey; }
    void SetGrey(bool grey) { m_grey = grey; }

    // The owner's seal picture: decoded (null when none), or raw bytes when
    // IsRawSealImage.
    bool IsRawSealImage() const;
    std::shared_ptr<const SealBitmap> GetSealBitmap() const;
    CStreamRef GetRawSealImage() const;

    // "ofd:StampAnnot" (the name is ignored). With an ID map in the context
    // the ID is drawn anew for the target document and PageRef re-pointed
    // through the map's page map; null when the page is not mapped or no ID
    // can be given.
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // Reads ID, PageRef, Boundary and Clip (a box stays zero unless four
    // numbers are given). False for a null element or another name.
    bool ReadNode(XmlNodePtr node) override;

private:
    void MarkChanged();

    CSign* m_owner;
    uint32_t m_id = 0;
    std::wstring m_idText = L"0";
    uint32_t m_pageRef = 0;
    OfdBox m_boundary;
    OfdBox m_clip;
    bool m_grey = false;
};

// Reads a signature or stamp ID: a number (negative gives 0, fraction
// dropped, saturating at 0xFFFFFFFE); a text that does not start with one
// (such as "s001") takes the number of its last run of digits, 0 without
// digits. keepText is set when the text is not the decimal of the number and
// must be written back as it was.
uint32_t ParseSignID(const std::wstring& text, bool& keepText);

}  // namespace XK
