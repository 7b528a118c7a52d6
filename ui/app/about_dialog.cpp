#include "app/about_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_icon.h"

namespace kv::ui {
namespace {

const QSize kTemplateSize(255, 101);

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("about_dialog");
    setWindowTitle(QString::fromUtf8("关于 VENTALIS"));
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(app_icon().pixmap(32, 32));
    auto* text = new QLabel(QString::fromUtf8("VENTALIS，1.0 版"), this);
    text->setObjectName("about_text");
    text->setTextFormat(Qt::PlainText);
    auto* ok = new QPushButton(QString::fromUtf8("确定"), this);
    ok->setObjectName("about_ok");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addSpacing(12);
    row->addWidget(text, 1);
    row->addWidget(ok, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    // The box is 170 x 62 dialog units of an 8-point dialog font; a wider font
    // (the CJK one here, or a higher dpi) widens it so no text is cut.
    setFixedSize(layout->sizeHint().expandedTo(kTemplateSize));
}

}  // namespace kv::ui
