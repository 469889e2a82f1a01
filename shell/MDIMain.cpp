#include "shell/MDIMain.h"

#include "shell/WindowHelpers.h"
#include "shell/program/Program.h"

#include <QLabel>
#include <QMdiArea>

namespace zentor {

MDIMain::MDIMain(Program& program, QWidget* parent)
    : QMainWindow(parent), program_(program), mdiArea_(new QMdiArea(this)) {
    setObjectName(QStringLiteral("MDIMain"));
    mdiArea_->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(mdiArea_);
    setWindowTitle(program_.appCaption());

    // The image array `imgIcon` keeps the product icon at 16, 32 and 48 pixels for the windows and
    // the tray that take their pictures from the main window.
    for (int i = 0; i < 3; ++i) {
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("imgIcon"));
        image->setProperty("index", i);
        image->hide();
    }
    QString name = objectName();
    MdlWhiteLable::LoadFormPictures(name);
    resize(1280, 800);
}

}  // namespace zentor
