/*
 * Translates between a pair of table indexes and their text of binary digits, and looks up the
 * names for them. BuildCode writes the two halves, Decode splits the text again and passes each
 * half through PartValue, and Cities and Counties supply the names. The table is constant after
 * its first use, and its order gives the codes their meaning.
 */
#include "dialogs/TraceSourceCode.h"

#include <vector>

#include <QCoreApplication>

#include "app/helpers/TextHelpers.h"

namespace TraceSource {

namespace {

// BuildCode pads to this width and Decode splits at it, so both must use the same value.
constexpr int kHalf = 16;

struct CityEntry {
    const char* city;
    QStringList counties;
};

// A place in this table is the number stored in a code: reordering or inserting entries changes
// what existing codes name. City names are kept untranslated here, and Cities translates them on
// each call.
const std::vector<CityEntry>& Table() {
    static const std::vector<CityEntry> table = {
        {QT_TRANSLATE_NOOP("CTraceSourceDlg", "南昌"),
         {QStringLiteral("东湖区"), QStringLiteral("西湖区"), QStringLiteral("青云谱区"), QStringLiteral("湾里区"),
          QStringLiteral("青山湖区"), QStringLiteral("新建区")}},
        {QT_TRANSLATE_NOOP("CTraceSourceDlg", "景德镇"),
         {QStringLiteral("昌江区"), QStringLiteral("珠山区"), QStringLiteral("浮梁县"), QStringLiteral("乐平市")}},
        {QT_TRANSLATE_NOOP("CTraceSourceDlg", "九江"),
         {QStringLiteral("濂溪区"), QStringLiteral("浔阳区"), QStringLiteral("柴桑区"), QStringLiteral("武宁县"),
          QStringLiteral("修水县"), QStringLiteral("永修县")}},
    };
    return table;
}

}  // namespace

QStringList Cities() {
    QStringList cities;
    for (const CityEntry& entry : Table()) cities.append(QCoreApplication::translate("CTraceSourceDlg", entry.city));
    return cities;
}

QStringList Counties(int city) {
    if (city < 0 || city >= static_cast<int>(Table().size())) return {};
    return Table()[static_cast<size_t>(city)].counties;
}

// For city 1 and county 2 this gives "0000000000000001" followed by "0000000000000010", which
// Decode reads back as "景德镇" and "浮梁县".
QString BuildCode(int city, int county) {
    return QString::fromUtf8(ToPaddedBinaryBytes(city, kHalf) + ToPaddedBinaryBytes(county, kHalf));
}

uint16_t PartValue(const QString& part) {
    // Horner's rule gives the same sum of digit x 2^(n-1-i) modulo 2^16.
    // The text counts by its GB18030 bytes, so a character outside ASCII
    // shifts by as many places as it has bytes.
    uint16_t value = 0;
    for (const char byte : QStringToAnsi(part)) {
        const uint16_t digit = (byte >= '0' && byte <= '9') ? static_cast<uint16_t>(byte - '0') : 0;
        // "0101" runs through 0, 1, 2 and 5. The cast drops the bits above 16, so in a longer text
        // the earliest digits fall out.
        value = static_cast<uint16_t>(value * 2u + digit);
    }
    return value;
}

Region Decode(const QString& code) {
    const uint16_t city = PartValue(code.left(kHalf));
    // A code of 16 characters or fewer has no county half; the empty text counts as 0 and so names
    // the city's first county.
    const uint16_t county = PartValue(code.size() > kHalf ? code.mid(kHalf) : QString());
    Region region;
    const QStringList cities = Cities();
    if (city >= cities.size()) return region;
    region.city = cities[city];
    const QStringList counties = Counties(city);
    if (county < counties.size()) region.county = counties[county];
    return region;
}

}  // namespace TraceSource
