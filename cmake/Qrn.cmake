# qrn_library(<target> DIRS <folders...> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# A static library of every .cpp under the folders (recursively). Folders add files
# without touching CMake; code never registers itself through static
# initialisers, so a static library loses nothing. DEPS are what the library's
# headers include (public), PRIVATE_DEPS what only its sources use. The qrn_
# targets in these lists are the library graph: scripts/check-includes.py reads
# them and fails the tests when a file includes a header of a library its own
# does not reach. Up to eight files compile as one unit (QRN_UNITY_LIBS), so file-local
# names must differ between the files of one library; NO_UNITY keeps a library whose files
# share many file-local names in units of one file.
function(qrn_library target)
  cmake_parse_arguments(ARG "NO_UNITY" "" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND sources ${dir_sources})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    if(QRN_UNITY_LIBS AND NOT ARG_NO_UNITY)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# qrn_test(<target> SOURCES <files...> DEPS <targets...> [LABELS <labels...>] [COST <number>])
# One GoogleTest executable, registered with CTest. Up to eight of its files
# compile as one unit (QRN_UNITY_TESTS): a debug, sanitized build spends most
# of a test file's time generating the test framework's inline code, which one
# unit generates once. File-local names must therefore differ between the
# files of one test folder. COST puts the executable's tests ahead of cheaper ones when CTest has
# no times of its own yet (a fresh build folder), so the longest do not start last.
function(qrn_test target)
  cmake_parse_arguments(ARG "" "COST" "SOURCES;DEPS;LABELS" ${ARGN})
  if(NOT DEFINED ARG_COST)
    set(ARG_COST 0)
  endif()
  set(sources ${ARG_SOURCES})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(TARGET qrn_test_defines)
    target_link_libraries(${target} PRIVATE qrn_test_defines)
  endif()
  if(TARGET qrn_test_pch)
    target_precompile_headers(${target} REUSE_FROM qrn_test_pch)
  endif()
  if(QRN_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  # The window tests each start the program, so each is an entry of its own; so is every test
  # when QRN_TEST_SHARD_SIZE is 0. Otherwise the executable's tests (counted from its sources'
  # test macros) are split into shards of about that many: gtest runs the tests of shard i of n,
  # and its output names any test that failed.
  set(shards 0)
  if(QRN_TEST_SHARD_SIZE GREATER 0 AND NOT "window" IN_LIST ARG_LABELS)
    set(count 0)
    foreach(source ${sources})
      file(STRINGS ${source} tests REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
      list(LENGTH tests n)
      math(EXPR count "${count} + ${n}")
    endforeach()
    math(EXPR shards "(${count} + ${QRN_TEST_SHARD_SIZE} - 1) / ${QRN_TEST_SHARD_SIZE}")
    if(shards LESS 1)
      set(shards 1)
    endif()
  endif()
  if(shards GREATER 0)
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
      set(name ${target}.shard${index}of${shards})
      add_test(NAME ${name} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${name} PROPERTIES COST ${ARG_COST} LABELS "${ARG_LABELS}"
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
    endforeach()
    return()
  endif()
  include(GoogleTest)
  # The folders come from the compile definitions above. No ENVIRONMENT here: the discovered tests'
  # properties are written out one list item at a time, so a list value would split into stray
  # property names and take the labels and the cost with it.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES COST ${ARG_COST} LABELS "${ARG_LABELS}")
endfunction()

# qrn_bench(<target> SOURCES <files...> DEPS <targets...>)
function(qrn_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# qrn_sprite_sets(<target> SOURCE_DIR <dir> BUNDLE_DIR <dir>)
# spritec builds every <path>.xml below SOURCE_DIR/SpriteSets into the sprite set folder
# BUNDLE_DIR/<path>/ (spriteset.dat, atlas<n>.png and .txt from atlas0, atlas.lst), and
# SOURCE_DIR/Atlases.xml, when there is one, into BUNDLE_DIR/Atlases/ with atlases.map.
function(qrn_sprite_sets target)
  cmake_parse_arguments(ARG "" "SOURCE_DIR;BUNDLE_DIR" "" ${ARGN})
  file(GLOB_RECURSE descriptions CONFIGURE_DEPENDS RELATIVE ${ARG_SOURCE_DIR}/SpriteSets
    "${ARG_SOURCE_DIR}/SpriteSets/*.xml")
  set(outputs)
  foreach(rel ${descriptions})
    string(REGEX REPLACE "\\.xml$" "" set_name ${rel})
    set(out ${ARG_BUNDLE_DIR}/${set_name}/spriteset.dat)
    add_custom_command(OUTPUT ${out}
      COMMAND $<TARGET_FILE:spritec> set ${ARG_SOURCE_DIR}/SpriteSets/${rel} ${ARG_BUNDLE_DIR}/${set_name} ${set_name}
      DEPENDS spritec ${ARG_SOURCE_DIR}/SpriteSets/${rel}
      COMMENT "Sprite set ${set_name}")
    list(APPEND outputs ${out})
  endforeach()
  if(EXISTS ${ARG_SOURCE_DIR}/Atlases.xml)
    set(out ${ARG_BUNDLE_DIR}/Atlases/atlases.map)
    add_custom_command(OUTPUT ${out}
      COMMAND $<TARGET_FILE:spritec> atlases ${ARG_SOURCE_DIR}/Atlases.xml ${ARG_BUNDLE_DIR}
      DEPENDS spritec ${ARG_SOURCE_DIR}/Atlases.xml
      COMMENT "Global atlases")
    list(APPEND outputs ${out})
  endif()
  add_custom_target(${target} DEPENDS ${outputs})
endfunction()

# qrn_characters(<target> SOURCE_DIR <dir> BUNDLE_DIR <dir>)
# ircc builds every <path>.xml below SOURCE_DIR/Characters into BUNDLE_DIR/Characters/<path>.irc.
function(qrn_characters target)
  cmake_parse_arguments(ARG "" "SOURCE_DIR;BUNDLE_DIR" "" ${ARGN})
  file(GLOB_RECURSE descriptions CONFIGURE_DEPENDS RELATIVE ${ARG_SOURCE_DIR}/Characters
    "${ARG_SOURCE_DIR}/Characters/*.xml")
  set(outputs)
  foreach(rel ${descriptions})
    string(REGEX REPLACE "\\.xml$" ".irc" character ${rel})
    set(out ${ARG_BUNDLE_DIR}/Characters/${character})
    add_custom_command(OUTPUT ${out}
      COMMAND $<TARGET_FILE:ircc> build ${ARG_SOURCE_DIR}/Characters/${rel} ${out}
      DEPENDS ircc ${ARG_SOURCE_DIR}/Characters/${rel}
      COMMENT "Character ${character}")
    list(APPEND outputs ${out})
  endforeach()
  add_custom_target(${target} DEPENDS ${outputs})
endfunction()

# qrn_bitmap_font(<target> FONT <file.ttf> PIXELS <size> CODES <ranges> OUTPUT <base>)
# fontc renders the TrueType FONT at PIXELS over the code ranges ("32-126,160-255") into
# <base>.fnt and its page <base>.png; the target builds both.
function(qrn_bitmap_font target)
  cmake_parse_arguments(ARG "" "FONT;PIXELS;CODES;OUTPUT" "" ${ARGN})
  add_custom_command(OUTPUT ${ARG_OUTPUT}.fnt ${ARG_OUTPUT}.png
    COMMAND $<TARGET_FILE:fontc> ${ARG_FONT} ${ARG_PIXELS} ${ARG_CODES} ${ARG_OUTPUT}
    DEPENDS fontc ${ARG_FONT}
    COMMENT "Bitmap font ${ARG_OUTPUT}")
  add_custom_target(${target} DEPENDS ${ARG_OUTPUT}.fnt ${ARG_OUTPUT}.png)
endfunction()
