// The about box: its fixed layout and its captions in the language of the start.
#include "ui/about_box.h"

#include "localization/string_table.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QString text(int n) { return QString::fromStdString(loc::GetStringUtf8(n)); }

constexpr const char* kVersion = "1.7";

} // namespace

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent), panel(new QFrame(this)), ProgramIcon(new QLabel(panel)), ProductName(new QLabel(panel)),
      Version(new QLabel(panel)), Comments(new QLabel(panel)), OKButton(new QPushButton(this)) {
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);

    ProgramIcon->setFixedSize(65, 57);
    ProgramIcon->setScaledContents(true);
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    ProgramIcon->setPixmap(icon.pixmap(65, 57));
    Comments->setWordWrap(true);
    OKButton->setDefault(true);

    // Laid out, not placed: enlarged fonts make the box grow instead of clipping its texts.
    auto* names = new QVBoxLayout;
    names->addWidget(ProductName);
    names->addWidget(Version);
    names->addStretch();
    auto* grid = new QGridLayout(panel);
    grid->addWidget(ProgramIcon, 0, 0, Qt::AlignTop);
    grid->addLayout(names, 0, 1);
    grid->addWidget(Comments, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    auto* button = new QHBoxLayout;
    button->addStretch();
    button->addWidget(OKButton);
    button->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(panel);
    layout->addLayout(button);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    setWindowTitle(text(36));
    ProductName->setText(text(1));
    Version->setText(text(37) + " " + kVersion);
    // A screen reader reads the description with the box's name; the version label takes no focus.
    setAccessibleDescription(ProductName->text() + ", " + Version->text());
    OKButton->setText(text(7));

    panel->setMinimumWidth(265);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

AboutBox::~AboutBox() {}
