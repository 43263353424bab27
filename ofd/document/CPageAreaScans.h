// Background scans that report the Area of every page of a package.
//
// A scan reads, for every page path in order, only the first 4096 bytes of
// the page's content part through a package archive of its own: one that
// shares the document's open zip when the scan is given it, else one whose
// zip index is read on the scan's thread (parts looked up as
// CPackageArchive looks them up, letter case folded when the exact name is
// missing). It cuts out the
// Area element, completes it from the document PageArea and hands it to the
// callback on a worker thread. The scan keeps no reference to the document:
// it works on the page list it shares (which nobody changes), a copy of
// the PageArea and its own stream reference.
//
// Threads. Each scan is a joinable std::thread with a stop flag, entered in a
// library-wide list. A CPageAreaScans (one per document) stops and joins the
// scans it started when it is destroyed, so no callback runs after its
// document is gone; StopAllPageAreaScans does the same for every scan, and
// DestroyLibrary calls it before libxml2 is torn down. A stop called from a
// scan's own callback cannot join that thread: the scan is then only told to
// stop, makes no further call, frees its job and ends by itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofd/document/ReadPageList.h"
#include "ofd/document/getPageAreadata.h"
#include "ofd/package/IFileStream.h"
#include "ofd/page/CPageArea.h"

namespace XK {

class CPackageArchive;

class CPageAreaScans {
public:
    CPageAreaScans() = default;
    ~CPageAreaScans() { StopAll(); }
    CPageAreaScans(const CPageAreaScans&) = delete;
    CPageAreaScans& operator=(const CPageAreaScans&) = delete;

    // Starts a scan of the package held by stream over the pages.
    // callback is required (destroyed on every failure). With a stream that
    // is no zip package (no end record) the stream's reference is released
    // and the result is false; a null stream or callback gives false, leaving
    // the stream to the caller; so does a stopped library. On success the
    // scan owns the stream reference and the callback; a package whose index
    // then fails to read reports no page. With share (an open archive of the
    // same package, not deciphering) the scan reads through that archive's
    // zip, sharing its index, instead of reading the stream's own.
    bool Start(IFileStream* stream, std::unique_ptr<getPageAreadata> callback,
               std::shared_ptr<const CReadPageList> pages, const CPageArea& documentArea,
               std::wstring filePath = {}, CPackageArchive* share = nullptr);
    // Stops and joins every scan started here.
    void StopAll();
};

// Stops and joins every running scan of the process.
void StopAllPageAreaScans();

// The number of scans entered in the list and not yet finished.
size_t GetRunningPageAreaScanCount();

}  // namespace XK
