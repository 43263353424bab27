// The page tree of CDocument: the document PageArea, pages and template
// pages (insert, delete, move, swap), the naming of new content parts, and
// the import of pages and template pages through an ID map.
#include "ofd/document/CDocument.h"

#include <memory>
#include <utility>

#include "ofd/document/CIDMap.h"
#include "ofd/package/CDocumentRegistry.h"
#include "ofd/package/CSaveContext.h"
#include "ofd/page/CColorSpace.h"
#include "ofd/page/CFont.h"
#include "ofd/page/CMultimedia.h"
#include "ofd/page/CPage.h"
#include "ofd/page/CResources.h"
#include "ofd/page/CTemplatePage.h"

namespace XK {

namespace {

// Indexes are unsigned: a negative one lies past every end.
bool IndexBelow(int index, size_t count) { return static_cast<uint32_t>(index) < count; }

// The low 32 bits of the counter, as the folder number.
std::wstring FolderNumber(int64_t counter) {
    return std::to_wstring(static_cast<int32_t>(static_cast<uint32_t>(counter)));
}

}  // namespace

// ---- PageArea -------------------------------------------------------------------

void CDocument::SetPageArea(int box, const OfdBox& value) {
    MarkChanged();
    m_pageArea.SetBox(box, value);
}

OfdBox& CDocument::GetPageArea(OfdBox& out, int box) const {
    m_pageArea.GetBox(box, out);
    return out;
}

// ---- part names -----------------------------------------------------------------

std::wstring CDocument::NextPageLocation() {
    ++m_pageFileCounter;
    return L"Pages/Page_" + FolderNumber(m_pageFileCounter) + L"/Content.xml";
}

std::wstring CDocument::NextTemplateLocation() {
    ++m_templateFileCounter;
    return L"Temps/Temp_" + FolderNumber(m_templateFileCounter) + L"/Content.xml";
}

// ---- pages ------------------------------------------------------------------------

CPage* CDocument::InsertPage(int index) {
    const int64_t id = NewPageID();
    if (id < 0) return nullptr;
    std::unique_ptr<CPage> page(CPage::Create());
    page->SetID(static_cast<uint32_t>(id));
    page->SetDocumentKey(m_key);
    page->SetModifiedFlag(true);
    page->SetBaseLoc(NextPageLocation());
    CPage* raw = page.release();
    PageSlot slot(raw->GetID(), PageSlot::kNoRecord, raw);
    if (IndexBelow(index, m_pages.size()))
        m_pages.insert(m_pages.begin() + index, std::move(slot));
    else
        m_pages.push_back(std::move(slot));
    PagesChanged();
    MarkChanged();
    return raw;
}

bool CDocument::DeletePage(int index, bool deleteFiles, bool deleteSignatures) {
    if (!IndexBelow(index, m_pages.size())) return false;
    CPage* page = GetPage(index);
    if (page->IsLoadPending() && deleteFiles) MarkPartDeleted(page->GetFilePath());
    // The page's annotation lists go while the page is still at its index,
    // and the signatures whose stamps all lie on the page with their files.
    RemovePageAnnotations(index);
    if (deleteSignatures) DeletePageSignatures(page->GetID());
    // A page read with a duplicate ID leaves the ID to the first one left.
    m_pages.erase(m_pages.begin() + index);
    PagesChanged();
    MarkChanged();
    return true;
}

bool CDocument::MovePage(uint32_t pageId, int newIndex) {
    if (!IndexBelow(newIndex, m_pages.size())) return false;
    const int from = GetPageIndex(GetPageByID(pageId));
    if (from < 0) return false;
    if (from == newIndex) return true;
    PageSlot slot = std::move(m_pages[static_cast<size_t>(from)]);
    m_pages.erase(m_pages.begin() + from);
    m_pages.insert(m_pages.begin() + newIndex, std::move(slot));
    PagesChanged();
    MarkChanged();
    return true;
}

bool CDocument::SwapPages(int index1, int index2) {
    if (!IndexBelow(index1, m_pages.size()) || !IndexBelow(index2, m_pages.size())) return false;
    std::swap(m_pages[static_cast<size_t>(index1)], m_pages[static_cast<size_t>(index2)]);
    PagesChanged();
    MarkChanged();
    return true;
}

bool CDocument::SwapPagesByID(uint32_t id1, uint32_t id2) {
    const int index1 = GetPageIndex(GetPageByID(id1));
    const int index2 = GetPageIndex(GetPageByID(id2));
    if (index1 < 0 || index2 < 0) return false;
    return SwapPages(index1, index2);
}

// ---- template pages -------------------------------------------------------------

CTemplatePage* CDocument::InsertTemplatePage(int index) {
    const int64_t id = NewPageID();
    if (id < 0) return nullptr;
    std::unique_ptr<CTemplatePage> page(CTemplatePage::Create());
    page->SetID(static_cast<uint32_t>(id));
    page->SetDocumentKey(m_key);
    page->SetModifiedFlag(true);
    page->SetTemplatePage(true);
    page->SetBaseLoc(NextTemplateLocation());
    CTemplatePage* raw = page.get();
    if (IndexBelow(index, m_templates.size()))
        m_templates.insert(m_templates.begin() + index, std::move(page));
    else
        m_templates.push_back(std::move(page));
    MarkChanged();
    return raw;
}

bool CDocument::DeleteTemplatePage(int index) {
    if (!IndexBelow(index, m_templates.size())) return false;
    m_templates.erase(m_templates.begin() + index);
    MarkChanged();
    return true;
}

bool CDocument::DeleteAllTemplatePages() {
    if (m_templates.empty()) return false;
    for (const auto& page : m_templates)
        if (page->IsLoadPending()) MarkPartDeleted(page->GetFilePath());
    m_templates.clear();
    MarkChanged();
    return true;
}

int CDocument::GetTemplatePageIndex(const CTemplatePage* page) const {
    if (!page) return -1;
    for (size_t i = 0; i < m_templates.size(); ++i)
        if (m_templates[i].get() == page) return static_cast<int>(i);
    return -1;
}

// ---- import ---------------------------------------------------------------------

CSaveContext* CDocument::BeginImport(CDocument* source, int state) {
    if (m_importState != 0 || !source) return nullptr;
    std::unique_ptr<CIDMap> map = CreateIDMap();
    map->SetTargetKey(m_key);
    map->SetSourceKey(source->GetDocumentKey());
    map->SetSameDocument(source == this);
    m_importContext.reset(CSaveContext::CreateWithIDMap(std::move(map)));
    if (!m_importContext) return nullptr;
    m_importState = state;
    return m_importContext.get();
}

CSaveContext* CDocument::BeginImportPages(CDocument* source) { return BeginImport(source, 1); }

CSaveContext* CDocument::BeginImportTemplatePages(CDocument* source) {
    return BeginImport(source, 2);
}

int CDocument::CheckImport(CSaveContext* context, const CPage* source, int state) const {
    if (!context || !source || m_importState != state) return -1;
    const CIDMap* map = context->GetIDMap();
    if (!map) return -1;
    if (source->GetDocumentKey() != map->GetSourceKey()) return -2;
    return 0;
}

int CDocument::ImportPage(CSaveContext* context, CPage* source, int index) {
    if (int check = CheckImport(context, source, 1)) return check;
    CPage* page = InsertPage(index);
    if (!page) return -3;
    // The page map holds every page of the import, not only this one, so
    // that Goto destinations copied with later pages still find pages
    // imported before them; it is recorded before the copy, so that a page's
    // destinations to itself map too. The signatures with a stamp on the
    // source page follow the page and read this page's pair.
    CIDMap* map = context->GetIDMap();
    map->AddPageMapping(source->GetID(), page->GetID());
    if (!page->CopyFrom(context, source)) return -4;
    ImportPageSignatures(context, source);
    return 0;
}

int CDocument::ImportTemplatePage(CSaveContext* context, CTemplatePage* source,
                                  const std::wstring& name, int zOrder, int index) {
    if (int check = CheckImport(context, source, 2)) return check;
    CTemplatePage* page = InsertTemplatePage(index);
    if (!page) return -3;
    page->SetName(name);
    page->SetZOrder(zOrder);
    return page->CopyFrom(context, source) ? 0 : -4;
}

int CDocument::EndImportPages(CSaveContext* context) {
    (void)context;  // the import's own context carries the map
    if (m_importState != 1) return -1;
    FinishImport(m_importContext.get());
    m_importContext.reset();
    m_importState = 0;
    return 0;
}

int CDocument::EndImportTemplatePages(CSaveContext* context) {
    (void)context;
    if (m_importState != 2) return -1;
    FinishImport(m_importContext.get());
    m_importContext.reset();
    m_importState = 0;
    return 0;
}

int CDocument::ImportPageAnnotations(CSaveContext* context, CPage* source, int targetIndex,
                                     uint32_t filter) {
    if (int check = CheckImport(context, source, 1)) return check;
    CPage* target = GetPage(targetIndex);
    if (!target) return -3;
    return target->CopyAnnotationsFrom(context, source, filter) ? 0 : -4;
}

int CDocument::EndImportAnnotations(CSaveContext* context) {
    (void)context;
    if (m_importState != 1) return -1;
    if (m_importContext) CopyRecordedResources(m_importContext.get());
    m_importContext.reset();
    m_importState = 0;
    return 0;
}

int CDocument::EndImportPageContent(CSaveContext* context, const std::vector<CPage*>& sources,
                                    int targetIndex) {
    (void)context;
    if (m_importState != 1) return -1;
    if (m_importContext && m_importContext->GetIDMap()) {
        CopyRecordedAttachments(m_importContext.get());
        CopyRecordedResources(m_importContext.get());
        // The map's page lists hold what each source page's own resources
        // gave; each page copies the entries it holds (an ID two of them
        // hold is copied from the first).
        if (CPage* target = GetPage(targetIndex))
            for (CPage* source : sources) target->CopyRecordedPageResources(m_importContext.get(), source);
    }
    m_importContext.reset();
    m_importState = 0;
    return 0;
}

int CDocument::CancelImport(CSaveContext* context) {
    (void)context;
    if (m_importState == 0) return -1;
    m_importContext.reset();
    m_importState = 0;
    return 0;
}

bool CDocument::ImportPageFrom(CPage* source, int index) {
    if (!source || source->GetID() == 0 || source->GetDocumentKey() == m_key) return false;
    CPage* page = InsertPage(index);
    if (!page) return false;
    std::unique_ptr<CIDMap> map = CreateIDMap();
    map->SetTargetKey(m_key);
    map->SetSourceKey(source->GetDocumentKey());
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateWithIDMap(std::move(map)));
    const bool copied = page->CopyFrom(context.get(), source);
    FinishImport(context.get());
    return copied;
}

bool CDocument::ImportTemplatePageFrom(CTemplatePage* source, const std::wstring& name, int zOrder,
                                       int index) {
    if (!source || source->GetID() == 0 || source->GetDocumentKey() == m_key) return false;
    CTemplatePage* page = InsertTemplatePage(index);
    if (!page) return false;
    page->SetName(name);
    page->SetZOrder(zOrder);
    std::unique_ptr<CIDMap> map = CreateIDMap();
    map->SetTargetKey(m_key);
    map->SetSourceKey(source->GetDocumentKey());
    std::unique_ptr<CSaveContext> context(CSaveContext::CreateWithIDMap(std::move(map)));
    const bool copied = page->CopyFrom(context.get(), source);
    FinishImport(context.get());
    return copied;
}

void CDocument::FinishImport(CSaveContext* context) {
    if (!context || !context->GetIDMap()) return;
    CopyRecordedTemplatePages(context);
    CopyRecordedAttachments(context);
    CopyRecordedResources(context);
}

// The template pages that copied pages refer to, appended under the IDs the
// map gave them, with the source's Name and ZOrder. Within one document the
// map keeps template IDs and records none.
void CDocument::CopyRecordedTemplatePages(CSaveContext* context) {
    CIDMap* map = context->GetIDMap();
    std::shared_ptr<CDocument> source = GetDocumentRegistry()->FindShared(map->GetSourceKey());
    if (!source) return;
    for (int i = 0; i < map->GetSourceIDCount(CIDMap::kTemplatePage); ++i) {
        const uint32_t oldId = static_cast<uint32_t>(map->GetSourceID(CIDMap::kTemplatePage, i));
        const int64_t newId = map->FindTemplatePageID(oldId);
        CTemplatePage* from = source->GetTemplatePageByID(oldId);
        if (!from || newId < 0) continue;
        std::unique_ptr<CTemplatePage> page(CTemplatePage::Create());
        page->SetID(static_cast<uint32_t>(newId));
        page->SetDocumentKey(m_key);
        page->SetModifiedFlag(true);
        page->SetTemplatePage(true);
        page->SetBaseLoc(NextTemplateLocation());
        // A failed copy leaves an empty template page, so that the pages
        // referring to the ID still find one.
        page->CopyFrom(context, from);
        page->InitZOrder(from->GetZOrder());
        page->InitName(from->GetName());
        m_templates.push_back(std::move(page));
        MarkChanged();
    }
}

// CopyRecordedAttachments is in CDocument_attachments.cpp.

// The resources recorded in the map are copied from the source document's
// resources under their new IDs, in this order: the draw parameters (kind
// 1), the composite units (kind 2), the kind 1 and 2 entries recorded
// meanwhile, then kind 0 (skipping composite units that kind 2 holds), and
// once more what kind 0 recorded in kinds 1 and 2. Within one document the
// IDs are kept, so nothing is copied.
void CDocument::CopyRecordedResources(CSaveContext* context) {
    CIDMap* map = context ? context->GetIDMap() : nullptr;
    if (!map || map->IsSameDocument()) return;
    CDocument* source = GetDocumentRegistry()->Find(map->GetSourceKey());
    if (!source || source == this) return;
    CResources* from = source->GetResources();
    CResources* to = GetResources();
    // The source entry of the old ID when it is of the type, and the new ID.
    auto copy = [&](int kind, int index, int type) {
        const int64_t oldId = map->GetSourceID(kind, index);
        const int64_t newId = oldId < 0 ? -1 : map->FindID(kind, static_cast<uint32_t>(oldId));
        if (newId <= 0 || newId > UINT32_MAX - 1) return;
        std::shared_ptr<CResourceObject> original = from->GetResourceByID(static_cast<uint32_t>(oldId));
        if (!original || (type != 0 && original->GetType() != type)) return;
        if (original->GetType() == kResourceCompositeUnit && kind == CIDMap::kResource &&
            map->FindCompositeUnitID(static_cast<uint32_t>(oldId)) >= 0)
            return;
        CResourceObject* target = to->NewResource(original->GetType(), static_cast<uint32_t>(newId));
        if (!target) return;
        switch (original->GetType()) {
            case kResourceDrawParam:
            case kResourceCompositeUnit:
                target->CopyFromByXml(context, original.get());
                break;
            case kResourceFont:
                static_cast<CFont*>(target)->CopyFrom(static_cast<CFont*>(original.get()));
                break;
            case kResourceMultimedia:
                static_cast<CMultimedia*>(target)->CopyFrom(static_cast<CMultimedia*>(original.get()));
                break;
            case kResourceColorSpace:
                static_cast<CColorSpace*>(target)->CopyFrom(static_cast<CColorSpace*>(original.get()));
                break;
            default:
                break;
        }
    };
    int drawParams = 0;
    int composites = 0;
    auto copyDrawParamsAndComposites = [&] {
        while (drawParams < map->GetSourceIDCount(CIDMap::kDrawParam) ||
               composites < map->GetSourceIDCount(CIDMap::kCompositeUnit)) {
            for (; drawParams < map->GetSourceIDCount(CIDMap::kDrawParam); ++drawParams)
                copy(CIDMap::kDrawParam, drawParams, kResourceDrawParam);
            for (; composites < map->GetSourceIDCount(CIDMap::kCompositeUnit); ++composites)
                copy(CIDMap::kCompositeUnit, composites, kResourceCompositeUnit);
        }
    };
    copyDrawParamsAndComposites();
    for (int i = 0; i < map->GetSourceIDCount(CIDMap::kResource); ++i) {
        const int64_t oldId = map->GetSourceID(CIDMap::kResource, i);
        std::shared_ptr<CResourceObject> original =
            oldId < 0 ? nullptr : from->GetResourceByID(static_cast<uint32_t>(oldId));
        if (!original || original->GetType() == kResourceDrawParam) continue;
        copy(CIDMap::kResource, i, 0);
    }
    copyDrawParamsAndComposites();
}

}  // namespace XK
