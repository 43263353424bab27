// Writes a brand-new package from documents made through NewDocument.
//
// Each document gets its own folder "Doc_N" (N counts the documents made by
// this creator, so inserting before another never reuses a folder) and one
// DocBody in OFD.xml in document order. The documents live in the registry
// from NewDocument until Close, which unregisters them: pointers to them are
// invalid afterwards.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofd/package/ICreator.h"

namespace XK {

class CSaveContext;

class CWriteCreator final : public IWriteCreator {
public:
    CWriteCreator();
    // Runs Close when it was not run.
    ~CWriteCreator() override;
    CWriteCreator(const CWriteCreator&) = delete;
    CWriteCreator& operator=(const CWriteCreator&) = delete;

    // kCreatorFailed without an output. The selection and the encrypter of
    // the options are not applied.
    int Start(IFileStream* output, const SaveOptions& options) override;
    // kCreatorFailed before Start, without documents, or when OFD.xml cannot
    // be written.
    int Continue() override;
    int Close() override;
    CDocument* NewDocument(int index) override;

    int GetDocumentCount() const { return static_cast<int>(m_keys.size()); }

private:
    void UnregisterDocuments();

    std::vector<std::string> m_keys;
    int m_documentsMade = 0;
    CStreamRef m_output;
    std::unique_ptr<CSaveContext> m_context;
    SaveOptions m_options;
    bool m_continueFailed = false;
};

CWriteCreator* CreateWriteCreator();

}  // namespace XK
