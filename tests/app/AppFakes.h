// Test doubles of the application layer: modules, file-type controllers,
// documents, document windows and main frames that record what is asked
// of them, for the tests of the application object and of the modules
// that later lean on it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include "app/IQD_Instance.h"
#include "app/IQD_MainFrame.h"
#include "app/IQD_RegistryManager.h"
#include "docview/FileFilterItem.h"
#include "docview/IQD_Base_Document.h"
#include "docview/IQD_ChildFrame.h"
#include "docview/IQD_FileTypeControl.h"

namespace apptest {

// A shared record of events in the order they happened ("make A",
// "ready A", ...).
using EventLog = std::vector<std::string>;

inline std::string Utf8(const QString& text) { return text.toStdString(); }

// A module that logs its construction, notifications and release. onMade
// runs at the end of its constructor (to look up other modules there).
class FakeInstance : public IQD_Instance {
public:
    FakeInstance(QString name, EventLog* log, std::function<void(FakeInstance&)> onMade = {})
        : m_name(std::move(name)), m_log(log) {
        Record("make");
        if (onMade) onMade(*this);
    }
    ~FakeInstance() override { Record("delete"); }

    QString GetName() override { return m_name; }
    void OnAppReady() override {
        ++readyCount;
        Record("ready");
    }
    void OnAppClosing() override { Record("closing"); }
    void Release() override {
        Record("release");
        delete this;
    }

    int readyCount = 0;
    void* found = nullptr;  // what onMade looked up, for the test to read

private:
    void Record(const char* what) {
        if (m_log) m_log->push_back(std::string(what) + " " + Utf8(m_name));
    }
    QString m_name;
    EventLog* m_log;
};

// A document with plain fields; SetModified counts.
class FakeDocument : public IQD_Base_Document {
public:
    explicit FakeDocument(IQD_App* app = nullptr, int docType = 2) : m_app(app), m_docType(docType) {}

    IQD_App* GetApp() override { return m_app; }
    QString GetFilePath() override { return filePath; }
    void SetFilePath(const QString& path) override { filePath = path; }
    bool IsOfdDocument() override { return m_docType == 2; }
    int GetDocType() override { return m_docType; }
    QString GetSourceFileName() override { return sourcePath; }
    bool Save(QString& chosenPath) override {
        chosenPath = filePath;
        return false;
    }
    bool SaveAs(const QString&) override { return false; }
    bool SaveToBuffer(QByteArray& buffer) override {
        buffer.append(bytes);
        return true;
    }
    void SetModified(bool value) override {
        modified = value;
        ++setModifiedCalls;
    }
    bool IsModified() override { return modified; }
    void ClearModified() override { modified = false; }
    bool IsUntitled() override { return sourcePath.isEmpty(); }
    int GetPageCount() override { return pageCount; }
    void RefreshPages() override {}
    void RestrictPermissions(uint32_t bits) override { permissions &= ~bits; }
    uint32_t GetPermissions() override { return permissions; }
    bool HasPermission(uint32_t bits) override { return (permissions & bits) != 0; }
    int GetPrintCopies() override { return -1; }
    bool IsContentChanged() override { return contentChanged; }
    void SetContentChanged(bool changed) override { contentChanged = changed; }
    void UpdateView(bool) override { ++updateViewCalls; }
    IQD_PageView* GetCurrentPageView() override { return nullptr; }
    IQD_PageView* GetPageView(int) override { return nullptr; }

    QString filePath;
    QString sourcePath;
    QByteArray bytes;
    bool modified = false;
    bool contentChanged = false;
    int setModifiedCalls = 0;
    int updateViewCalls = 0;
    int pageCount = 1;
    uint32_t permissions = 0xFFFFFFFFu;

private:
    IQD_App* m_app;
    int m_docType;
};

// A document window over a document.
class FakeChildFrame : public IQD_ChildFrame {
public:
    explicit FakeChildFrame(IQD_Base_Document* document) : m_document(document) {}
    QWidget* GetWidget() override { return nullptr; }
    int GetDocType() override { return m_document ? m_document->GetDocType() : 0; }
    IQD_Base_Document* GetDocument() override { return m_document; }

private:
    IQD_Base_Document* m_document;
};

// A main frame with an active window (or none) that counts the calls the
// application forwards to it.
class FakeMainFrame : public IQD_MainFrame {
public:
    IQD_ChildFrame* GetActiveChildFrame() override { return active; }
    int GetChildFrameCount() override { return active ? 1 : 0; }
    IQD_ChildFrame* GetChildFrame(int index) override { return index == 0 ? active : nullptr; }
    bool OpenDocument(const QString& path) override {
        opened.append(path);
        return true;
    }
    void EnterFullScreen() override { calls.append("EnterFullScreen"); }
    void ExitFullScreen() override { calls.append("ExitFullScreen"); }
    void MinimizeRibbon() override { calls.append("MinimizeRibbon"); }
    void CheckNameSpace() override { calls.append("CheckNameSpace"); }
    void SetTextColor(const QColor&) override { calls.append("SetTextColor"); }
    void SetOverlayWidget(QWidget*) override { calls.append("SetOverlayWidget"); }
    void OpenPendingDocuments() override { calls.append("OpenPendingDocuments"); }

    IQD_ChildFrame* active = nullptr;
    QStringList opened;
    QStringList calls;
};

// A file-type controller over fixed filter items: it claims the paths whose
// suffix one of its patterns names and records what it is asked to open.
class FakeFileTypeControl : public IQD_FileTypeControl {
public:
    struct Item {
        QString patterns, english, chinese;
    };
    explicit FakeFileTypeControl(const std::vector<Item>& items) {
        for (const Item& item : items)
            m_items.push_back(std::make_unique<FileFilterItem>(item.patterns, item.english, item.chinese));
    }

    int GetFilterCount() override { return static_cast<int>(m_items.size()); }
    FileFilterItem* GetFilterInfo(int index) override {
        return index >= 0 && index < GetFilterCount() ? m_items[static_cast<size_t>(index)].get() : nullptr;
    }
    bool GetFilterForFile(const QString& path, bool&) override {
        const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        if (dot < 0) return false;
        const QString probe = QStringLiteral("*") + path.mid(dot).toLower();
        for (const auto& item : m_items)
            if (item->PatternList().contains(probe, Qt::CaseInsensitive)) return true;
        return false;
    }
    bool OpenFromMemory(const char* data, qint64 size, const QString& title) override {
        memoryOpens.push_back({QByteArray(data, static_cast<qsizetype>(size)), title});
        return openResult;
    }
    bool OpenDocument(const QString& path, QIODevice*) override {
        fileOpens.append(path);
        return openResult;
    }
    bool CanSaveAs(const QString&, IQD_Base_Document*) override { return false; }
    bool SaveAs(const QString&) override { return false; }
    bool IsOwnSuffix(const QString&) override { return false; }

    struct MemoryOpen {
        QByteArray bytes;
        QString title;
    };
    std::vector<MemoryOpen> memoryOpens;
    QStringList fileOpens;
    bool openResult = true;

private:
    std::vector<std::unique_ptr<FileFilterItem>> m_items;
};

// A settings store in memory: the same paths as the real one, without a
// file behind it (for tests that write many entries).
class MemoryRegistry : public IQD_RegistryManager {
public:
    QVariant Value(const QString& key, const QVariant& defaultValue, const QString& group) override {
        return values.value(Path(key, group), defaultValue);
    }
    void SetValue(const QString& key, const QVariant& value, const QString& group) override {
        values.insert(Path(key, group), value);
    }
    bool Contains(const QString& key, const QString& group) override { return values.contains(Path(key, group)); }
    void Remove(const QString& key, const QString& group) override {
        const QString path = Path(key, group);
        if (path.isEmpty()) return;
        values.remove(path);
        const QString prefix = path + QLatin1Char('/');
        for (auto it = values.begin(); it != values.end();)
            it = it.key().startsWith(prefix) ? values.erase(it) : std::next(it);
    }
    QStringList StringList(const QString& key, const QString& group) override {
        return values.value(Path(key, group)).toStringList();
    }
    QStringList ChildKeys(const QString& group) override {
        QStringList keys;
        const QString prefix = group.isEmpty() ? QString() : group + QLatin1Char('/');
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (!it.key().startsWith(prefix)) continue;
            const QString rest = it.key().mid(prefix.size());
            if (!rest.contains(QLatin1Char('/'))) keys.append(rest);
        }
        return keys;
    }

    QMap<QString, QVariant> values;

private:
    static QString Path(const QString& key, const QString& group) {
        return group.isEmpty() ? key : group + QLatin1Char('/') + key;
    }
};

}  // namespace apptest
