# The core never reaches up: nothing in frame, verificacao, remessa, retorno, lancamento or
# acompanhamento includes a window header (forms, retorno_ui); the file checker, which the
# remittance writer and the import both use, includes only the frame.
# Run as: cmake -DFONTES=<src> -P camadas.cmake
file(GLOB_RECURSE arquivos
  ${FONTES}/frame/*.h ${FONTES}/frame/*.cpp
  ${FONTES}/verificacao/*.h ${FONTES}/verificacao/*.cpp
  ${FONTES}/remessa/*.h ${FONTES}/remessa/*.cpp
  ${FONTES}/retorno/*.h ${FONTES}/retorno/*.cpp
  ${FONTES}/lancamento/*.h ${FONTES}/lancamento/*.cpp
  ${FONTES}/acompanhamento/*.h ${FONTES}/acompanhamento/*.cpp)
set(violacoes "")
foreach(a ${arquivos})
  file(STRINGS ${a} linhas REGEX "^[ \t]*#[ \t]*include[ \t]*\"(forms|retorno_ui)/")
  foreach(l ${linhas})
    file(RELATIVE_PATH r ${FONTES} ${a})
    list(APPEND violacoes "${r}: ${l}")
  endforeach()
endforeach()
file(GLOB verificacao ${FONTES}/verificacao/*.h ${FONTES}/verificacao/*.cpp)
foreach(a ${verificacao})
  file(STRINGS ${a} linhas REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
  foreach(l ${linhas})
    if(NOT l MATCHES "\"(frame|verificacao)/")
      file(RELATIVE_PATH r ${FONTES} ${a})
      list(APPEND violacoes "${r}: ${l}")
    endif()
  endforeach()
endforeach()
if(violacoes)
  list(JOIN violacoes "\n" texto)
  message(FATAL_ERROR "inclusões fora das camadas:\n${texto}")
endif()
list(LENGTH arquivos n)
message(STATUS "${n} arquivos do núcleo, nenhum inclui janelas")
