// One Reference of a signature ("ofd:Reference" in Signature.xml): a part
// the signature covers and the check value of its bytes.
//
// Owned by its signature; used on the document's thread.
#pragma once

#include <string>

#include "ofd/document/CSerialObject.h"
#include "ofd/package/IFileStream.h"

namespace XK {

class CSign;

class CSignRef : public CSerialObject {
public:
    explicit CSignRef(CSign* owner) : m_owner(owner) {}
    CSignRef(const CSignRef&) = delete;
    CSignRef& operator=(const CSignRef&) = delete;

    CSign* GetOwner() const { return m_owner; }
    // The package path of the part, with one leading '/' as written.
    const std::wstring& GetFileRef() const { return m_fileRef; }
    void SetFileRef(const std::wstring& fileRef) { m_fileRef = fileRef; }
    const std::wstring& GetCheckValue() const { return m_checkValue; }
    void SetCheckValue(const std::wstring& value) { m_checkValue = value; }

    // The referenced part: the stream the document kept for it while a
    // signature without a sign proxy was built (exactly the bytes written),
    // else the package part at FileRef resolved against the folder of the
    // signature's Signature.xml. Empty without owner or part, and for every
    // package part when the package holds two entries of one name: a
    // verification then finds the part unreadable and the package not
    // intact.
    CStreamRef OpenFile() const;

    // "ofd:Reference" with FileRef and "ofd:CheckValue" (the name is
    // ignored).
    XmlNodePtr WriteNode(CSaveContext* context, const std::string& name) override;
    // FileRef (empty when missing) and the text of the first "CheckValue"
    // child (empty when missing). False for a null element or another name.
    bool ReadNode(XmlNodePtr node) override;

private:
    CSign* m_owner;
    std::wstring m_fileRef;
    std::wstring m_checkValue;
};

}  // namespace XK
