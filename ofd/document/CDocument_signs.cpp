// The document's signature list: its place in the DocBody, in the save and
// in the part walk, its accessors, the signature steps of page deletion and
// page import, and whether a seal covers the annotations.
#include "ofd/document/CDocument.h"

#include <vector>

#include "ofd/document/CIDMap.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/package/CSign.h"
#include "ofd/package/CSignRef.h"
#include "ofd/package/CSigns.h"
#include "ofd/package/CStamp.h"
#include "ofd/package/NumberText.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"

namespace XK {

namespace {

// Connects a document with its signature list: reads it through the Signatures element of the
// DocBody, supplies its path and parts to the save, and keeps it in step with page changes.
// DeletePage drops signatures through DeletePageSignatures; ImportPage brings them in through
// ImportPageSignatures once the page pair is in the ID map. That path and ImportSignature share
// ImportSignatureFor, which undoes a failed copy. CheckAnnotationsSigned compares the files
// referenced by seals with the annotation paths.
const wchar_t kDefaultListLocation[] = L"Signs/Signatures.xml";
const wchar_t kDefaultIndexLocation[] = L"Annots/Annotations.xml";
const wchar_t kDefaultAnnotFolder[] = L"AnnotsDir";

// A package path compared without its leading '/' ('\' read as '/').
std::wstring Normalised(const std::wstring& path) {
    // For example, "/Doc_0/Annots/A.xml" and "Doc_0\Annots\A.xml" both become
    // "Doc_0/Annots/A.xml".
    std::wstring normal = path;
    NormalizeSlashes(normal);
    return StripLeadingChar(normal, L'/');
}

// One matching stamp is enough here, while DeletePageSignatures requires all of them to match. A
// signature without stamps gives false.
bool HasStampOn(const CSign& sign, uint32_t pageId) {
    for (int i = 0; i < sign.GetStampAnnotCount(); ++i)
        if (sign.GetStampAnnot(i)->GetPageRef() == pageId) return true;
    return false;
}

}  // namespace

// ---- reading, writing, the part walk -------------------------------------------------

void CDocument::LoadSignatures(XmlNodePtr docBody) {
    XmlNodePtr element = XmlFindFirstChild(docBody, "Signatures");
    if (!element) return;
    m_signaturesPathRead = XmlGetText(element);
    if (m_signaturesPathRead.empty()) return;
    auto list = std::make_shared<CSigns>(m_key);
    // When the list cannot be read, m_signatures stays null but the path is kept, so
    // GetSignaturesPathForSave still returns it and the reference is not lost.
    if (list->Read(m_signaturesPathRead)) m_signatures = std::move(list);
}

void CDocument::WriteSignatures(CSaveContext* context) {
    if (m_signatures) m_signatures->WritePart(context);
}

void CDocument::ListSignaturePaths(std::vector<std::wstring>& paths) {
    if (!m_signatures) return;
    auto add = [&paths](const std::wstring& path) {
        if (!path.empty()) paths.push_back(Normalised(path));
    };
    add(m_signatures->GetPartPath());
    for (int i = 0; i < m_signatures->GetSignCount(); ++i) {
        const CSign* sign = m_signatures->GetSign(i);
        add(sign->GetResolvedFileLoc());
        // A signature of type "Sign" contributes no seal file. Paths are not made unique, so a
        // file shared by two signatures is listed twice.
        if (sign->GetType() != L"Sign") add(sign->GetResolvedSealLoc());
        add(sign->GetResolvedSignedValueLoc());
    }
}

std::wstring CDocument::GetSignaturesPathForSave() const {
    // A list in memory decides the path. Without one, the path read earlier is kept, unless
    // RemoveSignatures has run, which gives an empty path.
    if (m_signatures) return m_signatures->GetPartPath();
    return m_signaturesRemoved ? std::wstring() : m_signaturesPathRead;
}

// ---- accessors ---------------------------------------------------------------------------

CSigns* CDocument::CreateSignatures() {
    if (m_signatures) return nullptr;
    auto list = std::make_shared<CSigns>(m_key);
    // Stripping before adding the slash leaves one leading "/" whether or not the joined path
    // already had it.
    list->SetPartPath(L"/" +
                      StripLeadingChar(JoinPackagePath(GetDocDir(), kDefaultListLocation), L'/'));
    m_signatures = std::move(list);
    m_signaturesRemoved = false;
    m_modified = true;
    // The reference to the list lives in the DocBody, so that must be marked as well as the
    // document.
    SetDocBodyModified(true);
    return m_signatures.get();
}

bool CDocument::RemoveSignatures() {
    if (!m_signatures) return false;
    // The return value reports what DeleteAllSigns did; the list itself is dropped in either case.
    // Its part path has to be used before the reset, and only a stored list has a part to mark.
    const bool removed = m_signatures->DeleteAllSigns();
    if (m_signatures->IsStored()) MarkPartDeleted(m_signatures->GetPartPath());
    m_signatures.reset();
    m_signaturesRemoved = true;
    m_modified = true;
    SetDocBodyModified(true);
    return removed;
}

int64_t CDocument::NewSignID() { return m_signatures ? m_signatures->NewSignID() : -1; }

// ---- page steps ------------------------------------------------------------------------

void CDocument::DeletePageSignatures(uint32_t pageId) {
    if (!m_signatures) return;
    for (int i = 0; i < m_signatures->GetSignCount();) {
        const CSign* sign = m_signatures->GetSign(i);
        // Requiring at least one stamp keeps signatures without stamps, which would otherwise
        // match every page. When page 5 is deleted, stamps on 5 and 5 delete the signature, while
        // stamps on 5 and 7 keep it.
        bool allOnPage = sign->GetStampAnnotCount() > 0;
        for (int s = 0; allOnPage && s < sign->GetStampAnnotCount(); ++s)
            allOnPage = sign->GetStampAnnot(s)->GetPageRef() == pageId;
        // After a deletion the next signature moves into slot i, so i advances only when the
        // current one stays.
        if (allOnPage)
            m_signatures->DeleteSign(i, true);
        else
            ++i;
    }
}

int CDocument::ImportSignature(CSaveContext* context, CSign* source, int index) {
    // Valid only during a page import (state 1). -1 means a missing argument, map or import, and
    // -2 a signature from a document other than the import's source.
    if (!context || !source || m_importState != 1) return -1;
    const CIDMap* map = context->GetIDMap();
    if (!map) return -1;
    if (source->GetDocumentKey() != map->GetSourceKey()) return -2;
    return ImportSignatureFor(context, source, index, 0);
}

int CDocument::ImportSignatureFor(CSaveContext* context, CSign* source, int index,
                                  uint32_t onlyPageId) {
    // Remembered before the list is made, so that undo drops only a list created by this call and
    // never one that existed before.
    const bool madeList = !m_signatures;
    if (madeList && !CreateSignatures()) return -5;
    // A failed copy leaves nothing behind: neither the signature added for
    // it (which a later save would list without files) nor a list made for
    // it.
    auto undo = [&](CSign* added) {
        if (added) m_signatures->DeleteSign(m_signatures->IndexOf(added), false);
        if (madeList) m_signatures.reset();
    };
    CSign* sign = m_signatures->AddSign(index);
    if (!sign) {
        undo(nullptr);
        return -5;
    }
    if (!sign->CopyFrom(context, source, onlyPageId)) {
        undo(sign);
        return -6;
    }
    return 0;
}

void CDocument::ImportPageSignatures(CSaveContext* context, const CPage* source) {
    CIDMap* map = context ? context->GetIDMap() : nullptr;
    if (!map || !source) return;
    // The shared pointer keeps the source document, and with it the collected signature pointers,
    // alive during the loop.
    std::shared_ptr<CDocument> from = GetDocumentRegistry()->FindShared(map->GetSourceKey());
    if (!from || !from->m_signatures) return;
    // Within one document the copies join the list being walked.
    std::vector<CSign*> signs;
    for (int i = 0; i < from->m_signatures->GetSignCount(); ++i)
        signs.push_back(from->m_signatures->GetSign(i));
    // Copies go after the existing signatures, and index advances only on success. With 2 present
    // and A, B, C to copy, a failure of B puts A at 2 and C at 3.
    int index = m_signatures ? m_signatures->GetSignCount() : 0;
    for (CSign* sign : signs) {
        if (!HasStampOn(*sign, source->GetID())) continue;
        if (ImportSignatureFor(context, sign, index, source->GetID()) == 0) ++index;
    }
}

// ---- annotations under a seal --------------------------------------------------------------

int CDocument::CheckAnnotationsSigned() {
    // Returns -6 when a seal covers the annotations and 0 when none does; -1 to -5 mean that the
    // check could not be made.
    if (!m_signatures) return -1;
    if (m_signatures->GetSignCount() == 0) return -2;
    const std::wstring docDir = GetDocDir();
    // The loaded object's location takes precedence over the stored one, and the default applies
    // only when the chosen one is empty.
    std::wstring indexLocation = m_annotations ? m_annotations->GetFileLoc()
                                               : GetPartPath(kPartAnnotations);
    if (indexLocation.empty()) indexLocation = kDefaultIndexLocation;
    std::wstring folderLocation = m_annotationsDir ? m_annotationsDir->GetFolder()
                                                   : GetPartPath(kPartAnnotationsDir);
    if (folderLocation.empty()) folderLocation = kDefaultAnnotFolder;
    const std::wstring index = Normalised(ResolvePartPath(docDir, indexLocation));
    const std::wstring folder = Normalised(ResolvePartPath(docDir, folderLocation));
    if (index.empty() && folder.empty()) return -3;
    CResources* resources = GetResources();
    if (!resources) return -4;
    if (resources->GetResourceFiles().empty()) return -5;

    // References carry a leading '/' and the document's paths none: both
    // are compared without it, or no seal would ever match.
    const std::wstring folderPrefix = folder.empty() ? std::wstring() : folder + L"/";
    for (int i = 0; i < m_signatures->GetSignCount(); ++i) {
        const CSign* sign = m_signatures->GetSign(i);
        // References of type "Sign" signatures are ignored, so 0 does not mean that no signature
        // refers to the annotations.
        if (sign->GetType() == L"Sign") continue;
        for (int r = 0; r < sign->GetReferenceCount(); ++r) {
            const std::wstring fileRef = Normalised(sign->GetReference(r)->GetFileRef());
            if (fileRef.empty()) continue;
            if (fileRef == index) return -6;
            // The prefix ends in "/", so "AnnotsDir/a.xml" matches the folder "AnnotsDir" but
            // "AnnotsDir2/a.xml" does not.
            if (!folderPrefix.empty() && fileRef.compare(0, folderPrefix.size(), folderPrefix) == 0)
                return -6;
        }
    }
    return 0;
}

}  // namespace XK
