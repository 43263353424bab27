// The document information, permissions and viewer preferences of a
// document: lazy loading from the DocBody and the stored Document.xml, the
// create, set, get and remove operations with their part masks, and their
// place in the Document.xml and OFD.xml writers.
#include "ofd/document/CDocument.h"


#include "ofd/document/CSplitPartDir.h"
#include "ofd/document/PartWriting.h"
#include "ofd/package/CSaveContext.h"

namespace XK {

namespace {

// These folder names go to split directories created in memory; a directory read from the package
// is loaded with the folder text of its stored element instead.
const wchar_t kDocInfoFolder[] = L"DocInfos";
const wchar_t kPermissionsFolder[] = L"Permissions";
const wchar_t kVPreferencesFolder[] = L"VPreferences";

// The first child element named either name; null when there is none.
XmlNodePtr FirstChildNamed(XmlNodePtr parent, const char* first, const char* second) {
    // A null parent counts as a parent without children, so a document that has no DocBody simply
    // finds nothing.
    if (!parent) return nullptr;
    XmlChildIteratorPtr children(XmlNewChildIterator(parent));
    while (XmlNodePtr child = XmlChildIteratorNext(children.get())) {
        // Text and comment nodes between the elements are passed over. If both names occur,
        // document order decides, not argument order: with PermissionsLoc stored ahead of
        // Permissions, the PermissionsLoc element is returned.
        if (XmlGetNodeType(child) != kXmlElementNode) continue;
        const std::string name = XmlGetNodeName(child);
        if (name == first || name == second) return child;
    }
    return nullptr;
}

// Null gives false, so the result of a lookup can be tested here without a check of its own.
bool IsNamed(XmlNodePtr node, const char* name) {
    return node && XmlGetNodeName(node) == name;
}

}  // namespace

// ---- lookups in the stored parts -----------------------------------------------

XmlNodePtr CDocument::FindStoredPart(const char* inlineName, const char* locName) const {
    return FirstChildNamed(XmlGetRootElement(m_sourceDocumentXml.get()), inlineName, locName);
}

// Gives the folder text when the stored Document.xml holds the split form of a part. On false,
// folder is left untouched. Without a stored Document.xml the attempt is not recorded; with one,
// the search runs once per changedBit.
bool CDocument::TakeStoredSplitFolder(const char* inlineName, const char* locName,
                                      uint32_t changedBit, uint32_t partBit, std::wstring& folder) {
    if (!m_sourceDocumentXml || (m_loadAttemptedMask & changedBit)) return false;
    XmlNodePtr element = FindStoredPart(inlineName, locName);
    // Recorded before the name test, so a missing element or the inline form also ends the search
    // for good.
    m_loadAttemptedMask |= changedBit;
    if (!IsNamed(element, locName)) return false;
    // Set before the caller reads the folder, so the bit says that the stored element exists, not
    // that a directory object was built from it.
    m_presentMask |= partBit;
    folder = XmlGetText(element);
    return true;
}

XmlNodePtr CDocument::FindDocBodyDocInfo() const {
    // The DocBody the document was read from, not the one at its index: a
    // document inserted before it shifts the indexes but not the element.
    return FirstChildNamed(m_docBody, "DocInfo", "DocInfoRoot");
}

void CDocument::LoadPermissions() {
    if (!m_sourceDocumentXml || (m_loadAttemptedMask & kChangedPermissions)) return;
    XmlNodePtr element = FindStoredPart("Permissions", "PermissionsLoc");
    // The inline and split loaders keep separate attempt bits. Finding PermissionsLoc here
    // therefore ends only the inline search, and LoadPermissionsDir can still pick the element up.
    m_loadAttemptedMask |= kChangedPermissions;
    if (!IsNamed(element, "Permissions")) return;
    m_presentMask |= kPartPermissions;
    // Parsing starts from a fresh object, so nothing held earlier mixes with what the element
    // gives.
    m_permissions = CPermissions();
    m_permissions.ParseNode(element);
}

void CDocument::LoadPermissionsDir() {
    std::wstring folder;
    // The held directory is tested first: one made by CreatePermissionsDir must not be replaced by
    // the stored one, and the short circuit then leaves the attempt bit alone.
    if (m_permissionsDir ||
        !TakeStoredSplitFolder("Permissions", "PermissionsLoc", kChangedPermissionsDir,
                               kPartPermissionsLoc, folder))
        return;
    auto dir = std::make_unique<CPermissionsDir>(m_key);
    // The directory is kept only once its folder has loaded. After a failure the member stays null
    // and later calls do not try again, because the attempt bit is already set.
    if (dir->LoadFolder(folder)) m_permissionsDir = std::move(dir);
}

void CDocument::LoadVPreferences() {
    if (!m_sourceDocumentXml || (m_loadAttemptedMask & kChangedVPreferences)) return;
    XmlNodePtr element = FindStoredPart("VPreferences", "VPreferencesLoc");
    // As with permissions, the attempt counts even if the element turns out to be VPreferencesLoc,
    // which belongs to LoadVPreferencesDir.
    m_loadAttemptedMask |= kChangedVPreferences;
    if (!IsNamed(element, "VPreferences")) return;
    m_presentMask |= kPartVPreferences;
    m_vpreferences = CVPreferences();
    m_vpreferences.ParseNode(element);
}

void CDocument::LoadVPreferencesDir() {
    std::wstring folder;
    if (m_vpreferencesDir ||
        !TakeStoredSplitFolder("VPreferences", "VPreferencesLoc", kChangedVPreferencesDir,
                               kPartVPreferencesLoc, folder))
        return;
    auto dir = std::make_unique<CVPreferencesDir>(m_key);
    // A folder that fails to load leaves the member null while kPartVPreferencesLoc stays set, and
    // SetVPreferences refuses on that bit.
    if (dir->LoadFolder(folder)) m_vpreferencesDir = std::move(dir);
}

// ---- document information --------------------------------------------------------

CDocInfo* CDocument::GetDocInfo(bool create) {
    if (m_docInfo) return m_docInfo.get();
    XmlNodePtr element = FindDocBodyDocInfo();
    // The split form rules out a single information object, so null comes back here even when
    // create is true; callers that pass true must still check.
    if (IsNamed(element, "DocInfoRoot")) return nullptr;
    auto info = std::make_unique<CDocInfo>(m_key);
    if (element) {
        info->ParseNode(element);
        m_presentMask |= kPartDocInfo;
    } else if (!create) {
        return nullptr;
    }
    // An object made only because create was true sets neither the presence bit nor a modified
    // flag. From here on it is returned by each call, including those with create false.
    m_docInfo = std::move(info);
    return m_docInfo.get();
}

CDocInfoDir* CDocument::GetDocInfoDir() {
    if (m_docInfoDir) return m_docInfoDir.get();
    XmlNodePtr element = FindDocBodyDocInfo();
    if (!IsNamed(element, "DocInfoRoot")) return nullptr;
    auto dir = std::make_unique<CDocInfoDir>(m_key);
    // Null can mean that the information is not split or that its folder did not load. No attempt
    // is recorded, so a later call tries the folder again.
    if (!dir->LoadFolder(XmlGetText(element))) return nullptr;
    m_presentMask |= kPartDocInfoDir;
    m_docInfoDir = std::move(dir);
    return m_docInfoDir.get();
}

CDocInfoDir* CDocument::CreateDocInfoDir() {
    if (GetDocInfo(false) || GetDocInfoDir()) return nullptr;
    m_docInfoDir = std::make_unique<CDocInfoDir>(m_key);
    m_docInfoDir->SetLoc(kDocInfoFolder);
    m_modified = true;
    // The information hangs under the DocBody in OFD.xml, so that element is marked and not the
    // Document.xml root, unlike the permission and preference setters.
    SetDocBodyModified(true);
    m_presentMask |= kPartDocInfoDir;
    return m_docInfoDir.get();
}

// Sets kind to 1 for the single object and 2 for the directory. With neither, kind keeps the
// caller's value, so it should be initialised before the call.
std::pair<CDocInfo*, CDocInfoDir*> CDocument::GetDocInfoObject(int& kind) {
    if (CDocInfo* info = GetDocInfo(false)) {
        kind = 1;
        return {info, nullptr};
    }
    if (CDocInfoDir* dir = GetDocInfoDir()) {
        kind = 2;
        return {nullptr, dir};
    }
    return {nullptr, nullptr};
}

CDocInfo* CDocument::GetCurrentDocInfo() {
    if (CDocInfo* info = GetDocInfo(false)) return info;
    CDocInfoDir* dir = GetDocInfoDir();
    // The last entry is the current one, for example index 2 of three. An empty directory has to
    // be ruled out before one is subtracted from the count.
    if (!dir || dir->GetEntryCount() == 0) return nullptr;
    return dir->GetEntry(dir->GetEntryCount() - 1)->element.get();
}

bool CDocument::WriteDocInfo(CSaveContext* context, XmlNodePtr docBody) {
    if (!context) return false;
    if (CDocInfoDir* dir = GetDocInfoDir()) {
        // The split files are written even when docBody is null; only the naming element depends
        // on it.
        dir->WritePart(context);
        if (docBody) XmlAppendTextElement(docBody, kOfdPrefix, "DocInfoRoot", dir->GetLoc());
        return true;
    }
    if (!docBody) {
        // OFD.xml is carried over as it is: only the cover file is due.
        if (CDocInfo* info = GetDocInfo(false)) {
            // The stage is changed just for this one write and put back, so the rest of the save
            // goes on in the stage it was in.
            const int stage = context->GetStage();
            context->SetStage(3);
            info->WriteNode(context, {});
            context->SetStage(stage);
        }
        return true;
    }
    // Passing true means a DocBody without information still gets an element, built from an empty
    // object. Null remains only for the split form.
    if (CDocInfo* info = GetDocInfo(true)) {
        AppendOwned(docBody, info->WriteNode(context, {}));
        return true;
    }
    // A "DocInfoRoot" whose folder could not be scanned: keep the element,
    // so that the split files stay named.
    XmlNodePtr stored = FindDocBodyDocInfo();
    // A copy is appended because the stored element must stay in the tree m_docBody points into,
    // where later lookups still search for it.
    if (stored) AppendOwned(docBody, XmlCopyNode(stored));
    return true;
}

// ---- permissions -----------------------------------------------------------------

bool CDocument::SetPermissions(const CPermissions& permissions) {
    if (!(m_removedMask & kChangedPermissionsDir)) LoadPermissionsDir();
    // Inline and split permissions exclude each other. False therefore stands for a refusal here
    // and, further down, for a value equal to the held one; neither case marks the document as
    // changed.
    if (m_permissionsDir) return false;
    if (!(m_removedMask & kChangedPermissions)) {
        LoadPermissions();
        if (permissions == m_permissions) return false;
    }
    m_changedMask |= kChangedPermissions;
    m_modified = true;
    m_docRootDirty = true;
    // With the removed bit still set, AppendInfoParts would leave the new value out despite the
    // changed bit.
    m_removedMask &= ~kChangedPermissions;
    m_presentMask |= kPartPermissions;
    m_permissions = permissions;
    return true;
}

bool CDocument::GetPermissions(CPermissions& permissions) {
    // Tested before loading, so that a removed part is not read back from the stored Document.xml.
    if (m_removedMask & kChangedPermissions) return false;
    LoadPermissions();
    if (!(m_presentMask & kPartPermissions)) return false;
    permissions = m_permissions;
    return true;
}

bool CDocument::RemovePermissions() {
    if (m_removedMask & kChangedPermissions) return true;
    // AppendInfoParts reads the two bits together: changed and removed writes no inline element,
    // changed alone writes the held value.
    m_changedMask |= kChangedPermissions;
    m_removedMask |= kChangedPermissions;
    m_modified = true;
    m_docRootDirty = true;
    m_presentMask &= ~kPartPermissions;
    m_permissions = CPermissions();
    return true;
}

CPermissionsDir* CDocument::CreatePermissionsDir() {
    // The inline form is loaded first because its presence bit, tested next, is set by that load
    // when the element is stored.
    if (!(m_removedMask & kChangedPermissions)) LoadPermissions();
    if (m_presentMask & kPartPermissions) return nullptr;
    if (!(m_removedMask & kChangedPermissionsDir)) LoadPermissionsDir();
    if (m_permissionsDir) return nullptr;
    m_permissionsDir = std::make_unique<CPermissionsDir>(m_key);
    m_permissionsDir->SetLoc(kPermissionsFolder);
    m_changedMask |= kChangedPermissionsDir;
    m_presentMask |= kPartPermissionsLoc;
    m_removedMask &= ~kChangedPermissionsDir;
    m_modified = true;
    m_docRootDirty = true;
    return m_permissionsDir.get();
}

CPermissionsDir* CDocument::GetPermissionsDir() {
    if (m_removedMask & kChangedPermissionsDir) return nullptr;
    LoadPermissionsDir();
    return m_permissionsDir.get();
}

// ---- viewer preferences ------------------------------------------------------------

bool CDocument::SetVPreferences(const CVPreferences& preferences) {
    if (m_presentMask & kPartVPreferencesLoc) return false;
    if (!(m_removedMask & kChangedVPreferences)) {
        LoadVPreferences();
        if (preferences == m_vpreferences) return false;
    }
    m_changedMask |= kChangedVPreferences;
    m_modified = true;
    m_docRootDirty = true;
    m_removedMask &= ~kChangedVPreferences;
    m_presentMask |= kPartVPreferences;
    m_vpreferences = preferences;
    return true;
}

bool CDocument::GetVPreferences(CVPreferences& preferences) {
    if (m_removedMask & kChangedVPreferences) return false;
    LoadVPreferences();
    if (!(m_presentMask & kPartVPreferences)) return false;
    preferences = m_vpreferences;
    return true;
}

bool CDocument::RemoveVPreferences() {
    if (m_removedMask & kChangedVPreferences) return true;
    if (!(m_presentMask & kPartVPreferences)) return false;
    m_changedMask |= kChangedVPreferences;
    m_removedMask |= kChangedVPreferences;
    // Clearing this bit lets CreateVPreferencesDir go ahead afterwards, since it refuses while
    // inline preferences are present.
    m_presentMask &= ~kPartVPreferences;
    m_modified = true;
    m_docRootDirty = true;
    m_vpreferences = CVPreferences();
    return true;
}

CVPreferencesDir* CDocument::CreateVPreferencesDir() {
    if (m_presentMask & kPartVPreferences) return nullptr;
    // After a removal the stored folder is not read again, so the new directory starts without the
    // old one.
    if (!(m_removedMask & kChangedVPreferencesDir)) LoadVPreferencesDir();
    if (m_vpreferencesDir) return nullptr;
    m_vpreferencesDir = std::make_unique<CVPreferencesDir>(m_key);
    m_vpreferencesDir->SetLoc(kVPreferencesFolder);
    m_changedMask |= kChangedVPreferencesDir;
    m_presentMask |= kPartVPreferencesLoc;
    m_removedMask &= ~kChangedVPreferencesDir;
    m_modified = true;
    m_docRootDirty = true;
    return m_vpreferencesDir.get();
}

CVPreferencesDir* CDocument::GetVPreferencesDir() {
    if (m_removedMask & kChangedVPreferencesDir) return nullptr;
    LoadVPreferencesDir();
    return m_vpreferencesDir.get();
}

// ---- the writers ---------------------------------------------------------------------

void CDocument::AppendInfoParts(XmlNodePtr root, bool permissions) {
    const char* inlineName = permissions ? "Permissions" : "VPreferences";
    const char* locName = permissions ? "PermissionsLoc" : "VPreferencesLoc";
    const uint32_t changedBit = permissions ? kChangedPermissions : kChangedVPreferences;
    const uint32_t dirRemovedBit = permissions ? kChangedPermissionsDir : kChangedVPreferencesDir;
    const uint32_t presentBit = permissions ? kPartPermissions : kPartVPreferences;
    const bool hasDir = permissions ? m_permissionsDir != nullptr : m_vpreferencesDir != nullptr;
    CSerialObject& held = permissions ? static_cast<CSerialObject&>(m_permissions)
                                      : static_cast<CSerialObject&>(m_vpreferences);

    // The inline element: from the held value once it was set or removed in
    // memory, else carried over from the stored Document.xml.
    if (m_changedMask & changedBit) {
        // No save context is passed, as this yields just the element for the tree being built.
        if (!(m_removedMask & changedBit)) AppendOwned(root, held.WriteNode(nullptr, {}));
    } else if (!hasDir && !(m_removedMask & changedBit)) {
        AppendCopy(root, inlineName, locName);
    }
    if (hasDir) {
        const std::wstring& folder = permissions ? m_permissionsDir->GetLoc()
                                                 : m_vpreferencesDir->GetLoc();
        XmlAppendTextElement(root, kOfdPrefix, locName, folder);
    } else if (!(m_presentMask & presentBit) && !(m_removedMask & dirRemovedBit)) {
        // Inline presence blocks the stored split element. After SetPermissions on a document
        // without a directory, the presence bit is set, so just the inline element is written.
        AppendCopy(root, locName, inlineName);
    }
}

void CDocument::LoadInfoPartsForSave(CSaveContext* context) {
    // A save that copies (or keeps) unchanged parts hands on only the parts
    // some object names; a split folder never read would be dropped.
    if (!context->MustCopyUnchangedParts() && !context->KeepsUnchangedParts()) return;
    // Called for their loading effect alone; the results are dropped. Both getters return early
    // for a removed directory, so it is not brought back.
    GetPermissionsDir();
    GetVPreferencesDir();
}

void CDocument::WriteInfoPartFiles(CSaveContext* context) {
    if (!context) return;
    // Must come before the tests below: a stored folder nobody has asked for still has a null
    // member and would be skipped.
    LoadInfoPartsForSave(context);
    if (m_permissionsDir && !(m_removedMask & kChangedPermissionsDir))
        m_permissionsDir->WritePart(context);
    if (m_vpreferencesDir && !(m_removedMask & kChangedVPreferencesDir))
        m_vpreferencesDir->WritePart(context);
}

}  // namespace XK
