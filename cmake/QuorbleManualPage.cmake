# quorble_add_manual_page(NAME.SECTION.scd): turns a manual page written in
# scdoc's plain markup into roff in the build folder, and installs it under
# share/man/manSECTION.
include(GNUInstallDirs)
find_program(SCDOC scdoc REQUIRED)

function(quorble_add_manual_page source)
  string(REGEX REPLACE "\\.scd$" "" page ${source})
  string(REGEX MATCH "[0-9]$" section ${page})
  set(input ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${page})
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "'${SCDOC}' < '${input}' > '${output}'"
    DEPENDS ${input}
    VERBATIM)
  add_custom_target(manual-${page} ALL DEPENDS ${output})
  install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
