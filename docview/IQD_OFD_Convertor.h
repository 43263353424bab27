// The converter into OFD that the conversion module "OFD_Convertor"
// registers with the OFD provider (IQD_OFD_Provider::SetConvertor): it
// turns raster images, plain text, PDF and CEB files into OFD packages and
// opens a blank one-page document. The batch dialog's thread, the
// conversion file-type control and the application's command 10803 reach
// it through IQD_OFD_Provider::GetConvertor.
//
// CreateBlankDocument runs on the GUI thread. Convert runs on its caller's
// thread; with showProgress false it calls nothing on the progress window
// but IsCanceled, so a worker may pass the GUI thread's window. One
// conversion runs at a time.
#pragma once

#include <QString>

class IQD_App;
class IQD_UIProgress;

class IQD_OFD_Convertor {
public:
    // A blank A4 page in a new document window titled "无标题.ofd"; true
    // when the window opened.
    virtual bool CreateBlankDocument(IQD_App* /*app*/) { return false; }
    // source converted into an OFD package at target, by the source's
    // suffix ("jpg", "jpeg", "png", "gif", "bmp", "tif", "tiff", "txt",
    // "pdf", "ceb", in any case). True only when the whole package was
    // written and the conversion was not cancelled; otherwise no file of
    // this conversion is left at target (one that was there stays). With
    // showProgress set and no window given, text, PDF and CEB conversions
    // show a progress window of their own.
    virtual bool Convert(const QString& /*source*/, const QString& /*target*/, IQD_UIProgress* /*progress*/,
                         bool /*showProgress*/) {
        return false;
    }
    virtual ~IQD_OFD_Convertor() = default;
    // Why the caller's last Convert answered false (for the batch's row
    // tips); empty after a success. Read on the thread that converted.
    virtual QString GetLastError() { return QString(); }
};
