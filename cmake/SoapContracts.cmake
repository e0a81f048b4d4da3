# Data-contract classes generated at build time from their descriptions by
# tms/soap/GenerateDataContracts.py (Python 3, standard library only).
#
# The outputs land in the build tree under generated/<room id>/, with the
# paths their includes name ("tms/cargas/ICargasTypes.h"); the sources join
# the room's target (nf_sources), and the include roots of the room and of
# every room that may use it add that folder (nf_room_includes).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(NF_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(NF_CONTRACTS_GENERATOR ${CMAKE_SOURCE_DIR}/tms/soap/GenerateDataContracts.py)

# Generates the classes of `description` (relative to the source folder) into
# the generated folder of `room`.
function(nf_soap_contracts room description)
  string(MAKE_C_IDENTIFIER "${room}" _id)
  set(_out ${NF_GENERATED_DIR}/${_id})
  set(_desc ${CMAKE_SOURCE_DIR}/${description})
  file(MAKE_DIRECTORY ${_out})
  # The output names follow the units of the description: read them now, and
  # configure again when the description changes.
  execute_process(COMMAND ${Python3_EXECUTABLE} ${NF_CONTRACTS_GENERATOR} ${_desc} ${_out} --list
                  OUTPUT_VARIABLE _files ERROR_VARIABLE _err RESULT_VARIABLE _rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${description}: ${_err}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_desc} ${NF_CONTRACTS_GENERATOR})
  add_custom_command(OUTPUT ${_files}
                     COMMAND ${Python3_EXECUTABLE} ${NF_CONTRACTS_GENERATOR} ${_desc} ${_out}
                     DEPENDS ${NF_CONTRACTS_GENERATOR} ${_desc}
                     COMMENT "Generating the data contracts of ${description}"
                     VERBATIM)
  string(MAKE_C_IDENTIFIER "${description}" _target)
  add_custom_target(contracts_${_target} DEPENDS ${_files})
  set(_sources ${_files})
  list(FILTER _sources INCLUDE REGEX "\\.cpp$")
  # The unit sources compile in the generator's groups, one compiler run per
  # group (a unity build of those sources alone): the headers they share are
  # read once per group, and no group is a slow file.
  execute_process(COMMAND ${Python3_EXECUTABLE} ${NF_CONTRACTS_GENERATOR} ${_desc} ${_out} --groups
                  OUTPUT_VARIABLE _groups RESULT_VARIABLE _rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "${description}: no compile groups")
  endif()
  foreach(_entry ${_groups})
    string(REGEX REPLACE "^([0-9]+):.*$" "\\1" _n "${_entry}")
    string(REGEX REPLACE "^[0-9]+:" "" _file "${_entry}")
    set_source_files_properties(${_file} PROPERTIES UNITY_GROUP contracts_${_target}_${_n})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY NF_GENERATED_SOURCES_${_id} ${_sources})
  set_property(GLOBAL APPEND PROPERTY NF_GENERATED_TARGETS_${_id} contracts_${_target})
  set_property(GLOBAL APPEND PROPERTY NF_GENERATED_ROOMS ${room})
endfunction()

# Compiles the generated sources of `target` (the target of `room`) in their
# groups; its other sources compile one by one as before.
function(nf_generated_groups target room)
  string(MAKE_C_IDENTIFIER "${room}" _id)
  get_property(_gen GLOBAL PROPERTY NF_GENERATED_SOURCES_${_id})
  if(_gen)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  endif()
endfunction()

# Gives `target` the generated folders of the rooms it may use, and builds
# their generated files before it.
function(nf_generated_includes target)
  get_property(_rooms GLOBAL PROPERTY NF_GENERATED_ROOMS)
  foreach(r ${ARGN})
    if(r IN_LIST _rooms)
      string(MAKE_C_IDENTIFIER "${r}" _id)
      target_include_directories(${target} PRIVATE ${NF_GENERATED_DIR}/${_id})
      get_property(_gen GLOBAL PROPERTY NF_GENERATED_TARGETS_${_id})
      add_dependencies(${target} ${_gen})
    endif()
  endforeach()
endfunction()

nf_soap_contracts(tms tms/cargas/ICargas.contracts)
nf_soap_contracts(tms tms/nfe/INFe.contracts)
nf_soap_contracts(tms tms/cte/ICTe.contracts)
nf_soap_contracts(tms tms/mdfe/IMDFe.contracts)
nf_soap_contracts(integrations integrations/WSIntegracaoRavex.contracts)
