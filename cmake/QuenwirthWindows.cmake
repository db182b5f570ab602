# The Windows module, cross-built with MinGW-w64 (see mingw-w64-x86_64.cmake).

# Debian's JUCE takes zlib, libpng and libjpeg from the system; here they are static MinGW
# archives (zlib from Debian's package, the other two built by scripts/build-windows.sh), so
# prefer .a to import libraries.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

# What a target that compiles JUCE's modules needs under MinGW: no Direct2D or DirectWrite
# (MinGW lacks their headers; JUCE draws with its software renderer and GDI fonts), COFF
# objects big enough for the framework's larger sources, the image libraries, and `boolean`
# declared where JUCE reads jpeglib.h (see windows/jpeglib.h).
function(quenwirth_windows_juce_target target scope)
    target_compile_definitions(${target} ${scope} JUCE_DIRECT2D=0 JUCE_USE_DIRECTWRITE=0)
    target_compile_options(${target} ${scope} -Wa,-mbig-obj)
    target_include_directories(${target} BEFORE PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows)
    target_link_libraries(${target} PRIVATE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
endfunction()

quenwirth_windows_juce_target(Quenwirth PUBLIC)

# The module's identity: VSTPluginMain as the only export of Quenwirth.dll, and the version
# resource juceaide writes from the plug-in's name, company and version (JUCE adds it to
# applications only).
set(QUENWIRTH_EXPORTS ${CMAKE_CURRENT_SOURCE_DIR}/scripts/Quenwirth.def)

# The framework's wrapper declares its entry (renamed to juceVstPluginMain, behind ours)
# __declspec (dllexport), which the linker would export beside the .def file's list; in that
# one source the attribute becomes a plain `used`.
set_source_files_properties(${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST2.cpp
    PROPERTIES COMPILE_DEFINITIONS dllexport=used)
target_sources(Quenwirth_VST PRIVATE ${QUENWIRTH_EXPORTS})
_juce_add_resources_rc(Quenwirth Quenwirth_VST)

# A release module ships without its symbol table (half of the file).
target_link_options(Quenwirth_VST PRIVATE $<$<CONFIG:Release>:-s>)
