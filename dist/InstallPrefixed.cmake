# Part of `cmake --install`: what names the prefix of this install, given
# with --prefix or configured. DESTDIR is prepended by file(INSTALL).

# DIR under the prefix, or DIR itself when absolute.
function(quomira_full_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

# ARG as one argument of a desktop entry's Exec key: quoted, with '"', '`',
# '$' and '\' escaped inside the quotes and '%' doubled; then every '\' once
# more, as the entry's string values escape it.
function(quomira_exec_argument out arg)
  if(arg MATCHES "\n")
    message(FATAL_ERROR "A menu entry cannot name a program whose path holds a line break: ${arg}")
  endif()
  string(REPLACE "%" "%%" arg "${arg}")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" arg "${arg}")
  string(REPLACE "\\" "\\\\" arg "\"${arg}\"")
  set(${out} "${arg}" PARENT_SCOPE)
endfunction()

quomira_full_path(bindir "${QUOMIRA_BINDIR}")
quomira_full_path(datadir "${QUOMIRA_DATADIR}")
quomira_full_path(programdir "${QUOMIRA_PROGRAM_DIR}")

# bin/quomira: a relative link, so that the tree works wherever it is put
# (a DESTDIR included). The program finds update.so beside itself, where
# /proc/self/exe leads through the link.
file(RELATIVE_PATH target "${bindir}" "${programdir}/quomira")
file(MAKE_DIRECTORY "${QUOMIRA_STAGE}")
file(REMOVE "${QUOMIRA_STAGE}/quomira")
file(CREATE_LINK "${target}" "${QUOMIRA_STAGE}/quomira" SYMBOLIC)
file(INSTALL "${QUOMIRA_STAGE}/quomira" DESTINATION "${bindir}")

# The menu entry starts the program by its full path: a prefix such as
# ~/.local/bin need not be on the desktop session's PATH.
quomira_exec_argument(QUOMIRA_EXEC "${bindir}/quomira")
set(entry "${QUOMIRA_STAGE}/${QUOMIRA_APP_ID}.desktop")
configure_file("${QUOMIRA_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
file(INSTALL "${entry}" DESTINATION "${datadir}/applications")
