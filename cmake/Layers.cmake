# The layers as drawn in docs/architecture.md: which folder's sources may include which folders'
# headers. A folder always uses itself; the platform's C and C++ libraries and Qt are not listed.
# cmake/CheckLayers.cmake holds every source to this table (the LayerIncludes test); a new
# top-level folder needs a line here and a row in the architecture document's folder map.
set(ZENTOR_LAYER_UNITS
  platform components/services components/requests components/controls base settings_store
  marketdata account trademanager orders tradewindow chart strategies tavo marketwatch monitors
  movers stockfilter program shell webview tools/marketsim tools/runhome tools/demo)

set(_components components/services components/requests components/controls)
set(_below_subsystems platform ${_components} base)
set(ZENTOR_USES_platform "")
set(ZENTOR_USES_components/services platform)
set(ZENTOR_USES_components/requests platform components/services)
set(ZENTOR_USES_components/controls platform components/services)
set(ZENTOR_USES_base platform)
set(ZENTOR_USES_settings_store ${_below_subsystems})
set(ZENTOR_USES_marketdata ${_below_subsystems} settings_store)
set(ZENTOR_USES_account ${_below_subsystems} settings_store marketdata)
# The trade manager is below the order pipeline: it orders through OrderPort, which the pipeline
# implements, and the pipeline folds every fill into its entries.
set(ZENTOR_USES_trademanager ${_below_subsystems} settings_store marketdata)
# The broker web login starts the web-view host and speaks its protocol.
set(ZENTOR_USES_orders ${_below_subsystems} settings_store marketdata trademanager webview)
set(ZENTOR_USES_tradewindow ${_below_subsystems} settings_store marketdata trademanager orders)
set(ZENTOR_USES_chart ${_below_subsystems} settings_store marketdata trademanager)
set(ZENTOR_USES_strategies ${_below_subsystems} settings_store marketdata trademanager orders chart)
set(ZENTOR_USES_tavo ${_below_subsystems} settings_store marketdata trademanager)
set(ZENTOR_USES_marketwatch ${_below_subsystems} settings_store marketdata trademanager chart)
set(ZENTOR_USES_monitors ${_below_subsystems} settings_store marketdata chart marketwatch)
set(ZENTOR_USES_movers ${_below_subsystems} settings_store marketdata monitors)
set(ZENTOR_USES_stockfilter ${_below_subsystems} settings_store marketdata monitors)
set(ZENTOR_USES_program ${_below_subsystems} settings_store marketdata account trademanager orders
    tradewindow chart strategies tavo marketwatch monitors movers stockfilter)
set(ZENTOR_USES_shell ${ZENTOR_USES_program} program)
set(ZENTOR_USES_webview ${_below_subsystems})
# The simulator stands in for the vendor's and the broker's servers: none of the workstation's code.
set(ZENTOR_USES_tools/marketsim "")
set(ZENTOR_USES_tools/runhome ${_below_subsystems} settings_store)
set(ZENTOR_USES_tools/demo ${ZENTOR_USES_shell} shell)
