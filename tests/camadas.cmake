# The core never reaches up: nothing in frame, remessa, retorno, lancamento or acompanhamento
# includes a window header (forms, retorno_ui). Run as: cmake -DFONTES=<src> -P camadas.cmake
file(GLOB_RECURSE arquivos
  ${FONTES}/frame/*.h ${FONTES}/frame/*.cpp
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
if(violacoes)
  list(JOIN violacoes "\n" texto)
  message(FATAL_ERROR "o núcleo inclui janelas:\n${texto}")
endif()
list(LENGTH arquivos n)
message(STATUS "${n} arquivos do núcleo, nenhum inclui janelas")
