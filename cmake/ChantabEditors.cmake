# The files for editors and shells, installed where each looks for them, and
# the VS Code extension (.vsix) with the program for this build's platform,
# built offline by @vscode/vsce and esbuild from the checkout's node_modules
# (`npm ci`); without them, or without node, the .vsix is left out.
set(editors ${PROJECT_SOURCE_DIR}/editors)
set(completions ${PROJECT_SOURCE_DIR}/completions)

if(WIN32)
  # Beside the programs, for the editors of a Windows user to load.
  install(DIRECTORY ${editors}/vim ${editors}/emacs DESTINATION ${CHANTAB_INSTALL_BINDIR}/editors)
else()
  # Where Debian's packages of the shells and editors look.
  install(FILES ${completions}/bash/chantab ${completions}/bash/chantab-inspect
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  install(FILES ${completions}/zsh/_chantab ${completions}/zsh/_chantab-inspect
    DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
  install(FILES ${completions}/fish/chantab.fish ${completions}/fish/chantab-inspect.fish
    DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
  # Vim reads /usr/share/vim/vimfiles, Neovim /usr/share/nvim/site.
  foreach(site vim/vimfiles nvim/site)
    install(DIRECTORY ${editors}/vim/ftdetect ${editors}/vim/ftplugin ${editors}/vim/syntax
      DESTINATION ${CMAKE_INSTALL_DATADIR}/${site})
  endforeach()
  install(FILES ${editors}/vim/lua/chantab.lua DESTINATION ${CMAKE_INSTALL_DATADIR}/nvim/site/lua)
  install(FILES ${editors}/emacs/chantab-mode.el DESTINATION ${CMAKE_INSTALL_DATADIR}/emacs/site-lisp)
endif()

find_program(CHANTAB_NODE node)
set(node_modules ${PROJECT_SOURCE_DIR}/node_modules)
if(WIN32)
  set(vscode_platform win32-x64)
  set(vscode_server chantab-inspect.exe)
else()
  set(vscode_platform linux-x64)
  set(vscode_server chantab-inspect)
endif()
if(CHANTAB_NODE AND EXISTS ${node_modules}/@vscode/vsce/vsce AND EXISTS ${node_modules}/.bin/esbuild
   AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND TARGET chantab-inspect)
  set(stage ${CMAKE_BINARY_DIR}/vscode)
  set(CHANTAB_VSIX ${CMAKE_BINARY_DIR}/chantab-${vscode_platform}-${PROJECT_VERSION}.vsix)
  file(GLOB_RECURSE vscode_sources CONFIGURE_DEPENDS ${editors}/vscode/*)
  if(CMAKE_STRIP)
    set(strip_server ${CMAKE_STRIP} ${stage}/server/${vscode_server})
  else()
    set(strip_server ${CMAKE_COMMAND} -E true)
  endif()
  add_custom_command(OUTPUT ${CHANTAB_VSIX}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${editors}/vscode ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${stage}/LICENSE
    # vsce takes no image by a relative link: the package's README goes without the picture.
    COMMAND ${CMAKE_COMMAND} -DREADME=${stage}/README.md -P ${PROJECT_SOURCE_DIR}/cmake/vscode_readme.cmake
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/server
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:chantab-inspect> ${stage}/server/${vscode_server}
    COMMAND ${strip_server}
    # Bundled from the sources, where the language client is found in node_modules.
    COMMAND ${node_modules}/.bin/esbuild ${editors}/vscode/src/extension.js
      --bundle --platform=node --format=cjs --target=node18 --external:vscode --minify
      --log-level=warning --outfile=${stage}/out/extension.js
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage}
      ${CHANTAB_NODE} ${node_modules}/@vscode/vsce/vsce package --target ${vscode_platform}
      --no-dependencies --no-update-package-json --out ${CHANTAB_VSIX}
    DEPENDS chantab-inspect ${vscode_sources} ${PROJECT_SOURCE_DIR}/LICENSE
    COMMENT "VS Code extension for ${vscode_platform}"
    VERBATIM)
  add_custom_target(chantab_vscode ALL DEPENDS ${CHANTAB_VSIX})
  if(WIN32)
    install(FILES ${CHANTAB_VSIX} DESTINATION ${CHANTAB_INSTALL_BINDIR})
  else()
    install(FILES ${CHANTAB_VSIX} DESTINATION ${CMAKE_INSTALL_DATADIR}/chantab)
  endif()
else()
  message(STATUS "No VS Code extension: it needs node and `npm ci` (node_modules), on x86-64")
endif()

# The tests: the completions in the shells, the Vim and Emacs files in the
# editors, the grammar on its snapshots, and each .vsix unpacked, its
# manifest checked and its server run.
if(CHANTAB_BUILD_TESTS AND NOT CMAKE_CROSSCOMPILING)
  # The command table as the completions' test reads it.
  add_executable(chantab_option_table tests/completions/option_table.cc)
  target_link_libraries(chantab_option_table PRIVATE chantab_inspect_program chantab_warnings)
  add_test(NAME editors.completions
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/completions/completions_test.sh
      $<TARGET_FILE:chantab-inspect> ${PROJECT_SOURCE_DIR} $<TARGET_FILE:chantab_option_table>)
  add_test(NAME editors.neovim
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/editors/run_neovim.sh
      $<TARGET_FILE:chantab-inspect> ${PROJECT_SOURCE_DIR})
  add_test(NAME editors.emacs
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/editors/run_emacs.sh
      $<TARGET_FILE:chantab-inspect> ${PROJECT_SOURCE_DIR})
  add_test(NAME editors.vscode_grammar
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/editors/run_grammar.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(editors.completions editors.neovim editors.emacs editors.vscode_grammar
    PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
if(CHANTAB_BUILD_TESTS AND CHANTAB_VSIX AND (NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR))
  add_test(NAME editors.vscode_package
    COMMAND ${CHANTAB_NODE} --test ${PROJECT_SOURCE_DIR}/tests/editors/vscode.test.mjs)
  set(vscode_environment CHANTAB_VSIX=${CHANTAB_VSIX} CHANTAB_VSIX_PLATFORM=${vscode_platform})
  if(CMAKE_CROSSCOMPILING)
    chantab_wine_tests(editors.vscode_package)
    list(APPEND vscode_environment ${CHANTAB_WINE_ENVIRONMENT}
      CHANTAB_EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()
  set_tests_properties(editors.vscode_package PROPERTIES ENVIRONMENT "${vscode_environment}"
    TIMEOUT 300)
endif()
