// A file-type controller: the module of one document kind (OFD, PDF, OPG,
// multi-document) owns one, registers it with the application object and
// so opens the files, devices and byte buffers of its kind into document
// windows and saves the active document into its kind.
//
// GUI thread only. The application keeps a registered controller without
// owning it; its module deletes it.
#pragma once

#include <QString>

struct FileFilterItem;
class IQD_Base_Document;
class QIODevice;

class IQD_FileTypeControl {
public:
    // The number of filter items and the item at an index (owned by the
    // controller; null for an index out of range where the kind says so).
    virtual int GetFilterCount() = 0;
    virtual FileFilterItem* GetFilterInfo(int index) = 0;
    // Whether the controller claims the file at path by its suffix; the
    // kinds that have more to say (a package of several documents) set
    // isPackage.
    virtual bool GetFilterForFile(const QString& path, bool& isPackage) = 0;
    // Opens a document from bytes in memory into a new window titled title.
    virtual bool OpenFromMemory(const char* data, qint64 size, const QString& title) = 0;
    // Opens the file at path, or the device when one is given, into a new
    // window; false, with nothing left open, on failure.
    virtual bool OpenDocument(const QString& path, QIODevice* device = nullptr) = 0;
    // Whether document can be saved into a file of this suffix by this kind.
    virtual bool CanSaveAs(const QString& suffix, IQD_Base_Document* document) = 0;
    // Saves the application's active document to path.
    virtual bool SaveAs(const QString& path) = 0;
    virtual bool IsOwnSuffix(const QString& suffix) = 0;
    virtual ~IQD_FileTypeControl() = default;
};
