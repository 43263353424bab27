// One entry of a file dialog's filter list for a kind of file that a
// file-type controller handles: wildcard patterns ("*.ofd", or several
// separated by single blanks) and the dialog texts in English and Chinese.
// The controller that makes its items owns them and hands out pointers.
#pragma once

#include <QString>
#include <QStringList>

struct FileFilterItem {
    FileFilterItem(const QString& patternsText, const QString& english, const QString& chinese)
        : patterns(patternsText), englishText(english), chineseText(chinese) {}

    // The patterns one by one.
    QStringList PatternList() const { return patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

    QString patterns;     // "*.bmp *.jpg"
    QString englishText;  // "OFD Files(*.ofd)"
    QString chineseText;  // "OFD文档(*.ofd)": what the open dialog lists
};
