# Folders are rooms: every .cpp below a folder belongs to its target, except
# what sits under a tests/ folder, and so do the sources generated for the
# room (cmake/SoapContracts.cmake). New files need no CMake edit. A room nested
# in the folder keeps its own files.
function(nf_sources out folder)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  list(FILTER _all EXCLUDE REGEX "/tests/")
  foreach(r ${NF_ROOMS})
    if(r MATCHES "^${folder}/")
      list(FILTER _all EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${r}/")
    endif()
  endforeach()
  string(MAKE_C_IDENTIFIER "${folder}" _id)
  get_property(_generated GLOBAL PROPERTY NF_GENERATED_SOURCES_${_id})
  list(APPEND _all ${_generated})
  set(${out} ${_all} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per tests/ folder, each test its own CTest entry so
# that ctest -j runs them in parallel.
function(nf_add_test_folders)
  file(GLOB_RECURSE _tests CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/*.cpp")
  list(FILTER _tests INCLUDE REGEX "/tests/[^/]+\\.cpp$")
  list(FILTER _tests EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/build[^/]*/")
  set(_dirs "")
  foreach(t ${_tests})
    get_filename_component(d ${t} DIRECTORY)
    list(APPEND _dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES _dirs)
  foreach(d ${_dirs})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${d})
    string(REPLACE "/tests" "" rel ${rel})
    string(REPLACE "/" "_" name ${rel})
    set(exe "test_${name}")
    file(GLOB _srcs CONFIGURE_DEPENDS "${d}/*.cpp")
    add_executable(${exe} ${_srcs})
    # The module runs its start block when loaded: platform, host, peers and
    # testkit tests must not load it by chance through a shared template symbol.
    if(rel MATCHES "^(platform|host|peers|testkit)(/|$)")
      target_link_libraries(${exe} PRIVATE testkit GTest::gtest_main)
    else()
      target_link_libraries(${exe} PRIVATE testkit GTest::gtest_main)
      nf_link_module_objects(${exe})
      target_sources(${exe} PRIVATE $<TARGET_OBJECTS:testkit_module_in_program>)
    endif()
    # Only the tests that drive the Qt front end link it.
    set(_qt FALSE)
    foreach(src ${_srcs})
      file(STRINGS ${src} _hit REGEX "#include \"platform/qt/")
      if(_hit)
        set(_qt TRUE)
      endif()
    endforeach()
    if(_qt)
      target_link_libraries(${exe} PRIVATE nfplatformqt Qt6::Test)
    endif()
    nf_room_of(${rel} _room)
    nf_room_test_includes(${exe} ${_room})
    target_include_directories(${exe} PRIVATE ${d})
    # Pulls the leak checker's suppressions out of the host library into the program.
    target_link_options(${exe} PRIVATE "-Wl,--undefined=__lsan_default_suppressions")
    # Tests run in the build tree: fixtures and golden files are found from
    # the source tree, never from the current folder.
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endforeach()
endfunction()

# The module exports only its extern "C" entry points: a program that uses its
# C++ classes (a test, a benchmark) links the module's objects themselves, in
# the module's link order, so that its load routine still runs last.
function(nf_link_module_objects target)
  foreach(room ${NF_MODULE_ROOMS})
    if(TARGET nf_${room})
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:nf_${room}>)
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE nfplatform)
  # Its exports stay findable by name in the program (testkit's ModuleExports).
  set_property(TARGET ${target} PROPERTY ENABLE_EXPORTS ON)
endfunction()

# Each bench/<name>.cpp is one program. One that includes no module header
# links the platform library alone (the dialect benchmark: the database
# layer against plain SQLite).
function(nf_add_benchmarks)
  file(GLOB _benches CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/*.cpp")
  foreach(b ${_benches})
    get_filename_component(n ${b} NAME_WE)
    add_executable(bench_${n} ${b})
    target_link_libraries(bench_${n} PRIVATE nfplatform benchmark::benchmark SQLite::SQLite3)
    file(STRINGS ${b} _host REGEX "#include \"host/")
    if(_host)
      target_link_libraries(bench_${n} PRIVATE nfhostlib)
    endif()
    set(_module FALSE)
    foreach(room ${NF_MODULE_ROOMS})
      file(STRINGS ${b} _hit REGEX "#include \"${room}/")
      if(_hit)
        set(_module TRUE)
      endif()
    endforeach()
    if(_module)
      nf_link_module_objects(bench_${n})
    endif()
    file(STRINGS ${b} _hit REGEX "#include \"platform/qt/")
    if(_hit)
      target_link_libraries(bench_${n} PRIVATE nfplatformqt)
    endif()
    nf_room_includes(bench_${n} bench)
  endforeach()
  # The module's load time, measured in a process of its own as a host loads
  # it: the registration benchmark runs this loader on the module library.
  add_executable(bench_load_module ${CMAKE_SOURCE_DIR}/bench/loader/LoadModule.cpp)
  target_link_libraries(bench_load_module PRIVATE ${CMAKE_DL_LIBS})
  if(TARGET bench_soap_registration)
    target_compile_definitions(bench_soap_registration PRIVATE NF_MODULE_PATH="$<TARGET_FILE:notasfiscais>"
                                                               NF_LOAD_MODULE="$<TARGET_FILE:bench_load_module>")
    add_dependencies(bench_soap_registration notasfiscais bench_load_module)
  endif()
endfunction()
