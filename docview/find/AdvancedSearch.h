// The advanced search as the find worker runs it: every match of a text in
// one document, or in every OFD and PDF file of a folder tree. It never
// touches an open document: every file is opened here afresh (the current
// document is handed over by path, or as a copy of its bytes made on the
// GUI thread when it has unsaved changes or no file), nothing prompts and
// nothing is written. Files that do not open, need a password or are not
// of the engine's kind give nothing; symbolic links are never followed.
//
// Runs on the worker thread; the stop flag is read before every page and
// every folder entry, so a stop ends the search after the page in hand.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include <QByteArray>
#include <QString>

#include "docview/find/AdvFindDataItem.h"

struct AdvSearchJob {
    std::wstring text;
    uint32_t ofdFlags = 1;  // the engines' "AdvFindparam" words
    uint32_t pdfFlags = 1;
    // 1: the current document (kind 2 OFD, 3 PDF, path and maybe bytes);
    // 0: every file of the folder tree.
    int scope = 1;
    int kind = 2;
    QString path;
    QByteArray bytes;
    // The bytes that unlocked the current PDF document, when it needed one.
    std::string pdfPassword;
    QString folder;
};

using AdvFindSink = std::function<void(AdvFindRecord)>;

// The record of one OFD package (bytes when given, else the file at path);
// null when it does not open or has no match.
AdvFindRecord SearchOfdPackage(const QString& path, const QByteArray& bytes, const std::wstring& text,
                               uint32_t flags, const std::atomic<bool>& stop);
// The same for a PDF file; a file that needs a password gives nothing.
AdvFindRecord SearchPdfFile(const QString& path, const QByteArray& bytes, const std::wstring& text, uint32_t flags,
                            const std::atomic<bool>& stop, const std::string& password = {});
// Walks the folder tree in name order (case ignored, hidden entries left
// out, symbolic links skipped) and calls file for every regular file whose
// suffix is suffix (case ignored).
void WalkFolder(const QString& folder, const QString& suffix, const std::atomic<bool>& stop,
                const std::function<void(const QString&)>& file);
// The whole job: the OFD search, then the PDF one. The current document
// hands one record over, null when it has no match; a folder hands over
// the records with matches in the order found.
void RunAdvancedSearch(const AdvSearchJob& job, const std::atomic<bool>& stop, const AdvFindSink& sink);
