find_program(WIDL i686-w64-mingw32-widl REQUIRED)
find_path(WINE_IDL_DIR oaidl.idl PATHS /usr/include/wine/wine/windows /usr/include/wine/windows REQUIRED)
find_path(WINE_TLB_DIR stdole2.tlb
    PATHS /usr/lib/i386-linux-gnu/wine/i386-windows /usr/lib/wine/i386-windows /usr/lib32/wine/i386-windows
    REQUIRED)

set(GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${GENERATED_DIR})

# Everything that is generated from the IDL files; the linter needs it before anything is compiled.
add_custom_target(com_headers)

# add_com_server(NAME SOURCES ... LIBRARIES ...)
#
# Makes NAME.dll from the sources and from com/NAME.idl, .def and .rc, and a library NAME_api with the
# header and the GUIDs for hosts. The release build puts them all into the distribution folder.
function(add_com_server name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
    set(idl ${CMAKE_CURRENT_SOURCE_DIR}/com/${name}.idl)
    set(header ${GENERATED_DIR}/${name}.h)
    set(guids ${GENERATED_DIR}/${name}_i.c)
    set(tlb ${GENERATED_DIR}/${name}.tlb)
    set(widl ${WIDL} --nostdinc -I ${WINE_IDL_DIR} -L ${WINE_TLB_DIR})
    add_custom_command(OUTPUT ${header} ${guids} ${tlb} DEPENDS ${idl}
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/com
        COMMAND ${widl} -h -o ${header} ${name}.idl
        COMMAND ${widl} -u -o ${guids} ${name}.idl
        COMMAND ${widl} -t -o ${tlb} ${name}.idl)

    add_library(${name}_api STATIC ${guids} ${header})
    target_include_directories(${name}_api SYSTEM PUBLIC ${GENERATED_DIR})
    target_link_libraries(${name}_api PUBLIC ole32 oleaut32 uuid)
    add_dependencies(com_headers ${name}_api)

    add_library(${name} MODULE ${arg_SOURCES} com/${name}.def com/${name}.rc)
    set_source_files_properties(com/${name}.rc PROPERTIES OBJECT_DEPENDS ${tlb})
    target_link_libraries(${name} PRIVATE ${name}_api ${arg_LIBRARIES} $<LINK_LIBRARY:WHOLE_ARCHIVE,platform_com>)
    set_target_properties(${name} PROPERTIES PREFIX "")

    if(CMAKE_BUILD_TYPE STREQUAL "Release")
        set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${DIST_DIR})
        add_custom_command(TARGET ${name} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E copy ${header} ${guids} ${tlb} ${DIST_DIR})
    else()
        # The tests use the released file; here the sources are only for the linter.
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
endfunction()
