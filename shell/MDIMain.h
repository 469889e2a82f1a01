#pragma once

#include <QMainWindow>

class QLabel;
class QMdiArea;

namespace zentor {

class Program;

// The main frame window: a multiple-document area with the program's caption and icon.
class MDIMain : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIMain(Program& program, QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return mdiArea_; }

private:
    Program& program_;
    QMdiArea* mdiArea_;
};

}  // namespace zentor
