// The conversion module's file-type controller: images, plain text and CEB
// files. Its items join the open dialog's filters ("所有支持的文件(...)");
// opening such a file converts it into an OFD package beside the source
// ("name.ofd", or "name#.ofd", "name##.ofd", ... while that is taken, so
// no file is ever replaced) and opens the result through the main window.
// It opens nothing from memory and saves nothing.
//
// GUI thread only.
#pragma once

#include <memory>

#include "docview/FileFilterItem.h"
#include "docview/IQD_FileTypeControl.h"

class IQD_App;
class IQD_OFD_Convertor;

class CQD_Convertor_FileTypeControl final : public IQD_FileTypeControl {
public:
    CQD_Convertor_FileTypeControl(IQD_App* app, IQD_OFD_Convertor* convertor);
    ~CQD_Convertor_FileTypeControl() override;

    int GetFilterCount() override { return 3; }
    // Items 0 (images), 1 (text) and 2 (CEB); null for any other index.
    FileFilterItem* GetFilterInfo(int index) override;
    // Whether "*." + the path's last suffix (lower case) is part of an
    // item's pattern list; isPackage is not written.
    bool GetFilterForFile(const QString& path, bool& isPackage) override;
    bool OpenFromMemory(const char* /*data*/, qint64 /*size*/, const QString& /*title*/) override { return false; }
    bool OpenDocument(const QString& path, QIODevice* device = nullptr) override;
    bool CanSaveAs(const QString& /*suffix*/, IQD_Base_Document* /*document*/) override { return false; }
    bool SaveAs(const QString& /*path*/) override { return false; }
    bool IsOwnSuffix(const QString& /*suffix*/) override { return false; }

    // The target for source: its folder + its complete base name, with "#"
    // added while that + ".ofd" is taken, + ".ofd".
    static QString TargetFor(const QString& source);

private:
    IQD_App* m_app;
    IQD_OFD_Convertor* m_convertor;
    std::unique_ptr<FileFilterItem> m_items[3];
};
