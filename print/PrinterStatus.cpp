/*
 * Turns a printer state and its reasons into one translated text. The state picks a starting text,
 * then each table row whose reason is present overwrites it, so row order is priority.
 */
#include "print/PrinterStatus.h"

#include <QCoreApplication>

namespace {

// Cuts at most one suffix: "media-jam-error" becomes "media-jam", and a reason without a suffix
// comes back unchanged.
QString Stem(const QString& reason) {
    for (const char* suffix : {"-report", "-warning", "-error"}) {
        const QLatin1String tail(suffix);
        if (reason.endsWith(tail)) return reason.left(reason.size() - tail.size());
    }
    return reason;
}

QString Tr(const char* text) { return QCoreApplication::translate("CQD_PrinterControl", text); }

struct ReasonRow {
    const char* reasons[2];
    const char* text;
};

// In the order they are tried; the last match wins.
const ReasonRow kRows[] = {
    {{"paused", nullptr}, "暂停"},
    {{"media-jam", nullptr}, "打印机卡纸"},
    {{"media-empty", "media-needed"}, "缺纸"},
    {{"toner-low", "marker-supply-low"}, "油墨不足"},
    {{"toner-empty", "marker-supply-empty"}, "墨盒用尽"},
    {{"door-open", "cover-open"}, "打印舱未关"},
    {{"offline", "timed-out"}, "脱机"},
    {{"output-area-full", nullptr}, "输出池已满"},
};

}  // namespace

QString PrinterStatusText(int state, const QStringList& reasons) {
    QStringList stems;
    for (const QString& reason : reasons) {
        const QString trimmed = reason.trimmed();
        if (!trimmed.isEmpty() && trimmed != QLatin1String("none")) stems.append(Stem(trimmed));
    }
    // States other than 4 and 5 keep this text.
    QString text = Tr("就绪");
    if (state == 4) text = Tr("打印中");
    if (state == 5) text = Tr("错误");
    for (const ReasonRow& row : kRows) {
        for (const char* reason : row.reasons) {
            if (reason && stems.contains(Stem(QLatin1String(reason)))) {
                text = Tr(row.text);
                // Leaves only the inner loop, so later rows can still win: "media-jam" with
                // "door-open" ends as "打印舱未关".
                break;
            }
        }
    }
    return text;
}
