// What a print job reports while it runs: a sheet done, and the end of the
// job (finished, failed or cancelled). The engine does not know who
// listens; the progress dialog implements it. Both calls come from the
// thread that runs the job. The base does nothing.
#pragma once

class CQD_PrintProgressEvent {
public:
    virtual ~CQD_PrintProgressEvent() = default;
    // The sheet with 0-based number index of total has been handled.
    virtual void SetProgress(int /*index*/, int /*total*/) {}
    virtual void EndPrint() {}
};
