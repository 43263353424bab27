/*
 * Turns element names of the semantic tree into display titles. Both constructors end in Load,
 * which reads a two-level XML buffer into a map of maps, by industry and then by name; the lookups
 * go to a single industry in it. A few titles carry two forms, and for those the active document
 * is asked again at every lookup, so the same name can give another title after a window switch.
 */
#include "panels/semantic/CQD_STConfig.h"

#include <QFile>
#include <QStringList>

#include "app/IQD_App.h"
#include "ofd/document/CDocInfo.h"
#include "ofd/document/CDocument.h"
#include "ofd/package/XmlLayer.h"
#include "panels/PanelDocument.h"

namespace {

constexpr char kConfigResource[] = ":/res/semantis_config.xml";
const QString kInvoiceIndustry = QStringLiteral("e-invoice");

QString Attribute(XK::XmlNodePtr node, const char* name) {
    std::wstring value;
    XK::XmlGetAttribute(node, name, value);
    return QString::fromStdWString(value);
}

// The goods-line names whose title holds the ordinary and the toll form.
bool IsTwoFormName(const QString& name) {
    static const QStringList kNames{"AttributeID", "Specification", "MeasurementDimension", "Price",
                                    "PriceAmount", "Quantity",      "BaseQuantity"};
    return kNames.contains(name);
}

}  // namespace

CQD_STConfig::CQD_STConfig(IQD_App* app) : m_app(app) {
    // A resource that is absent or cannot be opened leaves the map empty, and GetTitle then hands
    // every name back unchanged.
    QFile file(QString::fromLatin1(kConfigResource));
    if (file.exists() && file.open(QIODevice::ReadOnly)) Load(file.readAll());
}

CQD_STConfig::CQD_STConfig(IQD_App* app, const QByteArray& xml) : m_app(app) { Load(xml); }

void CQD_STConfig::Load(const QByteArray& xml) {
    XK::XmlDocumentPtr document(XK::XmlParseMemory(xml.constData(), static_cast<size_t>(xml.size())));
    XK::XmlNodePtr root = XK::XmlGetRootElement(document.get());
    if (!root) return;
    // Element names are ignored here, only depth and the "name" attribute count. A repeated item
    // name keeps its last title; a repeated industry replaces the earlier one whole, without
    // merging.
    XK::ForEachChildElement(root, [&](XK::XmlNodePtr industry, const std::string&) {
        std::map<QString, QString> items;
        XK::ForEachChildElement(industry, [&](XK::XmlNodePtr item, const std::string&) {
            items[Attribute(item, "name")] = Attribute(item, "title");
        });
        m_keywords[Attribute(industry, "name")] = std::move(items);
    });
}

bool CQD_STConfig::HasTitle(const QString& name) const {
    const auto industry = m_keywords.find(kInvoiceIndustry);
    return industry != m_keywords.end() && industry->second.count(name) != 0;
}

int CQD_STConfig::GetItemCount() const {
    const auto industry = m_keywords.find(kInvoiceIndustry);
    return industry == m_keywords.end() ? 0 : static_cast<int>(industry->second.size());
}

QString CQD_STConfig::GetTitle(const QString& name) const {
    const auto industry = m_keywords.find(kInvoiceIndustry);
    if (industry == m_keywords.end()) return name;
    const auto item = industry->second.find(name);
    if (item == industry->second.end()) return name;
    const QString& title = item->second;
    // Other names keep a title with "/" uncut.
    if (!IsTwoFormName(name)) return title;
    // A two-form title without "/" is its own answer for both forms.
    const int slash = title.indexOf(QLatin1Char('/'));
    if (slash < 0) return title;
    // Only the first "/" splits: in "单价/通行日期起" it is at 2, so left(2) gives "单价" and mid(3)
    // "通行日期起".
    return IsOrdinaryInvoice() ? title.left(slash) : title.mid(slash + 1);
}

bool CQD_STConfig::IsOrdinaryInvoice() const {
    XK::CDocument* model = PanelSdkDocument(m_app ? m_app->GetActiveDocument() : nullptr);
    XK::CDocInfo* info = model ? model->GetDocInfo(false) : nullptr;
    if (!info) return true;
    for (int i = 0; i < info->GetCustomDataCount(); ++i) {
        std::wstring name;
        std::wstring value;
        // An entry that cannot be read is passed over; it does not end the search.
        if (!info->GetCustomData(i, name, value) || name != L"模板编号") continue;
        return value == L"增值税电子普通发票";
    }
    return true;
}
