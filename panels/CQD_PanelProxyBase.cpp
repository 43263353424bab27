/*
 * Answers what each panel is called and which windows offer it, from one constant table, and
 * forwards start and stop calls to a panel's page. The free functions look rows up by the
 * untranslated key, while the page lookup in a container uses the translated one from GetKey. An
 * unknown key yields an empty title and no availability.
 */
#include "panels/CQD_PanelProxyBase.h"

#include <cstring>

#include <QCoreApplication>

#include "app/IQD_PanelMgr.h"
#include "docview/IQD_ChildFrame.h"

namespace {

constexpr int kOfdFrame = 2;
constexpr int kPdfFrame = 3;

struct PanelKeyRow {
    const char* key;
    const char* title;
    bool ofd, pdf, everyFrame;
};

// The captions the proxies show and the window kinds each panel serves.
constexpr PanelKeyRow kPanelKeys[] = {
    {kSemanticTreePanel, "标引面板", true, false, false},
    {kThumbnailPanel, "缩略图面板", true, true, true},
    {kOutlinePanel, "大纲面板", true, false, false},
    {kBookmarkPanel, "书签面板", true, false, false},
    {kLayerPanel, "图层面板", true, false, false},
    {kMultiVersionPanel, "多版本面板", true, false, false},
    {kFileAttachmentPanel, "附件面板", true, true, false},
    {kAnnotsPanel, "注释面板", true, true, true},
    {kSignaturePanel, "数字签名面板", true, false, false},
};

const PanelKeyRow* FindRow(const char* key) {
    if (!key) return nullptr;
    // Compares the text, not the pointer, so a key need not be the very constant used in the
    // table.
    for (const PanelKeyRow& row : kPanelKeys)
        if (std::strcmp(row.key, key) == 0) return &row;
    return nullptr;
}

}  // namespace

QString TranslatedPanelKey(const char* key) { return QCoreApplication::translate("IQD_PanelProxy", key); }

QString PanelTitle(const char* key) {
    const PanelKeyRow* row = FindRow(key);
    return row ? QCoreApplication::translate("IQD_PanelProxy", row->title) : QString();
}

bool IsPanelAvailableFor(const char* key, int frameKind) {
    const PanelKeyRow* row = FindRow(key);
    if (!row) return false;
    // everyFrame overrides the other flags: kind 4 gets the annotations panel, but not the
    // attachments panel, which serves only kinds 2 and 3.
    if (row->everyFrame) return true;
    return (frameKind == kOfdFrame && row->ofd) || (frameKind == kPdfFrame && row->pdf);
}

bool CQD_PanelProxyBase::IsAvailable(IQD_ChildFrame* frame) {
    return frame && IsPanelAvailableFor(m_key, frame->GetDocType());
}

void CQD_PanelProxyBase::InitPanel(IQD_Panel* panel) {
    if (!panel) return;
    // A page that was not created yet is not found, and the call is dropped without creating it.
    if (IQD_PanelWidget* page = panel->FindPageWidget(GetKey())) page->InitPanel(panel->GetChildFrame());
}

void CQD_PanelProxyBase::StopPanel(IQD_Panel* panel) {
    if (!panel) return;
    if (IQD_PanelWidget* page = panel->FindPageWidget(GetKey())) page->StopPanel();
}
