// The semantic configuration: the keyword map of the e-invoice vocabulary
// (":/res/semantis_config.xml": industry -> element name -> Chinese title),
// read once when the configuration is made, and the display titles the
// semantic tree and its export take from it.
//
// Titles of the goods-line names that differ between an ordinary invoice
// and a toll invoice hold both forms ("单价/通行日期起"); GetTitle gives the
// one for the active document. One configuration belongs to each semantic
// tree. GUI thread only.
#pragma once

#include <map>

#include <QString>

class IQD_App;

class CQD_STConfig {
public:
    explicit CQD_STConfig(IQD_App* app);
    // The map from an XML buffer of the same form (for a resource that is
    // not the program's); a buffer that does not parse leaves it empty.
    CQD_STConfig(IQD_App* app, const QByteArray& xml);
    virtual ~CQD_STConfig() = default;

    // The title of an element name, looked up in the industry "e-invoice";
    // the name itself when it has none. Callers compare the answer with the
    // name, never test it for emptiness.
    QString GetTitle(const QString& name) const;
    // Whether the active document is an ordinary VAT e-invoice: its
    // document information's first custom data "模板编号" is
    // "增值税电子普通发票"; true without a document, information or entry.
    bool IsOrdinaryInvoice() const;
    // Whether the industry "e-invoice" has an entry of that name.
    bool HasTitle(const QString& name) const;
    int GetItemCount() const;

private:
    void Load(const QByteArray& xml);

    IQD_App* m_app;
    std::map<QString, std::map<QString, QString>> m_keywords;
};
