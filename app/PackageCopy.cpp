/*
 * Copies a package and accepts the copy only after reading it back. SavePackageCopy checks the
 * target before it opens anything, takes the source's page counts, saves, then parses the written
 * file anew and compares its counts. One seal proxy serves both parsers.
 */
#include "app/PackageCopy.h"

#include <memory>
#include <vector>

#include <QFile>
#include <QFileInfo>

#include "app/CQD_SealProxy.h"
#include "app/SafeFileWriter.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/CParser.h"
#include "ofd/package/SafeSave.h"
#include "ofd/package/SaveOptions.h"

namespace {

// The page count of every document of the package; false when one does not
// load.
bool ReadPageCounts(XK::CParser& parser, std::vector<int>& counts) {
    counts.clear();
    for (int i = 0; i < parser.GetDocumentCount(); ++i) {
        XK::CDocument* document = parser.GetDocument(XK::DocRef{i, -1});
        if (!document) return false;
        counts.push_back(document->GetPageCount());
    }
    // A package without documents fails here, so two empty lists can never pass as a matching
    // copy.
    return !counts.empty();
}

}  // namespace

bool SavePackageCopy(const QString& source, const QString& target, QString& error) {
    const QFileInfo sourceInfo(source);
    const QFileInfo targetInfo(target);
    if (target.isEmpty()) {
        error = QStringLiteral("no target file is given");
        return false;
    }
    // A device, FIFO or link at the target would be replaced by the copy
    // (or written through): only a regular file is.
    if (!IsReplaceableTarget(target, &error)) return false;
    // Canonical paths see through links and "..", so two spellings of one file compare equal. They
    // are empty for a missing file, hence both existence tests.
    if (targetInfo.exists() && sourceInfo.exists() &&
        sourceInfo.canonicalFilePath() == targetInfo.canonicalFilePath()) {
        error = QStringLiteral("%1: a copy cannot replace its own source").arg(target);
        return false;
    }

    // Declared first, so that it outlives the parsers that hold it.
    SealProxyPtr sealProxy(CreateSealProxy());
    std::unique_ptr<XK::CParser> parser(XK::CreateParser(source.toStdWString(), sealProxy.get()));
    std::vector<int> sourceCounts;
    if (!parser || !ReadPageCounts(*parser, sourceCounts)) {
        error = QStringLiteral("%1: not an OFD package that can be read").arg(source);
        return false;
    }
    std::string failedPart;
    if (!XK::SavePackageToFile(parser.get(), target.toStdWString(), XK::SaveOptions{}, 0, &failedPart)) {
        error = failedPart.empty()
                    ? QStringLiteral("%1: the copy could not be written").arg(target)
                    : QStringLiteral("%1: the copy could not be written: the part %2 of %3 could not be copied")
                          .arg(target, QString::fromStdString(failedPart), source);
        return false;
    }
    // The source is no longer needed, since its counts are kept in sourceCounts.
    parser.reset();

    std::unique_ptr<XK::CParser> copy(XK::CreateParser(target.toStdWString(), sealProxy.get()));
    std::vector<int> copyCounts;
    // The vectors must agree in length and order: counts {3, 5} reject a copy with {3} or {5, 3}.
    if (!copy || !ReadPageCounts(*copy, copyCounts) || copyCounts != sourceCounts) {
        // The parser goes before its file is removed.
        copy.reset();
        QFile::remove(target);
        error = QStringLiteral("%1: the written copy does not read back like its source").arg(target);
        return false;
    }
    return true;
}
