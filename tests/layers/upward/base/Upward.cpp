// A base source that reaches up into the shell: the check refuses it.
#include "base/Fine.h"
#include "platform/Basic.h"
#include "shell/MDIMain.h"
#include <QString>
