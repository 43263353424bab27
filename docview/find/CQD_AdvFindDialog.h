// The advanced find panel's dialog: where to search (the current document,
// or every document of a folder tree), the text and the two options, a
// start and a stop, the results grouped by document, and a click that
// shows a match. Its form is built in code with the object names of its
// design; slots connect by name. One per process, in the dock, kept until
// exit. The search runs on a CQD_FindThread; records of a search other
// than the current one (queued before a stop) are dropped on arrival.
//
// GUI thread only.
#pragma once

#include <memory>

#include <QDialog>
#include <QPointer>

#include "docview/find/AdvFindDataItem.h"

struct AdvSearchJob;
class CQD_FindThread;
class IQD_App;
class IQD_Base_Document;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpacerItem;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// Fills job with what a current-document search of document reads, on the
// GUI thread before the worker starts: the document's kind and path, and in
// place of its file the bytes of a document with unsaved changes or without
// a file (as it would be saved), of a protected OFD package (its plain copy
// in memory, with the unsaved changes: the worker neither prompts nor
// deciphers) and the password that unlocked a PDF. A null document gives
// kind 0, nothing to search.
void FillCurrentDocumentJob(IQD_Base_Document* document, AdvSearchJob& job);

class CQD_AdvFindDialog : public QDialog {
    Q_OBJECT

public:
    CQD_AdvFindDialog(IQD_App* app, QWidget* parent);
    ~CQD_AdvFindDialog() override;

    // Stops a running worker: the engines' stop flags set, the worker waited
    // for and deleted, the flags cleared.
    void StopSearch();
    void OnSearchFinished();
    void ToggleResultTree();
    void FreeResults();
    bool IsSearching() const;

    // The document events of both kinds.
    void OnDocumentOpened(IQD_Base_Document* document);
    void OnDocumentClosed(IQD_Base_Document* document);
    void OnDocumentActivated(IQD_Base_Document* document);
    void OnDocumentDeactivated(IQD_Base_Document* document);
    // A multi-document or OPG window became active.
    void Reset();

    int GetScope() const { return m_scope; }
    QString GetFolderPath() const { return m_folder; }
    int GetSerial() const { return m_serial; }

public slots:
    void on_comboBox_findtype_currentIndexChanged(int index);
    void on_lineEdit_findcontent_textChanged(const QString& text);
    void on_lineEdit_findcontent_returnPressed();
    void on_pushButton_find_clicked();
    void on_pushButton_findagain_clicked();
    void on_treeWidget_result_itemClicked(QTreeWidgetItem* item, int column);
    void on_AdvFindFilterMenuActionTriggered(QAction* action);
    // A record of the search numbered serial (null: a current document
    // without matches).
    void on_UpdateResultTree(AdvFindRecord record, int serial);

private:
    void BuildForm();
    void OnFolderChanged(int index);
    void SelectFirstScope();
    // Empties the count; a running search is stopped, and true when it
    // leaves results, which stay with the button back at "重新查找".
    bool StopKeepingResults();
    void ShowMatch(const AdvFindRecord& record, int matchIndex);
    // The opened-event rules, for the document or (activated) the window.
    void OnShown(IQD_Base_Document* document, bool byDocument);

    IQD_App* m_app;
    QStackedWidget* m_stack = nullptr;
    QComboBox* m_scopeBox = nullptr;
    QComboBox* m_folderBox = nullptr;
    QLineEdit* m_text = nullptr;
    QPushButton* m_filter = nullptr;
    QMenu* m_filterMenu = nullptr;
    QPushButton* m_find = nullptr;
    QLabel* m_scopeLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QLabel* m_countLabel = nullptr;
    QPushButton* m_findAgain = nullptr;
    QTreeWidget* m_tree = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QSpacerItem* m_spacer = nullptr;
    bool m_spacerInLayout = false;

    int m_scope = 0;
    QString m_folder;
    QString m_searchedPath;
    IQD_Base_Document* m_searchedDocument = nullptr;
    QString m_findText;
    bool m_browseGuard = false;
    std::unique_ptr<CQD_FindThread> m_worker;
    int m_serial = 0;
};
