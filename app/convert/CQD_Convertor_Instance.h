// The conversion module "OFD_Convertor", made at start-up after the text
// selection and before OPG. It owns the converter (CQD_OFD_Convertor),
// which it registers with the OFD provider, and the file-type controller
// of images, text and CEB files, which it registers with the application
// so that the open dialog offers those files and opening one converts it.
// Its command set "OFD_Convertor" runs ConvertorCommand: 10401 the blank
// document, 10402 the batch dialog (CSelectFileDialog); always enabled,
// never checked. The application's 10803 reaches the converter through the
// provider.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "app/IQD_Instance.h"
#include "app/ui/UiCommandSet.h"

class CQD_Convertor_FileTypeControl;
class CQD_OFD_Convertor;
class CSelectFileDialog;
class IQD_App;

enum ConvertorCommandId {
    kCmdConvertBlankDocument = 10401,
    kCmdConvertBatch = 10402,
};

class CQD_Convertor_Instance : public IQD_Instance {
public:
    explicit CQD_Convertor_Instance(IQD_App* app);
    ~CQD_Convertor_Instance() override;
    CQD_Convertor_Instance(const CQD_Convertor_Instance&) = delete;
    CQD_Convertor_Instance& operator=(const CQD_Convertor_Instance&) = delete;

    QString GetName() override { return QStringLiteral("OFD_Convertor"); }

    CQD_OFD_Convertor* GetConvertor() { return m_convertor.get(); }
    CQD_Convertor_FileTypeControl* GetFileTypeControl() { return m_control.get(); }

    // Called with the batch dialog once it is built, before it runs; the
    // hook may drive it (tests). Without a hook the dialog runs modally.
    using DialogHook = std::function<void(CSelectFileDialog& dialog)>;
    void SetDialogHook(DialogHook hook) { m_dialogHook = std::move(hook); }
    void RunBatchDialog();
    // Run when the module goes (the composition root takes back the
    // application's runner of 10803 there).
    void SetReleaseHook(std::function<void()> hook) { m_releaseHook = std::move(hook); }

    // The module of the application; null without one.
    static CQD_Convertor_Instance* Get(IQD_App* app);

private:
    IQD_App* m_app;
    std::unique_ptr<CQD_OFD_Convertor> m_convertor;
    std::unique_ptr<CQD_Convertor_FileTypeControl> m_control;
    DialogHook m_dialogHook;
    std::function<void()> m_releaseHook;
};

// The module's command function: 10401 and 10402 as above, any other id
// nothing; true in every case.
bool ConvertorCommand(IQD_App* app, int command);
// The set of "OFD_Convertor".
UiCommandSet ConvertorCommandSet();
// The application's 10803: the provider's converter's CreateBlankDocument.
void RunBlankDocumentCommand(IQD_App* app);
