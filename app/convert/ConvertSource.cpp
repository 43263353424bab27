/*
 * Wraps the whole-file read for the image and text routes and turns each of its failures into a
 * message that begins with the path of the source.
 */
#include "app/convert/ConvertSource.h"

#include "app/helpers/FileHelpers.h"

bool ReadConversionSource(const QString& source, const QString& what, QByteArray& bytes, QString& error) {
    switch (ReadWholeFile(source, bytes)) {
        case WholeFileRead::kRead:
            return true;
        case WholeFileRead::kTooLarge:
            error = QStringLiteral("%1: larger than %2 this converter reads").arg(source, what);
            return false;
        case WholeFileRead::kUnreadable:
            break;
    }
    error = QStringLiteral("%1: cannot be read").arg(source);
    return false;
}
