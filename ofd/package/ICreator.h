// The creators that write OFD packages: the read creator saves a package
// opened by a parser, the write creator writes a new package from documents
// made through it.
//
// A caller runs Start, Continue and Close in this order on one creator, once
// each, on one thread, and destroys the creator afterwards; the documents
// must not change meanwhile. Each step answers a result code:
// kCreatorStarted (Start), kCreatorDone (Continue, Close) or kCreatorFailed.
// A caller that gets kCreatorFailed from any step discards the output.
#pragma once

#include "ofd/package/IFileStream.h"
#include "ofd/package/SaveOptions.h"

namespace XK {

class CDocument;

constexpr int kCreatorStarted = 1;
constexpr int kCreatorDone = 2;
constexpr int kCreatorFailed = 3;

class ICreator {
public:
    virtual ~ICreator() = default;
    // Binds the output (the creator keeps a reference of its own until
    // Close); kCreatorStarted or kCreatorFailed.
    virtual int Start(IFileStream* output, const SaveOptions& options) = 0;
    // Writes every part; kCreatorDone or kCreatorFailed. Before Start:
    // kCreatorFailed.
    virtual int Continue() = 0;
    // Commits the output and releases it. A second Close, or one after a
    // failed Start, does nothing and answers kCreatorDone.
    virtual int Close() = 0;
};

class IReadCreator : public ICreator {};

class IWriteCreator : public ICreator {
public:
    // A new document to fill before Continue, inserted before the index (a
    // negative index or one past the end appends); owned by the registry
    // until Close. Null when no key or document can be made.
    virtual CDocument* NewDocument(int index) = 0;
};

}  // namespace XK
