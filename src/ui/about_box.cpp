// The about box: its fixed layout and its captions in the language of the start.
#include "ui/about_box.h"

#include "localization/string_table.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

QString text(int n) { return QString::fromStdString(loc::GetStringUtf8(n)); }

// The build's version, the one --version prints.
constexpr const char* kVersion = VOKALA_VERSION;

} // namespace

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent), panel(new QFrame(this)), ProgramIcon(new QLabel(panel)), ProductName(new QLabel(panel)),
      Version(new QLabel(panel)), Comments(new QLabel(panel)), OKButton(new QPushButton(this)) {
    setFixedSize(298, 213);
    panel->setGeometry(8, 8, 281, 161);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);

    ProgramIcon->setGeometry(8, 8, 65, 57);
    ProgramIcon->setScaledContents(true);
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    ProgramIcon->setPixmap(icon.pixmap(65, 57));

    ProductName->move(88, 16);
    Version->move(88, 40);
    Comments->setGeometry(8, 104, 265, 49);
    Comments->setWordWrap(true);

    OKButton->setGeometry(111, 180, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    setWindowTitle(text(36));
    ProductName->setText(text(1));
    ProductName->adjustSize();
    Version->setText(text(37) + " " + kVersion);
    Version->adjustSize();
    // A screen reader reads the description with the box's name; the version label takes no focus.
    setAccessibleDescription(ProductName->text() + ", " + Version->text());
    OKButton->setText(text(7));

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

AboutBox::~AboutBox() {}
