// The module "OFD_Stamp": at start it files the stamp tool and one stamp
// handler per subtype ("Stamp", then the tool, then "PreSign",
// "DocNumStamp", "DateStamp", "SignStamp", "SignAdjust"), installs the
// stamp service in the OFD provider and empties the folder of generated
// stamp pictures ("tempstamp" of the data folder: its regular files go,
// links are removed and never followed, sub-folders stay). The provider
// and the handler manager own the tool and handlers; the module owns the
// service. Its command set "OFD_Stamp" runs the stamp commands: 10520 (the
// stamp library), 11083 (document-number stamp), 11084 (date stamp) and
// 11086 (the pre-sign stamps) arm the stamp tool with the chosen or made
// picture and its subtype, or, accepted with "应用签名", hand the picture
// to the signature-image service; 11085 arms the service's chosen picture
// as a "SignStamp" and reports false. Without a signature-image service in
// the provider those routes do nothing. The commands are enabled for an
// active OFD document that allows annotating and editing. GUI thread only.
#pragma once

#include <memory>

#include <QString>

#include "annot/special/stamp/StampUiSeams.h"
#include "app/IQD_Instance.h"

class CQD_StampToolHandler;
class CQD_Stamp_Interface;
class IQD_App;

class CQD_Stamp_Instance : public IQD_Instance {
public:
    explicit CQD_Stamp_Instance(IQD_App* app);
    ~CQD_Stamp_Instance() override;
    CQD_Stamp_Instance(const CQD_Stamp_Instance&) = delete;
    CQD_Stamp_Instance& operator=(const CQD_Stamp_Instance&) = delete;

    QString GetName() override { return QStringLiteral("OFD_Stamp"); }

    CQD_StampToolHandler* GetStampTool() const { return m_tool; }
    CQD_Stamp_Interface* GetService() const { return m_service.get(); }
    // The dialogs' messages, questions, file chooser, clock and modal run,
    // and the stamp folders (tests replace them).
    StampUiSeams& Seams() { return m_seams; }
    StampFolders& Folders() { return m_folders; }

private:
    IQD_App* m_app;
    CQD_StampToolHandler* m_tool = nullptr;
    std::unique_ptr<CQD_Stamp_Interface> m_service;
    StampUiSeams m_seams;
    StampFolders m_folders;
};

// The command set's callbacks: true when the command's dialog was
// accepted; the same enabled rule for every command; never checked.
bool ExecuteStampCommand(IQD_App* app, int id);
bool IsStampCommandEnabled(IQD_App* app);
bool IsStampCommandChecked(IQD_App* app, int id);

// Removes the folder's regular files and links (a link itself, never its
// target); sub-folders and what cannot be removed stay.
void EmptyStampFolder(const QString& folder);
// "tempstamp" of the data folder.
QString TempStampFolder();
