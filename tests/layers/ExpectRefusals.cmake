# Runs the layer check over the small tree in upward/ and expects it to fail with exactly the
# three faults planted there: an include from the base up into the shell, logic that includes a
# window, and a folder without a layer.
execute_process(COMMAND ${CMAKE_COMMAND} -DZENTOR_SOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/upward
                        -P ${ZENTOR_CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree that breaks the layers:\n${all}")
endif()
foreach(expected
    "base/Upward.cpp includes \"shell/MDIMain.h\": base/ may not use shell/"
    "marketdata/Logic.cpp includes \"marketdata/windows/FrmQuotes.h\": only windows include windows"
    "extra/ holds sources but has no layer"
    "3 fault\\(s\\) against the layers")
  if(NOT all MATCHES "${expected}")
    message(FATAL_ERROR "missing: ${expected}\n${all}")
  endif()
endforeach()
