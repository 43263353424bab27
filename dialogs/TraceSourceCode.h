// The trace-source code: 32 characters "0" and "1" naming a city and one of
// its counties out of a fixed table. The first 16 characters are the
// city's index in base 2, the last 16 the county's, each padded on the
// left with "0". Widget-free; any thread.
#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

namespace TraceSource {

// The cities in table order ("南昌", "景德镇", "九江").
QStringList Cities();
// The counties of a city index, in table order; empty outside the table.
QStringList Counties(int city);

// The code of a city and county index (each written in base 2 and padded
// to 16 digits); indexes are not checked against the table.
QString BuildCode(int city, int county);

// The value of one half of a code: each of its GB18030 bytes counts as its
// decimal digit (0 for a byte that is no digit) times 2 to the power of its
// place from the right, summed into 16 bits that wrap on overflow, so that
// "0" and "1" read as base 2 and an empty text as 0.
uint16_t PartValue(const QString& part);

struct Region {
    QString city;    // empty when the city value is outside the table
    QString county;  // empty when the county value is outside the city's list
};
// The region a code names: the city from its first 16 characters, the
// county from everything after them. Nothing outside the table is read.
Region Decode(const QString& code);

}  // namespace TraceSource
