# cmake -DACTION=start|stop -DWINE=<wine64> -DWINESERVER=<wineserver> -P wine_server.cmake
# Starts the persistent Wine server for $ENV{WINEPREFIX} and brings the prefix
# up, or stops the server. Every descriptor of the server and of the warm-up
# points at /dev/null: a server left holding a test's output pipe makes the
# test runner wait for it, and a cold prefix costs each test seconds.
set(quiet INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
if(ACTION STREQUAL "start")
  file(MAKE_DIRECTORY $ENV{WINEPREFIX})
  execute_process(COMMAND ${WINESERVER} -p ${quiet} RESULT_VARIABLE result)
  if(NOT result MATCHES "^[02]$")  # 2: a server for this prefix is running already
    message(FATAL_ERROR "wineserver -p failed: ${result}")
  endif()
  execute_process(COMMAND ${WINE} wineboot -i ${quiet} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "wineboot -i failed: ${result}")
  endif()
elseif(ACTION STREQUAL "stop")
  execute_process(COMMAND ${WINESERVER} -k ${quiet})  # no server left is fine
else()
  message(FATAL_ERROR "ACTION must be start or stop")
endif()
