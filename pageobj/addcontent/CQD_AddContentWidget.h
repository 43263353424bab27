// The dialog "添加内容" of the tool "AddContent" (a Designer form): the
// user picks an OFD or PDF file ("请选择文件", filter "文件 (*.ofd *pdf)")
// through the module's seams, sees its pages in the preview (the spin box
// from 1 to the page count, the count beside it), and chooses the mode:
// "原尺寸大小" (0, source size) or "适合内容框" (1, scale to box), told in
// "label_des". A file that does not open shows "所选文档无法打开，请检查",
// empties the path and leaves OK off until a file loads. OK with a PDF
// converts the chosen page first and stays open with the same message when
// that fails; the result is then that converted page (index 0). The
// documents opened stay open until the dialog goes. GUI thread only.
#pragma once

#include <memory>

#include <QDialog>

#include "ofd/pdfext/CFX_RectF.h"
#include "pageobj/PageObjectUiSeams.h"
#include "pageobj/addcontent/AddContentSource.h"

class CQD_POO_Preview;
class IQD_App;
class QButtonGroup;

namespace Ui {
class CQD_AddContentWidget;
}

namespace XK {
class CDocument;
}

class CQD_AddContentWidget : public QDialog {
    Q_OBJECT
public:
    CQD_AddContentWidget(IQD_App* app, QWidget* parent, PageObjectUiSeams seams,
                         AddContentSource::Converter converter = {});
    ~CQD_AddContentWidget() override;

    // The content box, page millimetres.
    void SetBox(float x, float y, float width, float height);
    // The source document (null when none was loaded or converted), its
    // page index and the mode.
    void GetResult(XK::CDocument*& document, int& pageIndex, int& mode) const;

    CQD_POO_Preview* Preview() const;
    const AddContentSource& Source() const { return *m_source; }

private slots:
    void on_pushButton_browser_clicked();
    void on_spinBox_valueChanged(int value);
    void on_radioButton_srcsize_clicked(bool checked);
    void on_radioButton_scale2box_clicked(bool checked);
    void on_pushButton_ok_clicked();
    void on_pushButton_cancel_clicked();

private:
    void LoadFile(const QString& path);

    std::unique_ptr<Ui::CQD_AddContentWidget> m_ui;
    IQD_App* m_app;
    PageObjectUiSeams m_seams;
    std::unique_ptr<AddContentSource> m_source;
    QButtonGroup* m_modes = nullptr;
    XK::CDocument* m_document = nullptr;
    int m_mode = 0;
    XK::CFX_RectF m_box;
};
