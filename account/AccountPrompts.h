#pragma once

#include <QString>
#include <QStringList>

namespace zentor {

// The icon of a message for the trader.
enum class MsgIcon { None, Critical, Exclamation, Information, Question };

// The message boxes of the account windows and their logic. The main window answers them with the
// program's boxes; tests record what was asked and answer from a script, so nothing blocks.
class AccountPrompts {
public:
    virtual ~AccountPrompts() = default;
    // A message with an OK button; an empty title means the program's default title.
    virtual void MsgBox(const QString& text, MsgIcon icon, const QString& title) = 0;
    // The custom message box (question icon, modal, no "Don't ask me again" box): the 1-based
    // number of the button pressed, 0 when it was closed another way.
    virtual int MsgCstm(const QString& text, const QString& title, const QStringList& buttons,
                        int defaultButton) = 0;
};

// Opens documents and starts programs. Tests give a recorder, so nothing is ever run by them.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Opens a document with the desktop's viewer for its type.
    virtual bool OpenDocument(const QString& path) = 0;
    // Starts a program without waiting for it and without arguments.
    virtual bool StartProgram(const QString& path) = 0;
};

}  // namespace zentor
