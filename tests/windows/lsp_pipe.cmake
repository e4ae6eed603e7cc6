# cmake -DWINE=<wine> -DDRIVER=<chantab_lsp_pipe.exe> -DWINDOWS_PROGRAM=<chantab-inspect.exe>
#       -DWORK_DIR=<folder> -P lsp_pipe.cmake
#
# The Windows language server through real pipes: chantab_lsp_pipe, under
# Wine, sends it an editor's session from initialize to exit and splits its
# output into frames; this script checks the replies. The JSON sent is laid
# out with CR LF between its tokens: in text mode each would reach the
# server as LF, and each LF the server writes would leave it as CR LF, and
# either breaks a Content-Length.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/frames")
file(REAL_PATH "${WORK_DIR}" WORK_DIR)

# Appends a framed message to `input`, with the header lines of ARGN first;
# "~" in the body stands for CR LF. A function: a macro would read the
# body's backslashes again.
set(input "")
function(send body)
  string(REPLACE "~" "\r\n" message "${body}")
  string(LENGTH "${message}" length)  # in bytes
  set(input "${input}${ARGN}Content-Length: ${length}\r\n\r\n${message}" PARENT_SCOPE)
endfunction()

set(uri "file:///C:/line-ups/broken.txt")
send([=[{~"jsonrpc": "2.0",~"id": 1,~"method": "initialize",~"params": {"processId": null, "rootUri": null, "capabilities": {}}~}]=])
send([=[{"jsonrpc": "2.0", "method": "initialized", "params": {}}~]=])
# A CR LF document, a name beyond ASCII (escaped and as it is), and a token
# that is no integer.
set(text [=[NAME = Caf\u00e9 Rivière\r\n113000, 6900, 64\r\n121000, 6900 6875\r\n]=])
send("{~\"jsonrpc\": \"2.0\", \"method\": \"textDocument/didOpen\",~\"params\": {\"textDocument\": {~\"uri\": \"${uri}\", \"languageId\": \"chantab\", \"version\": 1,~\"text\": \"${text}\"}}}"
  "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n")
send("{\"jsonrpc\": \"2.0\", \"id\": 2, \"method\": \"textDocument/hover\",~\"params\": {\"textDocument\": {\"uri\": \"${uri}\"}, \"position\": {\"line\": 1, \"character\": 2}}}")
send([=[{"jsonrpc": "2.0", "id": 3, "method": "shutdown"}]=])
send([=[{"jsonrpc": "2.0", "method": "exit"}]=])
file(WRITE "${WORK_DIR}/input.bin" "${input}")

string(REPLACE "/" "\\" program "Z:${WINDOWS_PROGRAM}")
string(REPLACE "/" "\\" input_file "Z:${WORK_DIR}/input.bin")
string(REPLACE "/" "\\" frames "Z:${WORK_DIR}/frames")
execute_process(COMMAND "${WINE}" "${DRIVER}" "${program}" "${input_file}" "${frames}"
  INPUT_FILE /dev/null ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)

set(problems "")
if(NOT status STREQUAL "0")
  list(APPEND problems "status ${status} (0 after shutdown and exit)")
endif()
if(NOT errors STREQUAL "")
  list(APPEND problems "standard error: ${errors}")
endif()

# The replies by id, and the diagnostics published.
set(index 1)
while(EXISTS "${WORK_DIR}/frames/${index}.json")
  file(READ "${WORK_DIR}/frames/${index}.json" body)
  string(JSON id ERROR_VARIABLE no_id GET "${body}" id)
  string(JSON method ERROR_VARIABLE no_method GET "${body}" method)
  string(JSON error ERROR_VARIABLE no_error GET "${body}" error)
  if(NOT no_error)
    list(APPEND problems "frame ${index} is an error: ${error}")
  elseif(NOT no_id AND id MATCHES "^[123]$")
    set(reply_${id} "${body}")
  elseif(NOT no_method AND method STREQUAL "textDocument/publishDiagnostics")
    set(published "${body}")
  endif()
  math(EXPR index "${index} + 1")
endwhile()

# Checks that member PATH... of JSON has the value `expected`.
function(expect json expected)
  string(JSON value ERROR_VARIABLE missing GET "${json}" ${ARGN})
  if(missing OR NOT value STREQUAL expected)
    list(JOIN ARGN "." path)
    set(problems ${problems} "${path} is '${value}', expected '${expected}'" PARENT_SCOPE)
  endif()
endfunction()

if(NOT DEFINED reply_1)
  list(APPEND problems "no reply to initialize")
else()
  string(JSON sync ERROR_VARIABLE no_sync GET "${reply_1}" result capabilities textDocumentSync)
  if(no_sync)
    list(APPEND problems "initialize: no textDocumentSync: ${reply_1}")
  endif()
  string(JSON encoding ERROR_VARIABLE no_encoding GET "${reply_1}" result capabilities
    positionEncoding)
  if(NOT no_encoding AND NOT encoding STREQUAL "utf-16")
    list(APPEND problems "initialize: position encoding ${encoding}, not UTF-16 by default")
  endif()
endif()

if(NOT DEFINED published)
  list(APPEND problems "no diagnostics published")
else()
  expect("${published}" "${uri}" params uri)
  string(JSON count ERROR_VARIABLE no_list LENGTH "${published}" params diagnostics)
  if(no_list OR NOT count EQUAL 1)
    list(APPEND problems "not one diagnostic: ${published}")
  endif()
  expect("${published}" "\"6900 6875\" is not an integer (conversion error)"
    params diagnostics 0 message)
  expect("${published}" 1 params diagnostics 0 severity)
  expect("${published}" 2 params diagnostics 0 range start line)
  expect("${published}" 8 params diagnostics 0 range start character)
  expect("${published}" 2 params diagnostics 0 range end line)
  expect("${published}" 17 params diagnostics 0 range end character)
endif()

if(NOT DEFINED reply_2)
  list(APPEND problems "no reply to hover")
else()
  string(JSON contents ERROR_VARIABLE no_contents GET "${reply_2}" result contents)
  if(no_contents OR NOT contents MATCHES "113000")
    list(APPEND problems "hover on 113000: ${reply_2}")
  endif()
endif()

if(NOT DEFINED reply_3)
  list(APPEND problems "no reply to shutdown")
else()
  string(JSON type ERROR_VARIABLE no_result TYPE "${reply_3}" result)
  if(no_result OR NOT type STREQUAL "NULL")
    list(APPEND problems "shutdown: result is not null: ${reply_3}")
  endif()
endif()

if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "${text}")
endif()
