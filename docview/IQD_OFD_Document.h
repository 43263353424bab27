// An open OFD document of the application: what the tools, panels and
// modules ask of it beyond IQD_Base_Document (the model and its parser, the
// page-area records of the background scan, the checks made on open, the
// window's annotation selection and current annotation, the seal placed but
// not yet signed, repaints of a part of the view). CQD_OFD_Document
// implements it; modules outside docview/ reach an OFD document only
// through it. GUI thread only.
#pragma once

#include <map>
#include <string>

#include <QPoint>
#include <QRect>
#include <QString>

#include "docview/IQD_Base_Document.h"
#include "ofd/package/IFileStream.h"

class IQD_Annot;
class IQD_PageObject;

namespace XK {
class CDocument;
class CParser;
}  // namespace XK

// The Area of one page as the page-area scan reported it: the page's
// rotation and its visible box in millimetres.
struct OFDPageArea {
    int rotation = 0;
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

class IQD_OFD_Document : public IQD_Base_Document {
public:
    // The document model; null before a successful open.
    virtual XK::CDocument* GetSdkDocument() = 0;
    // The scan's record of the page; null until the scan reported it (and
    // always for packages the scan cannot read).
    virtual const OFDPageArea* GetPageArea(int pageIndex) = 0;
    // The number of records so far, so that a view can lay out again as
    // they arrive; whether the scan has ended.
    virtual int GetPageAreaRecordCount() = 0;
    virtual bool IsPageAreaScanDone() = 0;
    // Drops every record and stops the scan: after pages were inserted,
    // deleted or moved, the scan's page positions name other pages.
    virtual void ClearPageAreas() = 0;
    // The parts whose OFD namespace is missing or wrong, by UTF-8 part name;
    // true when there are none.
    virtual bool CheckNamespaces(std::map<std::string, QString>& faults) = 0;
    // The package's DocType is "OFD-A" (any case).
    virtual bool IsOfdA() = 0;
    // The document's extensions ask for it to be destroyed after reading;
    // only recorded.
    virtual bool IsDestroyAfterReading() = 0;

    // The defaults below answer as a document without a file would.
    // The package with its unsaved changes saved into a new private
    // temporary folder as "temp.ofd" (an envelope's inner package, plain);
    // empty when it cannot be written, and for Encryptions.xml packages,
    // whose protection the copy would otherwise have to drop.
    virtual QString SaveCopyToTempFile() { return QString(); }
    // Lets go of the document's file before it is replaced. The package
    // goes on reading what it opened until OpenStream.
    virtual void CloseStream() {}
    // Opens the file at path again: with flag 1 it only becomes the
    // package's source (the same bytes); with 0 it replaced the document's
    // file, and the package is read again from it while the documents
    // already loaded stay, then the view is refreshed. False when the file
    // does not open, and for an envelope with flag 0 (its inner package is
    // not read again).
    virtual bool OpenStream(const QString& /*path*/, int /*flag*/) { return false; }
    // Writes a copy of the package whose XML parts all carry the OFD
    // namespace to target (through a temporary package in the data folder,
    // removed afterwards); false when nothing could be repaired or written.
    virtual bool RepairNamespacesInto(const QString& /*target*/) { return false; }
    // The package's parser; null before a package is open.
    virtual XK::CParser* GetParser() { return nullptr; }
    // The package with its unsaved changes in memory, plain (an envelope's
    // inner package, an Encryptions.xml package deciphered); empty when it
    // cannot be written or the package's protection refuses a decrypted copy.
    virtual XK::CStreamRef SaveCopyToMemory() { return {}; }

    // Repaints the pages inside a device rectangle of the view only.
    virtual void UpdateViewRect(const QRect& /*rect*/) {}
    // Where the document's view last opened its context menu (device
    // pixels of the display view); (0, 0) without a view.
    virtual QPoint GetContextMenuPoint() { return {}; }

    // The window's annotation selection and its current annotation: kept,
    // not owned (the page views own the annotations and take them out
    // before they go). A selected annotation is told so (SetSelected); the
    // window's annotation list is told of the selection.
    virtual IQD_Annot* GetCurrentAnnot() const { return nullptr; }
    virtual void SetCurrentAnnot(IQD_Annot* /*annot*/) {}
    virtual void AddSelectedAnnot(IQD_Annot* /*annot*/) {}
    virtual void RemoveSelectedAnnot(IQD_Annot* /*annot*/) {}
    virtual void ClearAnnotSelection() {}
    virtual int GetSelectedAnnotCount() const { return 0; }
    // Null outside 0 .. GetSelectedAnnotCount() - 1.
    virtual IQD_Annot* GetSelectedAnnot(int /*index*/) const { return nullptr; }

    // The window's page-object selection and its current page object, kept
    // as the annotation selection is (the page views own the wrappers and
    // take them out before they go). Adding marks the object selected and
    // appends it when absent; clearing also forgets the current object.
    virtual IQD_PageObject* GetCurrentPageObject() const { return nullptr; }
    virtual void SetCurrentPageObject(IQD_PageObject* /*object*/) {}
    virtual void AddSelectedPageObject(IQD_PageObject* /*object*/) {}
    virtual void RemoveSelectedPageObject(IQD_PageObject* /*object*/) {}
    virtual void ClearPageObjectSelection() {}
    virtual int GetSelectedPageObjectCount() const { return 0; }
    // Null outside 0 .. GetSelectedPageObjectCount() - 1.
    virtual IQD_PageObject* GetSelectedPageObject(int /*index*/) const { return nullptr; }

    // The seal placed on a page but not signed yet (a "SignAdjust"
    // annotation), for the seal module: whether there is one, and its
    // annotation; kept, not owned.
    virtual void SetHasUnlockedSeal(bool /*has*/) {}
    virtual bool HasUnlockedSeal() const { return false; }
    virtual void SetUnlockedSeal(IQD_Annot* /*annot*/) {}
    virtual IQD_Annot* GetUnlockedSeal() const { return nullptr; }
};
