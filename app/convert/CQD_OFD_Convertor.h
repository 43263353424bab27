// The converter of the module "OFD_Convertor": dispatches a source file by
// its suffix (case-insensitive) to the image route (ImageToOfd), the text
// route (TextToOfd) or the PDF and CEB route (the library's conversions
// of types 0 and 2), and makes the blank document of command 10803.
//
// Each conversion has its own options record and writes its package beside
// the target, renaming it only when whole and not cancelled, so a failed
// or cancelled conversion leaves no file and one that was there stays. The
// reason of the last failure is kept for the caller's message (the thread
// that converts asks it right after Convert).
#pragma once

#include <QByteArray>
#include <QString>

#include "docview/IQD_OFD_Convertor.h"

class IQD_App;

class CQD_OFD_Convertor : public IQD_OFD_Convertor {
public:
    explicit CQD_OFD_Convertor(IQD_App* app);

    bool CreateBlankDocument(IQD_App* app) override;
    bool Convert(const QString& source, const QString& target, IQD_UIProgress* progress, bool showProgress) override;

    // The text conversion's face (GetDefaultFontFamily when empty) and the
    // screen's logical DPI the measuring font is made for.
    void SetTextFont(const QString& family) { m_family = family; }
    QString TextFont() const;
    void SetScreenDpi(int dpi) { m_dpi = dpi; }

    QString GetLastError() override { return m_lastError; }

    // The bytes of a blank A4 document (one page, PhysicalBox and CropBox
    // 210 x 297 mm, document dates set); empty when it cannot be written.
    static QByteArray BlankDocumentBytes();

private:
    bool ConvertPdfOrCeb(const QString& source, const QString& target, int type, IQD_UIProgress* progress,
                         bool showProgress);

    IQD_App* m_app;
    QString m_family;
    int m_dpi;
    QString m_lastError;
};
