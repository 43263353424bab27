/*
 * Turns a document's permission flags into a bit mask and checks its validity period against
 * today. A missing document or Permissions part leaves the defaults of the result, which grant
 * everything.
 */
#include "app/helpers/DocumentPermissions.h"

#include <string>
#include <utility>

#include <QDate>
#include <QDateTime>

#include "app/helpers/AppLog.h"
#include "ofd/document/CDocument.h"
#include "ofd/document/CPermissions.h"

namespace {

// A date of a validity period: "yyyy-MM-dd" or an ISO date and time.
QDate ParsePeriodDate(const QString& text) {
    // When neither form parses, the invalid date is returned, and the caller has to test for it.
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid()) date = QDateTime::fromString(text, Qt::ISODate).date();
    return date;
}

}  // namespace

QString OutsideValidPeriodText() { return QStringLiteral("文档不在有效期内，无法打开。"); }

DocumentPermissions ReadDocumentPermissions(XK::CDocument* document) {
    DocumentPermissions result;
    XK::CPermissions permissions;
    if (!document || !document->GetPermissions(permissions)) return result;
    // Built from zero rather than from the default mask, so once the part exists a bit is set only
    // by its own flag.
    uint32_t bits = 0;
    if (permissions.GetPrintable()) bits |= kPermissionPrint;
    if (permissions.GetEdit()) bits |= kPermissionEdit;
    if (permissions.GetExport()) bits |= kPermissionExport;
    if (permissions.GetAnnot()) bits |= kPermissionAnnot;
    if (permissions.GetSignature()) bits |= kPermissionSign;
    if (permissions.GetWatermark()) bits |= kPermissionWatermark;
    if (permissions.GetPrintScreen()) bits |= kPermissionPrintScreen;
    result.bits = bits;
    // Every negative count becomes -1, so callers need to test for one value only; 0 stays 0 and
    // is not unlimited.
    result.printCopies = permissions.GetCopies() < 0 ? -1 : permissions.GetCopies();

    // This is the system's date; SetAppClock does not change it.
    const QDate today = QDate::currentDate();
    const std::pair<std::wstring, bool> bounds[] = {{permissions.GetStartDate(), true},
                                                    {permissions.GetEndDate(), false}};
    for (const auto& [text, isStart] : bounds) {
        if (text.empty()) continue;
        const QDate date = ParsePeriodDate(QString::fromStdWString(text));
        if (!date.isValid()) {
            WriteLog(QStringLiteral("validity period date not understood, ignored: %1").arg(QString::fromStdWString(text)),
                     QStringLiteral("OFD"));
            continue;
        }
        // Both bounds are inclusive: a period that starts or ends today is still valid. Either
        // bound alone can put the document outside.
        if (isStart ? today < date : today > date) result.outsidePeriod = true;
    }
    return result;
}
