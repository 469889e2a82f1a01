// Logic that includes a window: the check refuses it, though marketdata may use itself.
#include "marketdata/windows/FrmQuotes.h"
#include "marketdata/QuoteStore.h"
