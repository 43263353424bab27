#include "app/CQD_PanelMgr.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/IQD_PanelProxy.h"
#include "docview/IQD_ChildFrame.h"

namespace {

constexpr int kPdfFrame = 3;
constexpr int kOpgFrame = 5;

// The pages the document's structure shows, refreshed when the document
// is reloaded or replaced.
const char* const kStructurePages[] = {"SemanticTreePanel", "OutlinePanel", "BookmarkPanel",
                                       "LayerPanel",        "AnnotsPanel",  "SignaturePanel"};

}  // namespace

// ---- CQD_Panel ---------------------------------------------------------------

CQD_Panel::CQD_Panel(CQD_PanelMgr* manager, IQD_ChildFrame* frame, const std::vector<PanelButtonDesc>& buttons,
                     QWidget* parent)
    : IQD_Panel(parent), m_manager(manager), m_frame(frame) {
    setObjectName(QStringLiteral("CQD_Panel"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_buttonBar = new QWidget(this);
    m_buttonBar->setObjectName(QStringLiteral("PanelButtonBar"));
    m_buttonBar->setFixedWidth(kButtonBarWidth);
    auto* barLayout = new QVBoxLayout(m_buttonBar);
    barLayout->setContentsMargins(2, 4, 2, 4);
    barLayout->setSpacing(2);
    for (const PanelButtonDesc& desc : buttons) {
        auto* button = new QToolButton(m_buttonBar);
        button->setObjectName(desc.key);
        button->setIcon(QIcon(desc.icon));
        button->setText(desc.title);
        button->setToolTip(desc.tooltip.isEmpty() ? desc.title : desc.tooltip);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFixedSize(kButtonBarWidth - 4, kButtonBarWidth - 4);
        const QString key = desc.key;
        connect(button, &QToolButton::clicked, this, [this, key] { OnButtonClicked(key); });
        barLayout->addWidget(button);
        m_buttons.emplace_back(desc.key, button);
    }
    barLayout->addStretch(1);
    layout->addWidget(m_buttonBar);

    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("PanelPageArea"));
    auto* areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(0);
    m_title = new QLabel(m_area);
    m_title->setObjectName(QStringLiteral("PanelTitle"));
    m_title->setContentsMargins(6, 4, 6, 4);
    m_stack = new QStackedWidget(m_area);
    areaLayout->addWidget(m_title);
    areaLayout->addWidget(m_stack, 1);
    layout->addWidget(m_area, 1);
    m_area->hide();
}

IQD_PanelWidget* CQD_Panel::FindPageWidget(const QString& key) {
    const auto it = m_pages.find(key);
    return it == m_pages.end() ? nullptr : it->second;
}

QStringList CQD_Panel::ButtonKeys() const {
    QStringList keys;
    for (const auto& [key, button] : m_buttons) keys.append(key);
    return keys;
}

QToolButton* CQD_Panel::Button(const QString& key) const {
    for (const auto& [buttonKey, button] : m_buttons)
        if (buttonKey == key) return button;
    return nullptr;
}

QString CQD_Panel::TitleText() const { return m_title->text(); }

void CQD_Panel::OnButtonClicked(const QString& key) {
    if (m_expanded && key == m_currentKey)
        ClosePage();
    else
        ShowPage(key);
}

void CQD_Panel::ShowPage(const QString& requested) {
    QString key = requested;
    if (key.isEmpty()) key = m_currentKey;
    if (key.isEmpty() && !m_buttons.empty()) key = m_buttons.front().first;
    if (key.isEmpty()) return;
    IQD_PanelWidget* page = FindPageWidget(key);
    if (!page) {
        page = m_manager ? m_manager->CreatePageWidget(this, key) : nullptr;
        if (!page) {
            // No page for the key: the button stays as it was.
            if (QToolButton* button = Button(key)) button->setChecked(m_expanded && m_currentKey == key);
            return;
        }
        m_stack->addWidget(page);
        m_pages[key] = page;
    }
    m_stack->setCurrentWidget(page);
    IQD_PanelProxy* proxy = page->GetProxy();
    if (proxy) proxy->InitPanel(this);
    m_area->show();
    m_title->setText(proxy ? proxy->GetTitle() : QString());
    setVisible(true);
    m_currentKey = key;
    m_expanded = true;
    for (const auto& [buttonKey, button] : m_buttons) button->setChecked(buttonKey == key);
    emit OnPanelOpen();
}

void CQD_Panel::ClosePage() {
    m_area->hide();
    m_expanded = false;
    for (const auto& [key, button] : m_buttons) button->setChecked(false);
    emit OnPanelClose();
}

// ---- CQD_PanelMgr ------------------------------------------------------------

CQD_PanelMgr::CQD_PanelMgr(IQD_App* app, std::vector<PanelButtonDesc> buttons)
    : m_app(app), m_buttons(std::move(buttons)) {
    std::stable_sort(m_buttons.begin(), m_buttons.end(),
                     [](const PanelButtonDesc& a, const PanelButtonDesc& b) { return a.index < b.index; });
}

CQD_PanelMgr::~CQD_PanelMgr() {
    while (!m_entries.empty()) Forget(m_entries.begin()->first, false);
}

void CQD_PanelMgr::RegisterPanelProxyFactory(const QString& key, PanelProxyFactory factory) {
    if (!key.isEmpty() && factory) m_factories[key] = std::move(factory);
}

std::vector<PanelButtonDesc> CQD_PanelMgr::ButtonsFor(int frameKind) const {
    std::vector<PanelButtonDesc> buttons;
    for (const PanelButtonDesc& desc : m_buttons) {
        if (frameKind == kPdfFrame && !desc.both) continue;
        if (frameKind == kOpgFrame && desc.key != QLatin1String("SignaturePanel")) continue;
        // A page nobody can make yet gets no button.
        if (!m_factories.count(desc.key)) continue;
        buttons.push_back(desc);
    }
    return buttons;
}

IQD_Panel* CQD_PanelMgr::CreatePanel(IQD_ChildFrame* frame) {
    if (!frame || !frame->HasSidePanels()) return nullptr;
    if (CQD_Panel* existing = FindPanel(frame)) return existing;
    auto* panel = new CQD_Panel(this, frame, ButtonsFor(frame->GetDocType()));
    Entry& entry = m_entries[frame];
    entry.panel = panel;
    // A container that goes without DestroyPanel takes its proxies along.
    entry.destroyed = QObject::connect(panel, &QObject::destroyed, [this, frame] { Forget(frame, false); });
    return panel;
}

CQD_Panel* CQD_PanelMgr::FindPanel(IQD_ChildFrame* frame) const {
    const auto it = m_entries.find(frame);
    return it == m_entries.end() ? nullptr : it->second.panel.data();
}

std::vector<IQD_PanelProxy*> CQD_PanelMgr::Proxies(IQD_ChildFrame* frame) const {
    const auto it = m_entries.find(frame);
    return it == m_entries.end() ? std::vector<IQD_PanelProxy*>{} : it->second.proxies;
}

CQD_PanelMgr::Entry* CQD_PanelMgr::FindEntry(const IQD_Panel* panel) {
    for (auto& [frame, entry] : m_entries)
        if (entry.panel && entry.panel.data() == panel) return &entry;
    return nullptr;
}

void CQD_PanelMgr::SetPanelVisible(IQD_ChildFrame* frame, bool visible) {
    if (CQD_Panel* panel = FindPanel(frame)) panel->setVisible(visible);
}

void CQD_PanelMgr::ShowPage(IQD_ChildFrame* frame, const QString& key) {
    if (CQD_Panel* panel = FindPanel(frame)) panel->ShowPage(key);
}

IQD_PanelWidget* CQD_PanelMgr::FindPageWidget(IQD_ChildFrame* frame, const QString& key) {
    CQD_Panel* panel = FindPanel(frame);
    return panel ? panel->FindPageWidget(key) : nullptr;
}

IQD_PanelWidget* CQD_PanelMgr::CreatePageWidget(IQD_Panel* panel, const QString& key) {
    Entry* entry = FindEntry(panel);
    if (!entry) return nullptr;
    IQD_PanelProxy* proxy = nullptr;
    for (IQD_PanelProxy* made : entry->proxies)
        if (made->GetKey() == key) proxy = made;
    if (!proxy) {
        const auto factory = m_factories.find(key);
        if (factory == m_factories.end()) return nullptr;
        proxy = factory->second(m_app);
        if (!proxy) return nullptr;
        entry->proxies.push_back(proxy);
        if (IQD_ChildFrame* frame = panel->GetChildFrame()) proxy->SetDocument(frame->GetDocument());
    }
    return proxy->CreateWidget(panel);
}

void CQD_PanelMgr::Forget(IQD_ChildFrame* frame, bool stopPages) {
    const auto it = m_entries.find(frame);
    if (it == m_entries.end()) return;
    Entry entry = std::move(it->second);
    m_entries.erase(it);
    QObject::disconnect(entry.destroyed);
    if (stopPages && entry.panel)
        for (IQD_PanelProxy* proxy : entry.proxies) proxy->StopPanel(entry.panel.data());
    for (IQD_PanelProxy* proxy : entry.proxies) delete proxy;
}

void CQD_PanelMgr::DestroyPanel(IQD_ChildFrame* frame) { Forget(frame, true); }

void CQD_PanelMgr::SetPanelDocument(IQD_ChildFrame* frame, IQD_Base_Document* document) {
    for (IQD_PanelProxy* proxy : Proxies(frame)) proxy->SetDocument(document);
}

void CQD_PanelMgr::UpdatePanels(IQD_ChildFrame* frame, IQD_Base_Document* document) {
    CQD_Panel* panel = FindPanel(frame);
    if (!panel) return;
    for (const char* key : kStructurePages)
        if (IQD_PanelWidget* page = panel->FindPageWidget(QLatin1String(key))) page->UpdatePanel(document);
}

void CQD_PanelMgr::NotifyPagesChanged(IQD_ChildFrame* frame, int kind, int index, int count) {
    if (IQD_PanelWidget* page = FindPageWidget(frame, QStringLiteral("ThumbnailPanel")))
        page->OnPagesChanged(kind, index, count);
}
