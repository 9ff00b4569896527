# The tests' temporary folder (their TMPDIR), before and after a test run:
#   cmake -DCARPETA=<folder> -DPASO=antes|despues -P temporales.cmake
# antes: the folder exists and is empty (what an earlier run left is named and removed).
# despues: the folder is still empty; whatever a test left there is named, removed, and fails the run.
file(GLOB restos LIST_DIRECTORIES true "${CARPETA}/*")
if(restos)
  list(JOIN restos "\n  " lista)
  file(REMOVE_RECURSE ${restos})
  if(PASO STREQUAL "despues")
    message(FATAL_ERROR "Las pruebas dejaron en la carpeta temporal (ya se borró):\n  ${lista}")
  endif()
  message(STATUS "Una corrida anterior dejó en la carpeta temporal (ya se borró):\n  ${lista}")
endif()
file(MAKE_DIRECTORY "${CARPETA}")
