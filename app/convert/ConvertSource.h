// The source file of a conversion into OFD, read whole for the image and
// text routes.
#pragma once

#include <QByteArray>
#include <QString>

// The bytes of source; false with the reason, naming the file, when it
// cannot be read or is larger than one part the library reads into memory
// ("larger than <what> this converter reads", what being "an image" or "a
// text").
bool ReadConversionSource(const QString& source, const QString& what, QByteArray& bytes, QString& error);
