// Saving a copy of an OFD package under a new name, as the command line's
// "/a" does: the source is opened, written through the read creator into a
// temporary file beside the target that replaces the target only when it is
// complete, and the copy is opened again and checked against the source.
#pragma once

#include <QString>

// Copies source to target. False, with the reason in error, when the source
// does not open or holds no readable document, the target is the source
// itself or anything but a regular file (a device, FIFO, folder or link is
// left as it was), the copy cannot be written, or the written copy does not open with
// the same documents and page counts (such a copy is removed). On failure
// before the copy was complete, an existing target is left as it was and a
// missing one is not created.
bool SavePackageCopy(const QString& source, const QString& target, QString& error);
