# gw_delay_load(<target> <dll> <function>@<argument bytes>...)
# Links <target> so that <dll> is loaded when one of the listed functions is
# first called rather than when the program starts. Under Wine each library
# loaded at start-up costs CPU time and memory even if it is never used.
# A function of <dll> missing from the list still links, as an ordinary
# import that loads at start-up.
function(gw_delay_load target dll)
  get_filename_component(name ${dll} NAME_WE)
  set(def "LIBRARY ${dll}\nEXPORTS\n")
  foreach(function ${ARGN})
    # Only 32-bit x86 decorates __stdcall names with their argument bytes.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      string(REGEX REPLACE "@[0-9]+$" "" function "${function}")
    endif()
    string(APPEND def "${function}\n")
  endforeach()
  set(dir ${CMAKE_BINARY_DIR}/delay_load)
  file(CONFIGURE OUTPUT ${dir}/${name}.def CONTENT "${def}")
  # -k: the DLL exports the names without the decoration.
  add_custom_command(OUTPUT ${dir}/lib${name}_delay.a
                     COMMAND ${CMAKE_DLLTOOL} -k -d ${dir}/${name}.def -D ${dll} -y ${dir}/lib${name}_delay.a
                     DEPENDS ${dir}/${name}.def VERBATIM)
  add_custom_target(${target}_${name}_delay DEPENDS ${dir}/lib${name}_delay.a)
  add_dependencies(${target} ${target}_${name}_delay)
  # Call after linking the libraries that use <dll>: the delay library then
  # comes after them and before the ordinary import library on the link line.
  target_link_libraries(${target} PRIVATE ${dir}/lib${name}_delay.a)
endfunction()
